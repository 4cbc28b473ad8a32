/*
 * Builds the user messages of a CSV output file from string-table texts shifted by the language
 * offset. It routes open, write and commit through the writer of the current run: m_appended for a
 * file of all runs, m_whole for a file of its own. Open must come first, since it aborts the
 * previous writer and selects the new one. Write and WriteApart abort the writer on failure, while
 * Commit leaves it as it is. Every failure message comes from FailureText.
 */
#include "measurement/CsvTarget.h"

#include <filesystem>

#include "common/TextHelpers.h"
#include "platform/StringTable.h"

namespace {
// The string id is the German id plus the offset.
std::string Label(int germanId, int languageOffset) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + languageOffset));
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}
}  // namespace

// create_directories returns true only when it made a folder. A false result without an error
// means the path already exists, and is_directory then tells a folder from a file. A regular file
// at the path gets not_a_directory and ends as OtherError. A missing path component ends as
// PathNotFound.
CCsvTarget::FolderResult CCsvTarget::CreateTargetFolder(const std::string& folder, std::string* reason) {
    std::error_code ec;
    // Every level it lacks: the documentation pane accepted the path as it stands.
    if (std::filesystem::create_directories(folder, ec)) return FolderResult::Created;
    if (!ec && std::filesystem::is_directory(folder, ec)) return FolderResult::AlreadyExists;
    // A name that exists but is no folder fails without an error code of its own.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (reason) *reason = ec.message();
    if (ec == std::errc::no_such_file_or_directory) return FolderResult::PathNotFound;
    return FolderResult::OtherError;
}

std::string CCsvTarget::FileOpenErrorText(int languageOffset, const std::string& path) {
    return Label(5259, languageOffset) + " '" + path + "' " + Label(5260, languageOffset);
}

std::string CCsvTarget::FolderErrorText(int languageOffset, const std::string& folder) {
    return Label(5257, languageOffset) + " '" + folder + "' " + Label(5258, languageOffset);
}

std::string CCsvTarget::WriteErrorText(int languageOffset, const std::string& path, const std::string& reason,
                                       bool keptEarlier) {
    return Label(5900, languageOffset) + " '" + path + "' (" + reason + ")" +
           (keptEarlier ? " " + Label(5988, languageOffset) : std::string());
}

std::string CCsvTarget::MovedFileText(int languageOffset, const std::string& path) {
    return FillPlaces(Label(5990, languageOffset), {Quoted(path)});
}

// "&Save\tCtrl+S" gives command "Save" and key "Ctrl+S". Without a tab, substr(0, npos) keeps the
// whole command and the key stays empty.
std::string CCsvTarget::RemovedValuesText(int languageOffset, const std::string& path) {
    // The save command as the File menu names it, without the mark of its access key, and its key.
    std::string command = Label(5046, languageOffset);
    std::string menu = Label(5045, languageOffset);
    for (std::string* text : {&command, &menu}) std::erase(*text, '&');
    const std::size_t tab = command.find('\t');
    const std::string key = tab == std::string::npos ? std::string() : command.substr(tab + 1);
    command = command.substr(0, tab);
    return FillPlaces(Label(5992, languageOffset), {Quoted(path), command, menu, key});
}

std::string CCsvTarget::ResultsStoredAgainText(int languageOffset, const std::string& path) {
    return FillPlaces(Label(5993, languageOffset), {Quoted(path)});
}

std::string CCsvTarget::ValuesStoredAgainText(int languageOffset, const std::string& path) {
    return FillPlaces(Label(5995, languageOffset), {Quoted(path)});
}

// A file moved during the run overrides the system reason, because the run's bytes are in it under
// its new name.
std::string CCsvTarget::FailureText(const std::string& reason) const {
    if (Lost() == plat::LostName::Moved) return MovedFileText(m_languageOffset, m_path);
    return WriteErrorText(m_languageOffset, m_path, reason, m_file->EarlierFileKept());
}

bool CCsvTarget::Open(const std::string& path, bool append, int languageOffset, std::string* message) {
    m_path = path;
    m_languageOffset = languageOffset;
    std::string reason;
    // The previous run's writer is aborted before the switch, so an uncommitted run does not stay
    // half written.
    m_file->Abort();
    m_file = append ? static_cast<plat::CFileWriter*>(&m_appended) : &m_whole;
    // Only the chosen writer opens the path. On failure, the system's reason is appended to the
    // open-error text.
    if (append ? m_appended.Open(path, &reason) : m_whole.Open(path, &reason)) return true;
    if (message) *message = FileOpenErrorText(languageOffset, path) + " (" + reason + ")";
    return false;
}

bool CCsvTarget::Write(std::string_view text, std::string* message) {
    std::string reason;
    if (m_file->Write(text, &reason)) return true;
    // The writer is aborted before the message is built, so its state (such as EarlierFileKept) is
    // the one after undoing the run.
    m_file->Abort();
    if (message) *message = FailureText(reason);
    return false;
}

bool CCsvTarget::WriteApart(std::string& text, std::string* message) {
    std::string reason;
    // A failure from an earlier background write surfaces here.
    if (m_file->WriteApart(text, &reason)) return true;
    m_file->Abort();
    if (message) *message = FailureText(reason);
    return false;
}

bool CCsvTarget::Commit(std::string* message) {
    std::string reason;
    // A failed Commit does not abort the writer, so Lost and Removed still describe what became of
    // the file.
    if (m_file->Commit(&reason)) return true;
    if (message) *message = FailureText(reason);
    return false;
}
