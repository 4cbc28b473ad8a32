#pragma once
// The navigation tree in the navigation bar: a second way into the menu commands, grouped like the
// main menu (file, operating mode, view, language, help). The view items show through their icons
// whether each display is shown, hidden or unavailable; items that cannot be used are drawn grey.
// The expand flags of the groups and the view states live in the tree-state record.

#include <array>
#include <string>

#include "app/SettingsStore.h"
#include "controls/MyTreeCtrl.h"
#include "platform/gdi/ImageList.h"

class CWnd;

// What the tree asks of the window that owns it.
class INavTreeOwner {
public:
    virtual ~INavTreeOwner() = default;
    virtual int NavLanguageOffset() const = 0;
    virtual int NavActivePortCount() const = 0;
    // The measuring mode: the digital views can be shown.
    virtual bool NavDigitalViewsAvailable() const = 0;
    // A measuring run has ended and left values to save.
    virtual bool NavValuesRecorded() const = 0;
    // Whether the pane shown now may be left (it tells the user why not).
    virtual bool NavMayLeavePane() = 0;
    virtual void NavRunCommand(unsigned commandId) = 0;
    // The command of the pane on show now (0 when none): the item the tree marks.
    virtual unsigned NavShownPaneCommand() const { return 0; }
    // The status line tells of the pane on show (after a click on another item was refused).
    virtual void NavShowPanePrompt() {}
    virtual void NavBeginWait() {}
    virtual void NavEndWait() {}
};

class CNavigationTree {
public:
    static constexpr int SLOT_COUNT = 33;
    static constexpr int GROUP_COUNT = 7;
    static constexpr int VIEW_COUNT = 8;
    static constexpr int IMAGE_COUNT = 36;
    static constexpr UINT CONTROL_ID = 10000;

    // Image indexes of the list.
    enum Image {
        IMG_FOLDER_CLOSED = 0,
        IMG_FOLDER_OPEN = 1,
        IMG_VIEW_SHOWN = 10,
        IMG_VIEW_HIDDEN = 11,
        IMG_VIEW_UNAVAILABLE = 12,
        IMG_VIEW_NO_PORT = 13,
        IMG_VIEW_UNKNOWN = 14,
    };

    static constexpr COLORREF kGreyText = 0xADADAD;
    static constexpr COLORREF kNormalText = 0x000000;
    static constexpr COLORREF kBackground = 0xFFFFFF;

    // One row of the item table. parent -1: a root item; stringId is also the item data.
    struct SlotInfo {
        int parent;
        int stringId;
        bool inserted;
        int group;    // index into the expand flags, -1 for a leaf
        int view;     // index into the view states, -1 for none
        int image;    // fixed image of a command leaf, -1 otherwise
        int command;  // command id a click runs, 0 for none
    };
    static const std::array<SlotInfo, SLOT_COUNT>& Slots();
    // The resource ids of the 36 images in list order.
    static const std::array<UINT, IMAGE_COUNT>& ImageResourceIds();

    explicit CNavigationTree(INavTreeOwner& owner);

    // Creates the control as a visible child of the bar's window.
    bool Create(CWnd* parent);
    CMyTreeCtrl& Control() { return m_tree; }
    TreeStates& States() { return *m_states; }
    const TreeStates& States() const { return *m_states; }
    // The tree shows the owner's states from now on (the frame's, which its commands change and
    // its settings keep) rather than its own.
    void ShareStates(TreeStates& states) { m_states = &states; }
    HTREEITEM Item(int slot) const { return m_items[static_cast<std::size_t>(slot)]; }
    const CImageList& Images() const { return m_images; }
    bool IsGrey(int slot) const;

    // First build; rebuild after a language change (texts in the new language, same states).
    int InitNavTree();
    int RebuildNavTree();
    int CreateNavImageList();
    int FillNavTree();
    int InsertNavTreeItems();
    void ApplyNavTreeColours();
    // Channel texts for the number of active ports, and grey marking.
    int BuildNavTree();
    int SyncNavTree();
    int ApplyNavGroupExpansion();
    int ApplyNavItemIcons();
    int NavItemStateImage(int view) const;
    int ToggleNavGroup(DWORD_PTR itemData);
    // Marks the item of a command as the one chosen, as a click on it does: the pane shown by
    // other ways (the menu, a pane that sends the user elsewhere) is the one the tree marks.
    void MarkCommandItem(unsigned command);
    // A click that the pane on show or the frame refused: the mark, and the status line's prompt
    // of the item clicked, go back to the pane still on show.
    void ReturnToShownPane();

    // 0 when the event was handled or ignored, 1 when the pane shown refused it.
    int OnNavTreeNotify(const std::string& eventText, const std::string& itemText, DWORD_PTR itemData);

private:
    static void NavTreeCallback(void* context, std::string text, std::string itemText, DWORD_PTR itemData);
    void SetGrey(int slot, bool grey);

    INavTreeOwner& m_owner;
    CMyTreeCtrl m_tree;
    CImageList m_images;
    TreeStates m_ownStates;
    TreeStates* m_states = &m_ownStates;
    std::array<HTREEITEM, SLOT_COUNT> m_items{};
    std::array<bool, SLOT_COUNT> m_grey{};
};
