// A tree whose items can carry their own text colour, background colour, font and bold state, which
// reports clicks and expansions to its owner through a plain callback, and which announces a status
// prompt for the item under the mouse pointer.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/MsgWnd.h"
#include "platform/ui/TreeCtrl.h"

class CMyTreeCtrl : public CTreeCtrl {
public:
    using NotifyCallback = void (*)(void* context, std::string text, std::string itemText,
                                    DWORD_PTR itemData);

    // The text a callback gets for an expansion.
    static constexpr const char* kExpandedText = "TXT_ON_TVN_ITEMEXPANDED";
    static constexpr int kPromptId = 10000;

    CMyTreeCtrl();
    ~CMyTreeCtrl() override;

    void SetNotifyCallback(NotifyCallback fn, void* context);
    void SetItemBold(HTREEITEM item, BOOL bold);
    BOOL IsItemBold(HTREEITEM item) const;
    void SetItemColor(HTREEITEM item, COLORREF colour);
    void SetItemBkColor(HTREEITEM item, COLORREF colour);
    int GetHelpStringId() const { return m_helpStringId; }
    bool HasHelpString(UINT id) { return LookupHelpString(id, 0); }
    bool LookupHelpString(UINT id, BYTE store);
    // The item whose text, widened by 18 pixels to the left for its icon, holds the point.
    HTREEITEM ItemAt(CPoint point) const;
    // The item whose row holds the point, from its icon on across the tree: a click there selects
    // the item (its whole row shows it), so it is a click on the item.
    HTREEITEM RowAt(CPoint point) const;

    // Written by the owner: who gets the status prompts (nullptr: none), and whether expansions
    // reach the callback.
    CMsgWnd* m_pNotifyWnd = nullptr;
    BOOL m_bNotifyExpand = FALSE;

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnClick(CPoint point) override;
    void OnItemExpanded(HTREEITEM item) override;

private:
    struct Callback {
        NotifyCallback fn;
        void* context;
    };
    struct ColorFont {
        COLORREF text = 0xFFFFFFFFu;
        COLORREF back = 0xFFFFFFFFu;
        LOGFONT font;
    };
    ColorFont& RecordOf(HTREEITEM item);
    void ApplyLook(HTREEITEM item, const ColorFont& record);

    std::unique_ptr<Callback> m_callback;
    std::string m_itemText;
    DWORD_PTR m_itemData = 0;
    int m_helpStringId = -3;
    DWORD_PTR m_lastItemData = 0;
    std::map<HTREEITEM, ColorFont> m_looks;
};
