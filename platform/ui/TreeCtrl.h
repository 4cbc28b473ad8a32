// A tree control over a Qt tree widget, with the calls the program makes on it. Items are addressed
// by handles; each carries a text, a 32-bit item data, a state (bold, selected, expanded) and an
// optional text colour, background colour and font. Clicks, expansions and mouse moves reach the
// virtual handlers; points are in client coordinates.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Rect.h"

class CImageList;
class CWnd;
class QTreeWidget;
class QWidget;

struct TREEITEM__;
using HTREEITEM = TREEITEM__*;
using DWORD_PTR = std::uintptr_t;

inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;

constexpr UINT WM_SETMESSAGESTRING = 0x0362;

class CTreeCtrl {
public:
    CTreeCtrl();
    virtual ~CTreeCtrl();
    CTreeCtrl(const CTreeCtrl&) = delete;
    CTreeCtrl& operator=(const CTreeCtrl&) = delete;

    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    bool IsCreated() const { return m_tree != nullptr; }
    QWidget* GetWidget() const;
    UINT GetDlgCtrlID() const { return m_id; }
    // The width that shows every expanded item whole, with the control's frame and scroll bar.
    int GetIdealWidth() const;

    HTREEITEM InsertItem(std::string_view text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteAllItems();
    std::string GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, std::string_view text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item);
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    UINT GetVisibleCount() const;
    // The item's row, or with textOnly the rectangle of its text; FALSE when it is not shown.
    BOOL GetItemRect(HTREEITEM item, CRect* rect, BOOL textOnly) const;

    // How an item is shown: text colour and background (nullopt: the control's), font (nullopt:
    // the control's, made bold by TVIS_BOLD).
    void SetItemLook(HTREEITEM item, std::optional<COLORREF> text, std::optional<COLORREF> back,
                     std::optional<LOGFONT> font);
    LOGFONT GetFont() const;

    // The control's images: a copy of the list is kept; items refer to it by index. An index
    // outside the list shows no image.
    void SetImageList(const CImageList& images);
    int GetImageCount() const { return static_cast<int>(m_imageCount); }
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    // The item's image index, -1 for none.
    int GetItemImage(HTREEITEM item) const;
    // The colours of the control: background, connecting lines, text of items without their own.
    void SetBkColor(COLORREF colour);
    void SetLineColor(COLORREF colour);
    void SetTextColor(COLORREF colour);

    void MoveWindow(const CRect& rect, BOOL repaint = TRUE);
    BOOL ShowWindow(int showCommand);

    // For tests: the handlers as the mouse would call them.
    void SimulateMouseMove(CPoint point) { OnMouseMove(0, point); }
    void SimulateClick(CPoint point) { OnClick(point); }

protected:
    virtual void OnMouseMove(UINT flags, CPoint point);
    // A click with the left button, at the point where it happened.
    virtual void OnClick(CPoint point);
    virtual void OnItemExpanded(HTREEITEM item);

private:
    class Widget;
    friend class Widget;
    QTreeWidget* m_tree = nullptr;
    CWnd* m_parent = nullptr;
    UINT m_id = 0;
    std::size_t m_imageCount = 0;
};
