// The drop-down window of the drawn combo box: a frameless window below (or above) the combo with
// the item list, a strip showing where the list stands, and a size grip.
#pragma once

#include <string>
#include <vector>

#include "controls/combo/DropComboBox.h"
#include "platform/ui/OutsideClick.h"
#include "platform/ui/ScrollBar.h"

// Where a drop-down of the given content opens: its top and height in screen coordinates.
struct DropPlacement {
    int top = 0;
    int height = 0;
};
DropPlacement CalcDropPlacement(int comboTop, int comboBottom, int itemHeight, int itemCount,
                                int screenHeight, int dropRows, int minDropRows, int scrollBarHeight);

class CDropListBox;

// The scroll bar beside the drop-down list.
class CDropScrollBar : public CScrollBarCtrl {
public:
    // Range over the list's rows, a page of its visible rows, at the top.
    void SetListBox(CDropListBox* list);

private:
    CDropListBox* m_pList = nullptr;
};

class CDropListBox : public CWnd {
public:
    CDropListBox(CDropComboBox& combo, std::vector<DropComboItem> items);

    int GetCount() const { return static_cast<int>(m_items.size()); }
    std::string GetText(int row) const {
        return row >= 0 && row < GetCount() ? m_items[row].text : std::string();
    }
    int GetCurSel() const { return m_nSel; }
    // Skips disabled items towards the request; a disabled result selects nothing.
    int SetCurSel(int row);
    int GetTopIndex() const { return m_nTop; }
    int SetTopIdx(int row, bool updateScrollBar = true);
    void SetScrollBar(CDropScrollBar* bar) { m_pScroll = bar; }
    int GetVisibleCount() const;
    int GetItemHeight() const { return m_combo.GetItemHeight(); }

protected:
    void OnPaint(CDC& dc) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    int RowAt(CPoint point) const { return m_nTop + point.y / GetItemHeight(); }
    CDropComboBox& m_combo;
    CDropScrollBar* m_pScroll = nullptr;
    std::vector<DropComboItem> m_items;
    int m_nSel = -1;
    int m_nTop = 0;
};

class CDropWnd : public CWnd {
public:
    static int ScrollWidth() { return CScrollBarCtrl::GetSystemWidth(); }

    CDropWnd(CDropComboBox& combo, const std::vector<DropComboItem>& items);
    ~CDropWnd() override;
    BOOL Create();
    CDropListBox& List() { return m_list; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    CDropComboBox& m_combo;
    CDropListBox m_list;
    CDropScrollBar m_scroll;
    COutsideClickWatch m_outside;
    CSize m_max{1000, 1000};
    int m_minWidth = 0;
    bool m_bResizing = false;
    CSize m_resizeOffset;
};
