// What ends the program abnormally is said on standard error before it ends, whatever the path: an
// exception that nothing caught (on any thread; its type and text), std::terminate without one (a
// thread left joinable, an exception out of a function that may not throw), a fatal message of the
// toolkit (no display to connect to, for one), and the abort or crash signal itself with the stack
// of the thread that raised it (the C library's own aborts: a corrupted heap, a failed check).
// Each line starts with "<program>: fatal:"; the program then ends as it would have (by the signal,
// so that a core dump or a debugger still sees it).
#pragma once

namespace plat {

// Installs the reports for the whole process; call once, first thing in main. A handler that is
// already there for a crash signal (a sanitizer's) is left in place.
void InstallFatalReport(const char* programName);

}  // namespace plat
