#pragma once
// The main window's look at the input of its windows: key presses, key releases and mouse moves of
// every window in it (panes, bars and their controls, floating bars too) reach a handler before the
// control they are meant for, so the program's shortcuts work wherever the focus is and are handled
// once. Also the selection of an edit window and the clipboard's text.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/WinTypes.h"

class CFrameWnd;
class QWidget;

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;

namespace plat {

struct InputMessage {
    UINT message = 0;  // WM_KEYDOWN, WM_KEYUP or WM_MOUSEMOVE
    UINT key = 0;      // the virtual key: 'A' to 'Z', '0' to '9', VK_TAB, VK_ESCAPE, VK_F1 + n; 0 else
    bool ctrl = false;
    bool shift = false;
    QWidget* window = nullptr;  // the window the input is for
};

class CInputFilter;

// Watches the input of the frame's windows while it exists; a true answer of the handler consumes
// the input. Modal dialogs over the frame keep their own input.
class CInputWatch {
public:
    CInputWatch(CFrameWnd& frame, std::function<bool(const InputMessage&)> handler);
    ~CInputWatch();
    CInputWatch(const CInputWatch&) = delete;
    CInputWatch& operator=(const CInputWatch&) = delete;

private:
    std::unique_ptr<CInputFilter> m_filter;
};

// The selection (start and end, in characters) and the text of an edit window: a one-line or
// multi-line edit or an editable list box. Nothing for any other window.
struct EditSelection {
    int start = 0;
    int end = 0;
    std::u32string text;
};
std::optional<EditSelection> GetEditSelection(QWidget* window);

// True when window is area or lies inside it.
bool IsWindowWithin(const QWidget* window, const QWidget* area);

// The clipboard's plain text.
void SetClipboardText(const std::string& text);
std::string GetClipboardText();

// Delivers a key to a window as the keyboard would (for tests and scripted input).
void SendKey(QWidget* window, UINT message, UINT key, bool ctrl, bool shift);

}  // namespace plat
