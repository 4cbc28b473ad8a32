#pragma once
// One ".csv" output file of a run. Everything written goes to a temporary file beside the target
// and replaces the target only when Commit() is reached, so a full disk, a vanished device or a
// closed program never leaves a torn file and an older file of that name stays intact. Failures
// come back as the message the user is shown.

#include <string>
#include <string_view>

#include "platform/AtomicFileWriter.h"

class CCsvTarget {
public:
    enum class FolderResult { Created, AlreadyExists, PathNotFound, OtherError };
    // Creates the one folder (its parent must exist), as automatic storage does before it opens.
    static FolderResult CreateTargetFolder(const std::string& folder);

    // The messages, in the UI language.
    static std::string FileOpenErrorText(int languageOffset, const std::string& path);
    static std::string FolderErrorText(int languageOffset, const std::string& folder);
    static std::string WriteErrorText(int languageOffset, const std::string& path, const std::string& reason);

    // With append the target's present contents come first (all runs into one file).
    bool Open(const std::string& path, bool append, int languageOffset, std::string* message);
    bool Write(std::string_view text, std::string* message);
    bool Commit(std::string* message);
    void Abort() { m_file.Abort(); }
    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& Path() const { return m_path; }

    plat::CAtomicFileWriter& File() { return m_file; }

private:
    plat::CAtomicFileWriter m_file;
    std::string m_path;
    int m_languageOffset = 1000;
};
