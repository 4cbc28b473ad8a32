// Carries the precompiled header that the libraries without Qt share.
