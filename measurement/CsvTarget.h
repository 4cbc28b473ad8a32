#pragma once
// One ".csv" output file of a run, whole or as it was: a new file goes to a temporary beside the
// target and replaces it only when Commit() is reached, and a run appended to a file of all runs is
// cut off again unless Commit() is reached, so a full disk, a vanished device or a closed program
// never leaves a torn file and an older file of that name stays intact. Failures come back as the
// message the user is shown.

#include <string>
#include <string_view>

#include "platform/AppendingFileWriter.h"
#include "platform/WholeFileWriter.h"

class CCsvTarget {
public:
    enum class FolderResult { Created, AlreadyExists, PathNotFound, OtherError };
    // Creates an output folder before automatic storage writes into it, with every level it lacks
    // (the documentation pane accepted the whole path). On any failure *reason says why, as the
    // system tells it.
    static FolderResult CreateTargetFolder(const std::string& folder, std::string* reason = nullptr);

    // The messages, in the UI language.
    static std::string FileOpenErrorText(int languageOffset, const std::string& path);
    static std::string FolderErrorText(int languageOffset, const std::string& folder);
    // keptEarlier: a file stood at the path before and is there as it was.
    static std::string WriteErrorText(int languageOffset, const std::string& path, const std::string& reason,
                                      bool keptEarlier = false);
    // The file of all runs was moved or renamed (or its folder was) while a run was written to it:
    // the run is in it, under its new name.
    static std::string MovedFileText(int languageOffset, const std::string& path);
    // The file of all runs was removed (or its folder was) while a run's values were written to it:
    // they are in no file, and the box says how to save them by hand.
    static std::string RemovedValuesText(int languageOffset, const std::string& path);
    // The same for the IO/NIO results, whose run went into the file at that name once more.
    static std::string ResultsStoredAgainText(int languageOffset, const std::string& path);
    // The same for a run's values, which went whole into a new file at that name.
    static std::string ValuesStoredAgainText(int languageOffset, const std::string& path);

    // With append the bytes follow the target's present contents (all runs into one file).
    bool Open(const std::string& path, bool append, int languageOffset, std::string* message);
    bool Write(std::string_view text, std::string* message);
    bool Commit(std::string* message);
    void Abort() { m_file->Abort(); }
    bool IsOpen() const { return m_file->IsOpen(); }
    // The run goes to the end of a file of all runs (else into a file of its own).
    bool Appends() const { return m_file == &m_appended; }
    // After a failed Commit(): the file was removed while the run was written to it (or its folder
    // was): the run's bytes reached no file.
    bool Removed() const { return Lost() == plat::LostName::Removed; }
    // The text goes to the file on a thread of its own (the caller gets an emptied buffer back to
    // fill again); a failure shows at the next call.
    bool WriteApart(std::string& text, std::string* message);
    bool Busy() const { return m_file->Busy(); }
    const std::string& Path() const { return m_path; }

    plat::CFileWriter& File() { return *m_file; }

private:
    std::string FailureText(const std::string& reason) const;
    // What became of the file of the run when its name went while it was written.
    plat::LostName Lost() const { return m_file->Lost(); }

    plat::CAppendingFileWriter m_appended;
    plat::CWholeFileWriter m_whole;
    plat::CFileWriter* m_file = &m_whole;  // the one of the run
    std::string m_path;
    int m_languageOffset = 1000;
};
