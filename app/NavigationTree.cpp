/*
 * Builds and drives the navigation tree from a fixed table of 33 slots, each row giving a parent,
 * a string number that doubles as item data, a group, a view and a command. InitNavTree fills the
 * control, loads the image list and syncs expansion and icons. RebuildNavTree does the same
 * without loading the images again. Every expand, icon and grey decision reads the group flags and
 * view check states through m_states, which points at the tree's own record until ShareStates
 * redirects it. Clicks arrive through NavTreeCallback, are matched back to a slot by item data,
 * and then either toggle a group or run the slot's command through the owner.
 */
#include "app/NavigationTree.h"

#include "platform/StringTable.h"
#include "platform/wnd/Wnd.h"

namespace {

using Slot = CNavigationTree::SlotInfo;

// parent, string, inserted, group, view, image, command
constexpr std::array<Slot, CNavigationTree::SLOT_COUNT> kSlots{{
    {-1, 5014, true, 0, -1, -1, 0},       // 0 file
    {0, 5015, true, -1, -1, 16, 10001},   // 1 save measured values
    {0, 5016, true, -1, -1, 17, 10002},   // 2 save diagram
    {0, 5017, true, -1, -1, 18, 10003},   // 3 print
    {0, 5018, true, -1, -1, 19, 10004},   // 4 exit
    {-1, 5019, true, 1, -1, -1, 0},       // 5 operating mode
    {5, 5020, true, 2, -1, -1, 0},        // 6 configuration mode
    {6, 5021, true, -1, -1, 22, 10005},   // 7 sensor connection
    {6, 5022, true, -1, -1, 23, 10006},   // 8 sensor information
    {6, 5023, true, -1, -1, 24, 10007},   // 9 measurement settings
    {6, 5024, true, -1, -1, 25, 10008},   // 10 documentation
    {6, 5025, true, -1, -1, 26, 10009},   // 11 sensor adjustment
    {5, 5026, true, -1, -1, 27, 10010},   // 12 measure and diagram mode
    {-1, 5027, false, -1, -1, -1, 0},     // 13 diagnosis: not offered
    {-1, 5028, true, 3, -1, -1, 0},       // 14 view
    {14, 5029, true, 4, -1, -1, 0},       // 15 digital views
    {15, 5323, true, -1, 0, -1, 10026},   // 16 channel A
    {15, 5324, true, -1, 1, -1, 10027},   // 17 channel B
    {15, 5325, true, -1, 2, -1, 10028},   // 18 channel C
    {15, 5326, true, -1, 3, -1, 10029},   // 19 channel D
    {15, 5431, true, -1, 4, -1, 10030},   // 20 pass/fail light
    {14, 5140, true, -1, 5, -1, 10025},   // 21 diagram
    {14, 5034, true, -1, 6, -1, 10016},   // 22 navigation bar
    {14, 5035, true, -1, 7, -1, 10017},   // 23 status bar
    {14, 5036, true, -1, -1, 31, 10018},  // 24 reset views
    {-1, 5037, true, 5, -1, -1, 0},       // 25 language
    {25, 5038, true, -1, -1, 3, 10019},   // 26 German
    {25, 5039, true, -1, -1, 4, 10020},   // 27 English
    {25, 5040, true, -1, -1, 7, 10021},   // 28 French
    {-1, 5041, false, -1, -1, -1, 0},     // 29 Spanish: not offered
    {-1, 5042, true, 6, -1, -1, 0},       // 30 help
    {30, 5043, true, -1, -1, 34, 10023},  // 31 info
    {30, 5044, true, -1, -1, 35, 10024},  // 32 note
}};

// Resource ids in list order: position n here becomes image index n, which the slot table's image
// column and the Image enum refer to, so an entry cannot move without renumbering both.
constexpr std::array<UINT, CNavigationTree::IMAGE_COUNT> kImageIds{
    149, 150, 141, 143, 146, 147, 148, 142, 144, 145, 152, 151, 153, 211, 154, 157, 155, 156,
    158, 159, 169, 164, 171, 172, 168, 166, 170, 167, 165, 175, 173, 174, 163, 160, 161, 162};

// Slots 16 to 19 hold channels A to D; BuildNavTree reaches them by adding channel 0 to 3.
constexpr int kFirstChannelSlot = 16;
// Slot 16 plus view holds view state view for views 0 to 7, so slots 16 to 23 line up with the
// table's view column (slot 21 is view 5).
constexpr int kFirstViewSlot = 16;

// Finds the slot whose string number equals the item data; for example, data 5021 gives slot 7.
// Slots that are never inserted (13 and 29) are skipped, and -1 means no match.
int SlotOfData(DWORD_PTR data) {
    for (int slot = 0; slot < CNavigationTree::SLOT_COUNT; ++slot)
        if (kSlots[static_cast<std::size_t>(slot)].inserted &&
            static_cast<DWORD_PTR>(kSlots[static_cast<std::size_t>(slot)].stringId) == data)
            return slot;
    return -1;
}

}  // namespace

