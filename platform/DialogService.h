// Message boxes (and later the other blocking dialogs) go through one service, so tests can script
// the answers and see what was shown, and no modal loop ever runs in a test.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/gdi/Gdi.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFMASK = 0x0F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace plat {

// What a folder chooser is asked for.
struct FolderDialogRequest {
    std::string caption;      // window title; empty: the system's
    std::string prompt;       // instruction above the folders
    std::string initialPath;  // folder shown first; empty: the user's home
};

// What a file chooser is asked for. The filter is "Text|pattern;pattern|...|" (a trailing "|"
// pair ends it), as the program's dialogs write it; the initial path is a folder to open in, or a
// file to offer in its folder.
struct FileDialogRequest {
    bool open = true;          // Open dialog; false: Save As
    bool multiSelect = false;  // several files may be chosen (Open only)
    bool overwritePrompt = true;
    std::string caption;
    std::string initialPath;
    std::string defaultExtension;
    std::string filter = "All Files (*.*)|*.*||";
};

// What a font chooser is asked for and answers: the font and, with effects, the text colour.
struct FontDialogRequest {
    bool hasInitialFont = false;  // font holds the font shown first
    LOGFONT font;
    COLORREF colour = 0;  // text colour (effects)
};

// What a print dialog offers besides the printers: the page range choices. A PDF file is always
// among the printers.
struct PrintDialogRequest {
    bool allPages = true;
    bool selection = false;
    bool pageNumbers = false;
};

// What a print dialog answers when it is not the system's own: a PDF file of that resolution stands
// for the printer.
struct PrintTarget {
    std::string pdfPath;
    int dotsPerInch = 600;
};

// The print dialog's answer that the system's own dialog is to be shown (platform/ui does so).
constexpr int IDSYSTEMPRINTDIALOG = -1;

class IDialogService {
public:
    virtual ~IDialogService() = default;
    // Shows a message box and returns the button chosen (IDOK, IDCANCEL, IDYES, ...).
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // A folder chooser: IDOK with the chosen folder in path, or IDCANCEL with path untouched.
    virtual int FolderDialog(HWND owner, const FolderDialogRequest& request, std::string* path);
    // A file chooser: IDOK with the chosen paths (at least one), or IDCANCEL with paths untouched.
    virtual int FileDialog(HWND owner, const FileDialogRequest& request, std::vector<std::string>* paths);
    // The colour chooser with every colour on offer: IDOK with the colour chosen, or IDCANCEL with
    // colour untouched. It opens showing colour.
    virtual int ColorDialog(HWND owner, COLORREF* colour);
    // The font chooser with effects (underline, strike-out, text colour): IDOK with the choice in
    // request, or IDCANCEL with request untouched.
    virtual int FontDialog(HWND owner, FontDialogRequest* request);
    // The print dialog: IDOK with the target, IDCANCEL, or IDSYSTEMPRINTDIALOG when the system's
    // dialog is to ask (plat::ChoosePrinter turns each into a printing context).
    virtual int PrintDialog(HWND owner, const PrintDialogRequest& request, PrintTarget* target);
};

// The filter of a file chooser as the system's dialog shows it, each pattern once:
// "All Files (*.*)|*.*|(*.csv)|*.csv||" -> "All Files (*);;(*.csv)".
std::string FileDialogFilter(const std::string& filter);
// Where a file chooser (fileName: a file's name may be offered) or a folder chooser opens for its
// initial path: the folder itself; a file named in a folder that is there; otherwise the nearest
// folder above that is there (an output folder not made yet); the home folder for none.
std::string DialogStartPath(const std::string& initialPath, bool fileName);

// The service in use. Without one installed, real Qt message boxes are shown.
IDialogService& Dialogs();
// nullptr restores the real one. The caller keeps ownership.
void SetDialogService(IDialogService* service);

// Records every box and answers from a script; with the script empty, the default button answers
// (the first button, or the second with MB_DEFBUTTON2).
class CScriptedDialogs : public IDialogService {
public:
    struct Shown {
        std::string text;
        std::string caption;
        UINT type;
    };
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;

    int FolderDialog(HWND owner, const FolderDialogRequest& request, std::string* path) override;
    int FileDialog(HWND owner, const FileDialogRequest& request, std::vector<std::string>* paths) override;

    int ColorDialog(HWND owner, COLORREF* colour) override;
    int FontDialog(HWND owner, FontDialogRequest* request) override;
    int PrintDialog(HWND owner, const PrintDialogRequest& request, PrintTarget* target) override;

    void Answer(int id) { m_answers.push_back(id); }
    // The next print dialog answers with this PDF file; without an answer it is cancelled.
    void AnswerPrint(PrintTarget target) { m_printAnswers.push_back(std::move(target)); }
    const std::vector<PrintDialogRequest>& ShownPrintDialogs() const { return m_printShown; }
    // The next folder chooser answers with this folder; without an answer it is cancelled.
    void AnswerFolder(std::string path) { m_folderAnswers.push_back(std::move(path)); }
    // The next file chooser answers with these paths; an empty list cancels it.
    void AnswerFiles(std::vector<std::string> paths) { m_fileAnswers.push_back(std::move(paths)); }
    // The next colour chooser answers with this colour; without an answer it is cancelled.
    void AnswerColor(COLORREF colour) { m_colourAnswers.push_back(colour); }
    // The next font chooser answers with this font and colour; without an answer it is cancelled.
    void AnswerFont(const FontDialogRequest& answer) { m_fontAnswers.push_back(answer); }
    // The colour each colour chooser opened with.
    const std::vector<COLORREF>& ShownColorDialogs() const { return m_colourShown; }
    int ShownFontDialogs() const { return m_fontShown; }
    const std::vector<FolderDialogRequest>& ShownFolderDialogs() const { return m_folderShown; }
    const std::vector<FileDialogRequest>& ShownFileDialogs() const { return m_fileShown; }
    const std::vector<Shown>& ShownBoxes() const { return m_shown; }
    // Only the texts of the boxes shown, in order.
    std::vector<std::string> ShownTexts() const;
    void Clear() {
        m_shown.clear();
        m_folderShown.clear();
        m_fileShown.clear();
        m_colourShown.clear();
        m_fontShown = 0;
        m_printShown.clear();
    }

private:
    std::vector<Shown> m_shown;
    std::deque<int> m_answers;
    std::deque<std::string> m_folderAnswers;
    std::deque<std::vector<std::string>> m_fileAnswers;
    std::vector<FolderDialogRequest> m_folderShown;
    std::vector<FileDialogRequest> m_fileShown;
    std::deque<COLORREF> m_colourAnswers;
    std::vector<COLORREF> m_colourShown;
    std::deque<FontDialogRequest> m_fontAnswers;
    int m_fontShown = 0;
    std::deque<PrintTarget> m_printAnswers;
    std::vector<PrintDialogRequest> m_printShown;
};

// The default button of a box of this type.
int DefaultAnswer(UINT type);

}  // namespace plat

// The application's message box: caption "TRQ-K". Must be called on the UI thread; from another
// thread the box is shown later on the UI thread and the call answers IDOK at once.
int AfxMessageBox(const std::string& text, UINT nType = MB_OK);
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT nType);
