/*
 * Routes the key and mouse-move input of the main window's widgets through an application-wide
 * event filter to the caller's handler, which may consume it. CInputWatch installs the filter for
 * its own lifetime. CInputFilter keeps only events whose receiver lies in the frame or a floating
 * bar and turns them into InputMessage with Windows-style virtual keys. It remembers the last
 * event, so the same input passing up to parents is let through without a second call.
 * GetEditSelection, the clipboard helpers and SendKey work on widgets directly, and SendKey gives
 * each key it sends a timestamp of its own.
 */
#include "platform/ui/FrameInput.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <algorithm>

#include "platform/ui/FrameWnd.h"
#include "platform/wnd/WndDefs.h"

namespace {

// Qt's codes for letters and digits equal the virtual keys ('A' is 0x41 in both), so they pass
// unchanged. Backtab counts as Tab, and any key not listed gives 0.
UINT VirtualKeyOf(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return VK_TAB;
    if (key == Qt::Key_Escape) return VK_ESCAPE;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    return 0;
}

// The inverse of VirtualKeyOf; an unmapped key becomes Qt::Key_unknown.
Qt::Key QtKeyOf(UINT key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return static_cast<Qt::Key>(key);
    if (key == VK_TAB) return Qt::Key_Tab;
    if (key == VK_ESCAPE) return Qt::Key_Escape;
    if (key >= VK_F1 && key <= VK_F12) return static_cast<Qt::Key>(Qt::Key_F1 + static_cast<int>(key - VK_F1));
    return Qt::Key_unknown;
}

// Characters (code points) before a position given in UTF-16 units.
int CodePointsBefore(const QString& text, int position) {
    position = std::clamp(position, 0, static_cast<int>(text.size()));
    // A character outside the Basic Multilingual Plane takes two UTF-16 units but counts once: for
    // a, such a character, then b, unit position 3 gives 2.
    return static_cast<int>(text.left(position).toUcs4().size());
}

}  // namespace

namespace plat {

class CInputFilter : public QObject {
public:
    CInputFilter(QMainWindow* frame, std::function<bool(const InputMessage&)> handler)
        : m_frame(frame), m_handler(std::move(handler)) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseMove &&
            type != QEvent::HoverMove)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !m_frame || !InFrame(widget)) return false;
        // An input the receiver leaves goes on to its parents; the frame has seen it already.
        const auto* input = static_cast<QInputEvent*>(event);
        // The event pointer alone could match a later event allocated at the same address, so the
        // timestamp must match too, and the widget must be an ancestor of the last receiver.
        if (event == m_lastEvent && input->timestamp() == m_lastTimestamp && m_lastReceiver &&
            widget != m_lastReceiver && widget->isAncestorOf(m_lastReceiver)) {
            // Moving the mark up to this parent lets the next step of the same propagation match
            // as well.
            m_lastReceiver = widget;
            return false;
        }
        m_lastEvent = event;
        m_lastTimestamp = input->timestamp();
        m_lastReceiver = widget;

        InputMessage message;
        message.window = widget;
        if (type == QEvent::MouseMove || type == QEvent::HoverMove) {
            message.message = WM_MOUSEMOVE;
            // A hover reaches each window that asked for hovers (the main window for its separators)
            // wherever in it the pointer moves: the move is for the window under the pointer.
            if (type == QEvent::HoverMove)
                if (QWidget* under = widget->childAt(static_cast<QHoverEvent*>(event)->position().toPoint()))
                    message.window = under;
        } else {
            const auto* key = static_cast<QKeyEvent*>(event);
            message.message = type == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            message.key = VirtualKeyOf(key->key());
            message.ctrl = key->modifiers() & Qt::ControlModifier;
            // Backtab is Shift+Tab, so it sets shift whatever the modifiers report.
            message.shift = (key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab;
        }
        // A true answer stops the event before it reaches the widget it was for.
        return m_handler(message);
    }

private:
    // Inside the main window, also in a floating bar, but not in a window of its own over it (a
    // dialog, a drop-down list, a menu): those keep their keys.
    bool InFrame(const QWidget* widget) const {
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            if (w == m_frame) return true;
            // A top-level widget other than a dock bar is a separate window, so the walk stops
            // there.
            if (w->isWindow() && !qobject_cast<const QDockWidget*>(w)) return false;
        }
        return false;
    }

    QPointer<QMainWindow> m_frame;
    std::function<bool(const InputMessage&)> m_handler;
    const QEvent* m_lastEvent = nullptr;
    quint64 m_lastTimestamp = 0;
    QPointer<QWidget> m_lastReceiver;
};

CInputWatch::CInputWatch(CFrameWnd& frame, std::function<bool(const InputMessage&)> handler)
    : m_filter(std::make_unique<CInputFilter>(frame.GetWidget(), std::move(handler))) {
    // A filter on the application sees the events of every widget in the program; InFrame does the
    // narrowing.
    qApp->installEventFilter(m_filter.get());
}

CInputWatch::~CInputWatch() {
    if (qApp) qApp->removeEventFilter(m_filter.get());
}

std::optional<EditSelection> GetEditSelection(QWidget* window) {
    QString text;
    int start = 0;
    int end = 0;
    // An editable combo box is read through its line edit.
    if (auto* combo = qobject_cast<QComboBox*>(window); combo && combo->lineEdit()) window = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(window)) {
        text = line->text();
        if (line->hasSelectedText()) {
            start = line->selectionStart();
            end = line->selectionEnd();
        } else {
            // With no selection, both ends are the caret.
            start = end = line->cursorPosition();
        }
    } else if (auto* edit = qobject_cast<QTextEdit*>(window)) {
        text = edit->toPlainText();
        start = edit->textCursor().selectionStart();
        end = edit->textCursor().selectionEnd();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window)) {
        text = plain->toPlainText();
        start = plain->textCursor().selectionStart();
        end = plain->textCursor().selectionEnd();
    } else {
        return std::nullopt;
    }
    EditSelection selection;
    selection.start = CodePointsBefore(text, start);
    selection.end = CodePointsBefore(text, end);
    // The text is returned as code points, matching the character positions above.
    const QList<uint> codes = text.toUcs4();
    selection.text.assign(codes.begin(), codes.end());
    return selection;
}

bool IsWindowWithin(const QWidget* window, const QWidget* area) {
    return window && area && (window == area || area->isAncestorOf(window));
}

void SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string GetClipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void SendKey(QWidget* window, UINT message, UINT key, bool ctrl, bool shift) {
    if (!window) return;
    Qt::KeyboardModifiers modifiers;
    if (ctrl) modifiers |= Qt::ControlModifier;
    if (shift) modifiers |= Qt::ShiftModifier;
    Qt::Key qtKey = QtKeyOf(key);
    if (qtKey == Qt::Key_Tab && shift) qtKey = Qt::Key_Backtab;
    QString text;
    // Without Ctrl a letter carries its typed text, lower case unless Shift is held: 'A' gives
    // "a", or "A" with Shift.
    if (!ctrl && key >= 'A' && key <= 'Z') text = QChar(shift ? key : key + ('a' - 'A'));
    if (!ctrl && key >= '0' && key <= '9') text = QChar(key);
    QKeyEvent event(message == WM_KEYUP ? QEvent::KeyRelease : QEvent::KeyPress, qtKey, modifiers, text);
    // Each key its own time, as the keyboard's keys have.
    static quint64 s_timestamp = 0;
    event.setTimestamp(++s_timestamp);
    QApplication::sendEvent(window, &event);
}

}  // namespace plat