const std::array<CNavigationTree::SlotInfo, CNavigationTree::SLOT_COUNT>& CNavigationTree::Slots() {
    return kSlots;
}

const std::array<UINT, CNavigationTree::IMAGE_COUNT>& CNavigationTree::ImageResourceIds() {
    return kImageIds;
}

CNavigationTree::CNavigationTree(INavTreeOwner& owner) : m_owner(owner) {}

// Registers this object as the callback context, which NavTreeCallback casts back to dispatch each
// notification.
bool CNavigationTree::Create(CWnd* parent) {
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, CRect(), parent, CONTROL_ID)) return false;
    m_tree.SetNotifyCallback(&CNavigationTree::NavTreeCallback, this);
    return true;
}

// The control stores a plain function and a void pointer, so the context is cast back to the tree
// that Create registered.
void CNavigationTree::NavTreeCallback(void* context, std::string text, std::string itemText,
                                      DWORD_PTR itemData) {
    static_cast<CNavigationTree*>(context)->OnNavTreeNotify(text, itemText, itemData);
}

// Runs between NavBeginWait and NavEndWait with expand notifications off, so the fill's own
// expansions are not taken as user clicks. A fill result of -1 or -2 becomes 0 before the and, so
// the result is 1 only when filling, image loading and syncing all succeed.
int CNavigationTree::InitNavTree() {
    m_owner.NavBeginWait();
    m_tree.m_bNotifyExpand = FALSE;
    int r = FillNavTree() == 1 ? 1 : 0;
    r &= CreateNavImageList();
    r &= SyncNavTree();
    m_tree.m_bNotifyExpand = TRUE;
    m_owner.NavEndWait();
    return r;
}

// Reuses the image list that InitNavTree built; only the items, texts, grey marks, expansion and
// icons are redone.
int CNavigationTree::RebuildNavTree() {
    m_owner.NavBeginWait();
    m_tree.m_bNotifyExpand = FALSE;
    int r = FillNavTree() == 1 ? 1 : 0;
    r &= SyncNavTree();
    m_tree.m_bNotifyExpand = TRUE;
    m_owner.NavEndWait();
    return r;
}

// Builds a 16x16 list by appending each resource's first image in turn. Replace with -1 must
// return the loop index, or the indexes the table uses would shift, and the result becomes 0.
int CNavigationTree::CreateNavImageList() {
    if (!m_images.Create(16, 16)) return 0;
    int r = 1;
    for (std::size_t index = 0; index < kImageIds.size(); ++index) {
        CImageList one;
        // A missing picture keeps its place empty so that the later ones stay at their index.
        if (!one.LoadResourceImage(kImageIds[index], 16, 16)) {
            r = 0;
            one.Create(16, 16);
            CBitmap blank;
            blank.CreateBitmap(16, 16);
            one.Add(blank, blank.GetPixel(0, 0));
        }
        if (m_images.Replace(-1, one, 0) != static_cast<int>(index)) r = 0;
    }
    m_tree.SetImageList(m_images);
    return r;
}

// Clears the control, the slot handles and the grey flags first, so Item returns null for slots
// that were not inserted. Returns -2 when clearing fails, otherwise the 1 or -1 from
// InsertNavTreeItems; colours and grey marking are applied in either case.
int CNavigationTree::FillNavTree() {
    if (!m_tree.DeleteAllItems()) return -2;
    m_items.fill(nullptr);
    m_grey.fill(false);
    const int r = InsertNavTreeItems();
    ApplyNavTreeColours();
    // Every inserted item starts in normal text, so BuildNavTree only has to grey the ones that
    // cannot be used.
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        if (Item(slot)) SetGrey(slot, false);
    BuildNavTree();
    return r;
}

