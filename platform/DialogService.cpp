/*
 * Shows dialogs through a replaceable service. A Qt implementation is the default, and it sits
 * behind an atomic pointer that SetDialogService can swap for another implementation.
 * CScriptedDialogs is one such implementation: it records each request and returns queued answers
 * instead of showing anything. Windows-style message box flags (type, icon and default-button
 * masks) are turned into Qt buttons, and the button pressed is turned back into an ID code.
 * DefaultAnswer gives the default button's ID, both to the Qt box and to a scripted box with no
 * answer left. The global MessageBox runs the service on the UI thread only; from any other thread
 * it posts the box and returns IDOK at once.
 */
#include "platform/DialogService.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "platform/MessageLoop.h"

namespace plat {

// The ID of the box's default button: the second button when MB_DEFBUTTON2 is set, the first
// otherwise, and IDOK for a type it does not list. For example, MB_YESNO | MB_DEFBUTTON2 gives
// IDNO, and MB_DEFBUTTON3 on any type gives the first button.
int DefaultAnswer(UINT type) {
    const bool second = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
        case MB_YESNO: return second ? IDNO : IDYES;
        case MB_YESNOCANCEL: return second ? IDNO : IDYES;
        case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
        default: return IDOK;
    }
}

// Records the box, then returns the next queued answer; with the queue empty it returns the
// default button's ID, so a test that scripts nothing still gets a plausible answer.
int CScriptedDialogs::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    m_shown.push_back(Shown{text, caption, type});
    if (m_answers.empty()) return DefaultAnswer(type);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

// The base service's dialogs show nothing and return IDCANCEL, so a service that overrides only
// MessageBox behaves as if every other dialog was dismissed.
int IDialogService::FolderDialog(HWND, const FolderDialogRequest&, std::string*) { return IDCANCEL; }
int IDialogService::FileDialog(HWND, const FileDialogRequest&, std::vector<std::string>*) { return IDCANCEL; }

int IDialogService::ColorDialog(HWND, COLORREF*) {
    return IDCANCEL;
}
int IDialogService::FontDialog(HWND, FontDialogRequest*) {
    return IDCANCEL;
}

// Unlike the other base dialogs, this returns IDSYSTEMPRINTDIALOG rather than IDCANCEL, and
// *target is left as it was.
int IDialogService::PrintDialog(HWND, const PrintDialogRequest&, PrintTarget*) {
    return IDSYSTEMPRINTDIALOG;
}

// Each scripted dialog records what it was asked, then consumes one queued answer; an empty queue
// gives IDCANCEL and leaves the output untouched.
int CScriptedDialogs::PrintDialog(HWND, const PrintDialogRequest& request, PrintTarget* target) {
    m_printShown.push_back(request);
    if (m_printAnswers.empty()) return IDCANCEL;
    if (target) *target = m_printAnswers.front();
    m_printAnswers.pop_front();
    return IDOK;
}

int CScriptedDialogs::ColorDialog(HWND, COLORREF* colour) {
    // With no colour pointer given, 0 is recorded as the colour shown.
    m_colourShown.push_back(colour ? *colour : 0);
    if (m_colourAnswers.empty()) return IDCANCEL;
    if (colour) *colour = m_colourAnswers.front();
    m_colourAnswers.pop_front();
    return IDOK;
}

int CScriptedDialogs::FontDialog(HWND, FontDialogRequest* request) {
    ++m_fontShown;
    if (m_fontAnswers.empty()) return IDCANCEL;
    if (request) *request = m_fontAnswers.front();
    m_fontAnswers.pop_front();
    return IDOK;
}

int CScriptedDialogs::FolderDialog(HWND, const FolderDialogRequest& request, std::string* path) {
    m_folderShown.push_back(request);
    if (m_folderAnswers.empty()) return IDCANCEL;
    std::string answer = std::move(m_folderAnswers.front());
    m_folderAnswers.pop_front();
    if (path) *path = std::move(answer);
    return IDOK;
}

int CScriptedDialogs::FileDialog(HWND, const FileDialogRequest& request, std::vector<std::string>* paths) {
    m_fileShown.push_back(request);
    if (m_fileAnswers.empty()) return IDCANCEL;
    std::vector<std::string> answer = std::move(m_fileAnswers.front());
    m_fileAnswers.pop_front();
    // A queued empty list is still consumed, and it counts as a cancel.
    if (answer.empty()) return IDCANCEL;
    if (paths) *paths = std::move(answer);
    return IDOK;
}

