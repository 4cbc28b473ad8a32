// The colour picker's drop-down: a grid of forty named colours, an "Automatic" box above it and a
// "More Colors..." box below it (each only while it has a text), worked with the mouse and the
// arrow keys. It reports to its owner (the colour button) with the picker messages, sent at once:
// CHANGED for each colour highlighted, then ACCEPTED or CANCELLED when it ends.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/wnd/Wnd.h"

constexpr UINT WM_COLOURPICK_CHANGED = WM_USER + 1001;
constexpr UINT WM_COLOURPICK_OPENED = WM_USER + 1002;
constexpr UINT WM_COLOURPICK_CLOSED = WM_USER + 1003;
constexpr UINT WM_COLOURPICK_ACCEPTED = WM_USER + 1004;
constexpr UINT WM_COLOURPICK_CANCELLED = WM_USER + 1005;

struct PopupColour {
    COLORREF colour;
    const char* name;
};
extern const std::array<PopupColour, 40> PopupColourTable;

class CColourPopup : public CWnd {
public:
    static constexpr int kNone = -1;
    static constexpr int kCustomBox = -2;
    static constexpr int kAutomaticBox = -3;

    // Only the reset state, no window.
    CColourPopup();
    // Builds and shows the popup with its top-left corner at origin (screen), opened with colour.
    CColourPopup(CPoint origin, COLORREF colour, CMsgWnd* owner, const char* automaticText,
                 const char* customText);
    ~CColourPopup() override;

    int GetHighlighted() const { return m_highlighted; }
    int GetChosen() const { return m_chosen; }
    COLORREF GetCurrentColour() const { return m_currentColour; }
    int GetRowCount() const { return m_rows; }
    const CRect& GetWindowRectangle() const { return m_windowRect; }
    CRect GetCellRect(int cell) const;
    bool IsEnded() const { return m_ended; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Handlers, reachable for scripts and tests with client points and virtual keys.
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;

protected:
    void OnPaint(CDC& dc) override;
    std::string OnToolTipText(CPoint point) override;

private:
    void Reset();
    void Layout(CPoint origin);
    void FindChosenCell();
    int CellFrom(int row, int column) const;
    int RowOf(int cell) const;
    int ColumnOf(int cell) const;
    bool IsColourCell(int cell) const { return cell >= 0 && cell < m_colourCount; }
    bool HasCustom() const { return !m_customText.empty(); }
    bool HasAutomatic() const { return !m_automaticText.empty(); }
    void ChangeHighlight(int cell);
    void EndSelection(UINT message);
    void DrawCell(CDC& dc, int cell);

    int m_colourCount = 40;
    int m_columns = 0;
    int m_rows = 0;
    int m_boxSize = 18;
    int m_margin = 2;
    int m_highlighted = kNone;
    int m_chosen = kNone;
    std::string m_automaticText;
    std::string m_customText;
    CRect m_customRect;
    CRect m_automaticRect;
    CRect m_windowRect;
    COLORREF m_initialColour = 0;
    COLORREF m_currentColour = 0;
    CMsgWnd* m_owner = nullptr;
    bool m_colourDialogOpen = false;
    bool m_ended = false;
};