// Inserts in table order, which lists each parent before its children, so Item(info.parent)
// already holds the parent's handle. The text number is the string number plus the language
// offset; for example, 5021 with offset 1000 loads 6021. A missing text or a failed insert gives
// -1, but the loop goes on, so later items are still inserted.
int CNavigationTree::InsertNavTreeItems() {
    int r = 1;
    const int offset = m_owner.NavLanguageOffset();
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const SlotInfo& info = kSlots[static_cast<std::size_t>(slot)];
        if (!info.inserted) continue;
        std::string text;
        if (!plat::LoadString(static_cast<UINT>(info.stringId + offset), text)) r = -1;
        const HTREEITEM parent = info.parent < 0 ? TVI_ROOT : Item(info.parent);
        const HTREEITEM item = m_tree.InsertItem(text, parent, TVI_LAST);
        m_items[static_cast<std::size_t>(slot)] = item;
        // The plain string number, not the offset one, becomes the item data, so SlotOfData
        // matches in any language.
        if (!item || !m_tree.SetItemData(item, static_cast<DWORD_PTR>(info.stringId))) r = -1;
    }
    return r;
}

void CNavigationTree::ApplyNavTreeColours() {
    m_tree.SetBkColor(kBackground);
    m_tree.SetLineColor(0x000000);
    m_tree.SetTextColor(kNormalText);
}

// Records the flag because IsGrey reads m_grey, not the control; a slot with no item is left
// unchanged.
void CNavigationTree::SetGrey(int slot, bool grey) {
    const HTREEITEM item = Item(slot);
    if (!item) return;
    m_tree.SetItemBkColor(item, kBackground);
    m_tree.SetItemColor(item, grey ? kGreyText : kNormalText);
    m_tree.SetItemBold(item, FALSE);
    m_grey[static_cast<std::size_t>(slot)] = grey;
}

// Slots out of range count as not grey.
bool CNavigationTree::IsGrey(int slot) const {
    return slot >= 0 && slot < SLOT_COUNT && m_grey[static_cast<std::size_t>(slot)];
}

// With two or more active ports, the four channel items read the port text and a number from 1 to
// 4. Otherwise only A and B get the channel text, and C and D are given empty labels.
int CNavigationTree::BuildNavTree() {
    const int offset = m_owner.NavLanguageOffset();
    auto text = [offset](int number) { return plat::LoadStringOrEmpty(static_cast<UINT>(number + offset)); };
    const bool multi = m_owner.NavActivePortCount() >= 2;
    for (int channel = 0; channel < 4; ++channel) {
        std::string label;
        if (multi)
            label = text(5111) + " " + std::to_string(channel + 1);
        else if (channel < 2)
            label = text(5322) + (channel == 0 ? " A" : " B");
        if (const HTREEITEM item = Item(kFirstChannelSlot + channel)) m_tree.SetItemText(item, label);
    }
    // A view slot turns grey when its check state is 2, or, for views 0 to 5 (channels, light and
    // diagram), when digital views are unavailable. The navigation and status bar items (views 6
    // and 7) stay usable.
    const bool available = m_owner.NavDigitalViewsAvailable();
    for (int view = 0; view < VIEW_COUNT; ++view) {
        const bool unusable = m_states->checkState[static_cast<std::size_t>(view)] == 2;
        SetGrey(kFirstViewSlot + view, unusable || (view < 6 && !available));
    }
    // The two save items (slots 1 and 2) stay grey until a measuring run has left values.
    const bool recorded = m_owner.NavValuesRecorded();
    SetGrey(1, !recorded);
    SetGrey(2, !recorded);
    return 1;
}

// Both steps always run, even when expansion fails; the result is 1 only when both return 1.
int CNavigationTree::SyncNavTree() {
    const int a = ApplyNavGroupExpansion();
    const int b = ApplyNavItemIcons();
    return a & b;
}

// Each group slot is expanded or collapsed by its folder flag, and any nonzero flag counts as
// open; for example, slot 6 reads folderState[2]. The caller's notify setting is restored
// afterwards.
int CNavigationTree::ApplyNavGroupExpansion() {
    // The tree's own expand and collapse calls are not the user's and must not toggle a flag.
    const BOOL notify = m_tree.m_bNotifyExpand;
    m_tree.m_bNotifyExpand = FALSE;
    int r = 1;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const SlotInfo& info = kSlots[static_cast<std::size_t>(slot)];
        if (info.group < 0 || !Item(slot)) continue;
        const bool open = m_states->folderState[static_cast<std::size_t>(info.group)] != 0;
        if (!m_tree.Expand(Item(slot), open ? TVE_EXPAND : TVE_COLLAPSE)) r = 0;
    }
    m_tree.m_bNotifyExpand = notify;
    return r;
}