// Turns "text|patterns|text|patterns|" into Qt's "text (patterns);;…" form, reading pairs until
// one is incomplete or has empty text. In the patterns, ';' becomes a space and "*.*" becomes "*".
// For example, "CSV (*.csv)|*.csv|All Files (*.*)|*.*||" gives "CSV (*.csv);;All Files (*)".
std::string FileDialogFilter(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        patterns.replace("*.*", "*");
        // "All Files (*.*)" names its patterns already, "(*.csv)" is nothing else: they are shown
        // once, as Linux reads them.
        QString text = parts[i];
        if (text.endsWith(')') && text.lastIndexOf('(') >= 0)
            text = text.left(text.lastIndexOf('(')).trimmed();
        // A text that was only a parenthesised list, such as "(*.csv)", ends up empty, so the
        // entry shows the patterns alone.
        out << (text.isEmpty() ? "(" + patterns + ")" : text + " (" + patterns + ")");
    }
    return out.join(";;").toStdString();
}

// Resolves initialPath against the working directory; an empty or unresolvable path gives the home
// folder. An existing folder is returned as it stands. With fileName set, a path whose parent
// folder exists and whose last part has no '*' or '?' is returned whole. Otherwise the nearest
// existing ancestor is used, then the home folder. For example, "/data/out/run1" with /data/out
// missing gives "/data" when that exists.
std::string DialogStartPath(const std::string& initialPath, bool fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path = initialPath.empty() ? fs::path() : fs::absolute(initialPath, ec);
    if (path.empty() || ec) return QDir::homePath().toStdString();
    if (fs::is_directory(path, ec)) return path.string();
    // A file's name is offered in the folder it is to go into.
    if (fileName && path.has_filename() && fs::is_directory(path.parent_path(), ec) &&
        path.filename().string().find_first_of("*?") == std::string::npos)
        return path.string();
    // A folder not made yet (the output folder before the first run stored into it): the nearest
    // one above it that is there.
    for (path = path.parent_path(); !path.empty(); path = path.parent_path()) {
        if (fs::is_directory(path, ec)) return path.string();
        // The root is its own parent, so without this check the loop would never end there.
        if (path == path.root_path()) break;
    }
    return QDir::homePath().toStdString();
}

std::vector<std::string> CScriptedDialogs::ShownTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : m_shown) texts.push_back(box.text);
    return texts;
}

namespace {

// The default service: each dialog is modal, parented to the active window, and the HWND argument
// is ignored.
class QtDialogs : public IDialogService {
public:
    int MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) override {
        QMessageBox box;
        box.setWindowTitle(QString::fromStdString(caption));
        box.setText(QString::fromStdString(text));
        switch (type & MB_ICONMASK) {
            case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
            case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
            case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
            case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
            default: break;
        }
        struct B {
            QMessageBox::StandardButton button;
            int id;
        };
        std::vector<B> buttons;
        // Each entry pairs a Qt standard button with its ID code, used both to build the box and
        // to map the pressed button back.
        switch (type & MB_TYPEMASK) {
            case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
            case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
            case MB_YESNOCANCEL:
                buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
                break;
            case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
            default: buttons = {{QMessageBox::Ok, IDOK}}; break;
        }
        QMessageBox::StandardButtons set;
        for (const auto& b : buttons) set |= b.button;
        box.setStandardButtons(set);
        const int def = DefaultAnswer(type);
        for (const auto& b : buttons)
            if (b.id == def) box.setDefaultButton(b.button);
        // exec returns the standard button that was pressed, which is matched against the same
        // table.
        const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
        for (const auto& b : buttons)
            if (b.button == chosen) return b.id;
        // Closed with Escape or the window's close box.
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }

    int FolderDialog(HWND, const FolderDialogRequest& request, std::string* path) override {
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.caption),
                           QString::fromStdString(DialogStartPath(request.initialPath, false)));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        // The prompt, when given, replaces the "Look in" label; the first selected path is the one
        // returned.
        if (!request.prompt.empty()) dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(request.prompt));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
        if (path) *path = dialog.selectedFiles().front().toStdString();
        return IDOK;
    }

    int FileDialog(HWND, const FileDialogRequest& request, std::vector<std::string>* paths) override {
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.caption),
                           QString::fromStdString(DialogStartPath(request.initialPath, true)),
                           QString::fromStdString(FileDialogFilter(request.filter)));
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // A save dialog accepts any name; an open dialog accepts only existing files, several at
        // once when multiSelect is set.
        dialog.setFileMode(!request.open          ? QFileDialog::AnyFile
                           : request.multiSelect ? QFileDialog::ExistingFiles
                                                 : QFileDialog::ExistingFile);
        if (!request.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
        // A pattern offered as the name ("*.csv") stands in the name field; accepted as it stands,
        // or with another pattern typed, it filters the files shown and the dialog stays, as the
        // system's own dialog does. It is never taken as a file's name.
        const auto isPattern = [](const QString& name) { return name.contains(u'*') || name.contains(u'?'); };
        const QString offered =
            QString::fromStdString(std::filesystem::path(request.initialPath).filename().string());
        if (isPattern(offered)) dialog.selectFile(offered);
        // Runs the dialog again for as long as the accepted name is a pattern: each such pattern
        // becomes the name filter and is selected again. A cancel at any round gives IDCANCEL.
        for (;;) {
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
            const QString chosen = QFileInfo(dialog.selectedFiles().front()).fileName();
            if (!isPattern(chosen)) break;
            dialog.setNameFilter(chosen);
            dialog.selectFile(chosen);
        }
        if (paths) {
            paths->clear();
            for (const QString& f : dialog.selectedFiles()) paths->push_back(f.toStdString());
        }
        return IDOK;
    }

    int ColorDialog(HWND, COLORREF* colour) override {
        const COLORREF c = colour ? *colour : 0;
        // Only the red, green and blue parts of the COLORREF pass to QColor and back.
        QColorDialog dialog(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
        const QColor chosen = dialog.selectedColor();
        if (colour) *colour = RGB(chosen.red(), chosen.green(), chosen.blue());
        return IDOK;
    }

    int FontDialog(HWND, FontDialogRequest* request) override {
        QFontDialog dialog(QApplication::activeWindow());
        // The initial font takes its size from the absolute value of lfHeight, where 0 keeps Qt's
        // default size; a weight of 600 or more counts as bold.
        if (request && request->hasInitialFont) {
            QFont initial(QString::fromUtf8(request->font.FaceName().data(),
                                            static_cast<qsizetype>(request->font.FaceName().size())));
            if (request->font.lfHeight != 0) initial.setPixelSize(std::abs(request->font.lfHeight));
            initial.setBold(request->font.lfWeight >= 600);
            initial.setItalic(request->font.lfItalic != 0);
            dialog.setCurrentFont(initial);
        }
        if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
        if (!request) return IDOK;
        const QFont f = dialog.selectedFont();
        LOGFONT lf;
        // A character height in pixels at the screen's 96 pixels per inch, as a negative height.
        const int pixels =
            f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * 96.0 / 72.0 + 0.5);
        lf.lfHeight = -pixels;
        lf.lfWeight = f.weight() >= QFont::DemiBold ? 700 : 400;
        lf.lfItalic = f.italic() ? 1 : 0;
        lf.lfUnderline = f.underline() ? 1 : 0;
        lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
        lf.SetFaceName(f.family().toStdString());
        request->font = lf;
        // The flag is set, so passing the same request again opens the dialog at the font just
        // chosen.
        request->hasInitialFont = true;
        return IDOK;
    }
};

QtDialogs g_qtDialogs;
// The pointer is atomic, so Dialogs and SetDialogService may run on different threads without
// racing.
std::atomic<IDialogService*> g_service{&g_qtDialogs};

}  // namespace

IDialogService& Dialogs() { return *g_service.load(); }
// Passing null restores the Qt dialogs.
void SetDialogService(IDialogService* service) { g_service = service ? service : &g_qtDialogs; }

}  // namespace plat

// Off the UI thread, the box is queued to the application's event loop with copies of its
// arguments, and IDOK is returned without waiting for the user; with no application object,
// nothing is shown.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT nType) {
    if (!plat::IsUiThread()) {
        if (auto* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, [=] { plat::Dialogs().MessageBox(owner, text, caption, nType); }, Qt::QueuedConnection);
        }
        return IDOK;
    }
    return plat::Dialogs().MessageBox(owner, text, caption, nType);
}

// Always uses the fixed caption "TRQ-K" and no owner window.
int AfxMessageBox(const std::string& text, UINT nType) { return MessageBox(nullptr, text, "TRQ-K", nType); }
