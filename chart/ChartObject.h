// The common part of everything a chart holds and draws: curves, axes, labels and call-outs. Each
// has a rectangle, a colour, a pointer to its chart, state flags and the tracker with which the user
// moves and resizes it.
#pragma once

#include "chart/RectTracker.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"

class CChart;
class CDCEx;

class CChartObject {
public:
    CChartObject() = default;
    virtual ~CChartObject() = default;
    CChartObject(const CChartObject&) = default;
    CChartObject& operator=(const CChartObject&) = default;

    virtual void Draw(CDCEx* dc);
    virtual void BeginEdit();
    virtual void EndEdit();
    virtual void BeginSize();
    virtual void EndSize();
    virtual void Edit();

    void SetRect(int left, int top, int right, int bottom) { m_rect = CRect(left, top, right, bottom); }
    void SetRect(const CRect& rect) { m_rect = rect; }
    const CRect& GetRect() const { return m_rect; }
    void SetColor(COLORREF colour) { m_colour = colour; }
    COLORREF GetColor() const { return m_colour; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool GetVisible() const { return m_bVisible; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    bool GetSelected() const { return m_bSelected; }
    void SetOwner(CChart* owner) { m_pOwner = owner; }
    CChart* GetOwner() const { return m_pOwner; }
    bool IsSizing() const { return m_bSizing; }
    bool IsEditing() const { return m_bEditing; }
    bool IsEditable() const { return m_bEditable; }
    void SetEditable(bool editable) { m_bEditable = editable; }
    bool CanMove() const { return m_bMove; }
    bool CanResize() const { return m_bResize; }
    CRectTracker& GetTracker() { return m_tracker; }

    // What of the user's selection the object's drawing shows (its selected flag, the tracker of an
    // object being sized), taken off for a picture that must not show it and put back afterwards.
    struct SelectionMarks {
        bool selected = false;
        bool sizing = false;
    };
    SelectionMarks TakeSelectionMarks() {
        const SelectionMarks marks{m_bSelected, m_bSizing};
        m_bSelected = m_bSizing = false;
        return marks;
    }
    void RestoreSelectionMarks(SelectionMarks marks) {
        m_bSelected = marks.selected;
        m_bSizing = marks.sizing;
    }

    // A rectangle the user tracked: taken over only when the object may be moved and resized.
    bool TakeTrackedRect(const CRect& rect);

    // The stored part every object record starts with (chart archive).
    void SerializeObject(class CArchive& ar);

protected:
    CRect m_rect;
    bool m_bSelected = false;
    bool m_bEditing = false;
    bool m_bMove = false;
    bool m_bResize = false;
    bool m_bSizing = false;
    bool m_bVisible = true;
    bool m_bEditable = true;
    COLORREF m_colour = 0;
    CChart* m_pOwner = nullptr;
    CRectTracker m_tracker;
};