// Group slots show the open or closed folder by their flag, view slots show the image
// NavItemStateImage picks, and command leaves show their fixed table image.
int CNavigationTree::ApplyNavItemIcons() {
    int r = 1;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const SlotInfo& info = kSlots[static_cast<std::size_t>(slot)];
        const HTREEITEM item = Item(slot);
        if (!item) continue;
        int image = info.image;
        if (info.group >= 0)
            image = m_states->folderState[static_cast<std::size_t>(info.group)] != 0 ? IMG_FOLDER_OPEN
                                                                                     : IMG_FOLDER_CLOSED;
        else if (info.view >= 0)
            image = NavItemStateImage(info.view);
        if (!m_tree.SetItemImage(item, image, image)) r = 0;
    }
    return r;
}

// Check states 0 to 3 map to hidden, shown, unavailable and no-port, and any other value gives the
// unknown image. That choice stands only in measuring mode or for views 6 and 7. Otherwise views 2
// and 3 show no-port when no port is active, and every other view shows unavailable.
int CNavigationTree::NavItemStateImage(int view) const {
    if (view < 0 || view >= VIEW_COUNT) return IMG_VIEW_UNKNOWN;
    int image = IMG_VIEW_UNKNOWN;
    switch (m_states->checkState[static_cast<std::size_t>(view)]) {
        case 0:
            image = IMG_VIEW_HIDDEN;
            break;
        case 1:
            image = IMG_VIEW_SHOWN;
            break;
        case 2:
            image = IMG_VIEW_UNAVAILABLE;
            break;
        case 3:
            image = IMG_VIEW_NO_PORT;
            break;
        default:
            break;
    }
    if (m_owner.NavDigitalViewsAvailable() || view == 6 || view == 7) return image;
    if (m_owner.NavActivePortCount() < 1 && (view == 2 || view == 3)) return IMG_VIEW_NO_PORT;
    return IMG_VIEW_UNAVAILABLE;
}

// Flips a group's flag between 0 and 1, then resyncs expansion and icons. Returns 0 for data that
// is no group, or for a flag outside 0 and 1, which is left as it is.
int CNavigationTree::ToggleNavGroup(DWORD_PTR itemData) {
    const int slot = SlotOfData(itemData);
    if (slot < 0 || kSlots[static_cast<std::size_t>(slot)].group < 0) return 0;
    std::int32_t& flag =
        m_states->folderState[static_cast<std::size_t>(kSlots[static_cast<std::size_t>(slot)].group)];
    if (flag == 0)
        flag = 1;
    else if (flag == 1)
        flag = 0;
    else
        return 0;
    return SyncNavTree();
}

// Selects the first slot whose command matches. Command 0 matches nothing, and a command without
// an inserted item leaves the selection unchanged.
void CNavigationTree::MarkCommandItem(unsigned command) {
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const SlotInfo& info = kSlots[static_cast<std::size_t>(slot)];
        if (command != 0 && static_cast<unsigned>(info.command) == command && Item(slot)) {
            m_tree.SelectItem(Item(slot));
            return;
        }
    }
}

// Selects the shown pane's item again, then lets the owner restore the status prompt.
void CNavigationTree::ReturnToShownPane() {
    MarkCommandItem(m_owner.NavShownPaneCommand());
    m_owner.NavShowPanePrompt();
}

// Language items (string numbers 5037 to 5041, the language group and its entries) skip the
// owner's leave check, so the language can change even while a pane refuses to be left. A refused
// click returns 1 after the mark goes back to the shown pane.
int CNavigationTree::OnNavTreeNotify(const std::string& eventText, const std::string&, DWORD_PTR itemData) {
    const bool languageItem = itemData >= 5037 && itemData <= 5041;
    if (!languageItem && !m_owner.NavMayLeavePane()) {
        ReturnToShownPane();
        return 1;
    }
    // An expand event only toggles the group flag; no command runs for it.
    if (eventText == CMyTreeCtrl::kExpandedText) {
        ToggleNavGroup(itemData);
        return 0;
    }
    const int slot = SlotOfData(itemData);
    if (slot < 0) return 0;
    const SlotInfo& info = kSlots[static_cast<std::size_t>(slot)];
    if (info.command == 0) return 0;
    // Digital views 0 to 4 do nothing outside measuring mode, matching their grey marking; views 5
    // to 7 and the other commands still run.
    if (info.view >= 0 && info.view <= 4 && !m_owner.NavDigitalViewsAvailable()) return 0;
    m_owner.NavRunCommand(static_cast<unsigned>(info.command));
    return 0;
}
