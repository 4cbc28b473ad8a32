// A progress bar over a Qt progress bar: a range, a position kept inside it, shown and hidden like
// the other controls of a dialog.
#pragma once

#include "platform/WinTypes.h"
#include "platform/gdi/Rect.h"

class CWnd;
class QProgressBar;
class QWidget;

class CProgressCtrl {
public:
    CProgressCtrl();
    ~CProgressCtrl();
    CProgressCtrl(const CProgressCtrl&) = delete;
    CProgressCtrl& operator=(const CProgressCtrl&) = delete;

    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void DestroyWindow();
    bool IsCreated() const { return m_bar != nullptr; }
    QWidget* GetWidget() const;
    UINT GetDlgCtrlID() const { return m_id; }

    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Positions outside the range are held at its nearer end.
    int SetPos(int position);
    int GetPos() const;
    BOOL ShowWindow(int showCommand);
    BOOL IsWindowVisible() const;
    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);

private:
    QProgressBar* m_bar = nullptr;
    UINT m_id = 0;
};
