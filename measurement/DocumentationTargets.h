#pragma once
// What the documentation pane accepts as a target folder and a file-name prefix of the automatic
// storage: a folder is a full path that is, or can become, a folder this user writes into; a prefix
// is the start of one file name. Typed text loses at once what can never be part of either.

#include <string>
#include <string_view>

class CDocumentationTargets {
public:
    enum class Fault {
        None,
        Empty,        // nothing given (or the "n.a." of a missing stored value)
        NotAbsolute,  // a folder that does not start at "/"
        Unusable,     // not a folder, a name too long, or no right to write there
        BadPrefix,    // "/", ".", ".." or a name too long with the time stamp and extension
    };

    static Fault CheckFolder(std::string_view folder);
    static Fault CheckPrefix(std::string_view prefix);

    // The typed text without the characters a folder cannot hold (control characters); the caret
    // position moves back by what was removed before it.
    static std::string FilterFolderInput(std::string_view text, int* caret = nullptr);
    // A prefix as it is typed: the character just before the caret (at a position in characters,
    // from 1) goes unless it is a letter or digit of the plain alphabet, "_" or a blank, and the
    // caret moves back over it. Without a caret, or at the start, the text stays as it is.
    static std::string FilterPrefixInput(std::string_view text, int* caret = nullptr);
};
