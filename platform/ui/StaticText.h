// A static text over a Qt label: left, centred or right, on one line or word-wrapping, with "\n"
// starting a new line.
#pragma once

#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

class CWnd;
class QLabel;
class QWidget;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_TYPEMASK = 0x001F;

class CStaticText {
public:
    CStaticText();
    ~CStaticText();
    CStaticText(const CStaticText&) = delete;
    CStaticText& operator=(const CStaticText&) = delete;

    BOOL Create(std::string_view text, DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void DestroyWindow();
    bool IsCreated() const { return m_label != nullptr; }
    QWidget* GetWidget() const;
    UINT GetDlgCtrlID() const { return m_id; }

    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    // Black on white when set; the dialog's colours otherwise.
    void SetColours(COLORREF text, COLORREF back);
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);

private:
    QLabel* m_label = nullptr;
    UINT m_id = 0;
};
