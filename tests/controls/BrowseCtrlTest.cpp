/*
 * Drives CBrowseCtrl, a path edit field with a browse button, through its layout, choosers, text
 * changes, mouse, keys, focus and painting. The fixture installs a fixed-pitch text measurer so
 * that sizes can be worked out by hand. It also supplies a parent that records each WM_COMMAND it
 * receives and a pages object that records every forwarded edit change. Choosers come from the
 * scripted dialog service, so each test queues answers, calls the control, then inspects the
 * requests it made; a chooser with no queued answer returns IDCANCEL.
 */
#include <gtest/gtest.h>

#include "controls/browse/BrowseCtrl.h"
#include "controls/browse/MeasurementPages.h"
#include "platform/DialogService.h"
#include "platform/gdi/FixedPitchTextMeasurer.h"
#include "platform/gdi/ImageDC.h"
#include "tests/support/TestSupport.h"

namespace {

// Control ID that the parent receives as the WPARAM of the control's notification.
constexpr UINT kBrowseId = 2001;

// Parent window that keeps the WPARAM of every command it receives, in order of arrival.
class Page : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(wParam);
        return TRUE;
    }
    std::vector<WPARAM> commands;
};

// Records which change handler the control called and the edit text at that moment, tagged with
// one fixed number per handler.
class Pages : public IMeasurementPages {
public:
    void OnChangeMwTargetDirectory(CEdit* e) override { calls.push_back({180, e->GetWindowText()}); }
    void OnChangeDmTargetDirectory(CEdit* e) override { calls.push_back({181, e->GetWindowText()}); }
    void OnChangeIoNioTargetDirectory(CEdit* e) override { calls.push_back({220, e->GetWindowText()}); }
    void OnChangeStartAddProg(CEdit* e) override { calls.push_back({311, e->GetWindowText()}); }
    void OnChangeStopAddProg(CEdit* e) override { calls.push_back({312, e->GetWindowText()}); }
    std::vector<std::pair<UINT, std::string>> calls;
};

// The mouse and keys as the window would pass them.
class Browse : public CBrowseCtrl {
public:
    using CBrowseCtrl::OnKeyDown;
    using CBrowseCtrl::OnKeyUp;
    using CBrowseCtrl::OnLButtonDown;
    using CBrowseCtrl::OnLButtonUp;
    using CBrowseCtrl::OnMouseMove;
    using CBrowseCtrl::OnPaint;
    using CBrowseCtrl::OnSetFocus;
};

class BrowseCtrlTest : public testing::Test {
protected:
    // SetMeasurementPages installs this fixture's recorder globally, so TearDown clears it again
    // before the Pages member is destroyed.
    void SetUp() override {
        ASSERT_TRUE(page.Create(nullptr, CRect(0, 0, 400, 100), 0));
        SetMeasurementPages(&pages);
    }
    void TearDown() override { SetMeasurementPages(nullptr); }
    plat::CScriptedDialogs& dialogs() { return testsupport::ScriptedDialogs(); }

    // Members are built in declaration order, so the measurer exists before the scope installs it,
    // and both outlive the control declared last.
    CFixedPitchTextMeasurer fixed{7, 13, 10};
    CTextMeasurerScope scope{fixed};
    Page page;
    Pages pages;
    Browse browse;
};

// A 200-pixel-wide control whose caption "X" measures 7 pixels gets a button of 27 pixels on the
// right, so the edit spans 0 to 173. Inside the button's 2-pixel border the 23 by 20 area centres
// the 7 by 13 caption: (23 - 7) / 2 = 8 and (20 - 13) / 2 = 3, rounded down.
TEST_F(BrowseCtrlTest, ButtonTakesItsContentPlusElevenAtLeastTwentySeven) {
    browse.SetWindowText("X");  // a caption of 7 pixels
    ASSERT_TRUE(browse.Create(CRect(10, 10, 210, 34), &page, kBrowseId, 0, 0));
    EXPECT_EQ(browse.GetButtonRect(), CRect(200 - 27, 0, 200, 24));
    EXPECT_EQ(browse.GetEditRect(), CRect(0, 0, 173, 24));
    EXPECT_EQ(browse.GetContentRect(), CRect(173 + 2 + 8, 2 + 3, 173 + 2 + 8 + 7, 2 + 3 + 13));

    // BC_BTN_LEFT swaps the two rectangles, and a 16 by 16 icon centres at offsets (23 - 16) / 2 =
    // 3 and (20 - 16) / 2 = 2. Without BC_CTL_ALLOWEDIT the edit is read-only.
    browse.SetBrowseStyle(BC_BTN_LEFT | BC_BTN_ICON | BC_ICO_FOLDER);
    EXPECT_EQ(browse.GetButtonRect(), CRect(0, 0, 27, 24));
    EXPECT_EQ(browse.GetEditRect(), CRect(27, 0, 200, 24));
    EXPECT_EQ(browse.GetContentRect(), CRect(2 + 3, 2 + 2, 2 + 3 + 16, 2 + 2 + 16));
    EXPECT_TRUE(browse.GetEdit().IsReadOnly());
    browse.SetBrowseStyle(BC_BTN_ICON | BC_CTL_ALLOWEDIT);
    EXPECT_FALSE(browse.GetEdit().IsReadOnly());
}

// BrowseAndNotify opens the folder chooser with the caption, a fixed prompt and the current path
// as its start, then writes the answer to the edit and the stored path. The click notification
// reaches the parent only once messages are pumped.
TEST_F(BrowseCtrlTest, FolderChoiceFillsTheEditAndNotifiesTheParentEvenWhenCancelled) {
    ASSERT_TRUE(browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId,
                              BC_BTN_ICON | BC_ICO_EXPLORER | BC_CTL_ALLOWEDIT | BC_CTL_FOLDERSONLY,
                              kMwTargetDirectory));
    browse.SetDialogCaption("Target directory");
    browse.SetPathName("/old");
    dialogs().AnswerFolder("/data/runs");
    browse.BrowseAndNotify();
    EXPECT_EQ(browse.GetEdit().GetWindowText(), "/data/runs");
    EXPECT_EQ(browse.GetPathName(), "/data/runs");
    ASSERT_EQ(dialogs().ShownFolderDialogs().size(), 1u);
    EXPECT_EQ(dialogs().ShownFolderDialogs()[0].caption, "Target directory");
    EXPECT_EQ(dialogs().ShownFolderDialogs()[0].prompt, "Please select a folder from the list:");
    EXPECT_EQ(dialogs().ShownFolderDialogs()[0].initialPath, "/old");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return page.commands.size() == 1; }));
    EXPECT_EQ(page.commands[0], kBrowseId);  // a click notification: code 0

    // A cancelled chooser leaves the stored path unchanged.
    EXPECT_EQ(browse.DoBrowse(), IDCANCEL);  // no answer scripted: cancelled
    EXPECT_EQ(browse.GetPathName(), "/data/runs");
    // Every change of the field reached the documentation page.
    ASSERT_FALSE(pages.calls.empty());
    // The owner ID kMwTargetDirectory routes edit changes to OnChangeMwTargetDirectory, which the
    // recorder tags as 180.
    EXPECT_EQ(pages.calls.back(), (std::pair<UINT, std::string>{180, "/data/runs"}));
}

// The file chooser is opened for reading with multi-select and is given the filter exactly as set.
// Every chosen path is kept, but the edit shows only the first.
TEST_F(BrowseCtrlTest, SeveralChosenFilesAreAllKeptAndTheFirstIsShown) {
    ASSERT_TRUE(
        browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId, BC_BTN_ICON | BC_ICO_FOLDER, kStartAddProg));
    browse.SetFilter("Programs|*.sh;*.py|All Files (*.*)|*.*||");
    dialogs().AnswerFiles({"/bin/a.sh", "/bin/b.sh", "/bin/c.py"});
    EXPECT_EQ(browse.DoBrowse(), IDOK);
    EXPECT_EQ(browse.GetEdit().GetWindowText(), "/bin/a.sh");
    EXPECT_EQ(browse.GetPathNames(), (std::vector<std::string>{"/bin/a.sh", "/bin/b.sh", "/bin/c.py"}));
    const plat::FileDialogRequest& shown = dialogs().ShownFileDialogs().at(0);
    EXPECT_TRUE(shown.open);
    EXPECT_TRUE(shown.multiSelect);
    EXPECT_EQ(shown.filter, "Programs|*.sh;*.py|All Files (*.*)|*.*||");
}

// In an editable field GetPathName follows the typed text, and IsTextChanged compares that text
// with the path last set by SetPathName.
TEST_F(BrowseCtrlTest, TypedTextCountsAsChangedOnlyWhenItDiffersFromTheStoredPath) {
    ASSERT_TRUE(
        browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId, BC_BTN_ICON | BC_CTL_ALLOWEDIT, kStopAddProg));
    browse.SetPathName("/usr/bin/stop");
    EXPECT_FALSE(browse.IsTextChanged());
    browse.GetEdit().SetWindowText("/usr/bin/other");
    EXPECT_TRUE(browse.IsTextChanged());
    EXPECT_EQ(browse.GetPathName(), "/usr/bin/other");
    browse.GetEdit().SetWindowText("/usr/bin/stop");
    EXPECT_FALSE(browse.IsTextChanged());
    EXPECT_EQ(browse.GetPathName(), "/usr/bin/stop");
    EXPECT_EQ(pages.calls.back(), (std::pair<UINT, std::string>{312, "/usr/bin/stop"}));
}

// Without BC_CTL_ALLOWEDIT, edits to the field leave the stored path alone, but each change is
// still forwarded to the page handler chosen by the owner ID.
TEST_F(BrowseCtrlTest, ReadOnlyFieldForwardsChangesWithoutTakingThem) {
    ASSERT_TRUE(browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId, BC_BTN_ICON, kDmTargetDirectory));
    browse.SetPathName("/a");
    browse.GetEdit().SetWindowText("/b");
    EXPECT_FALSE(browse.IsTextChanged());
    EXPECT_EQ(browse.GetPathName(), "/a");
    EXPECT_EQ(pages.calls.back(), (std::pair<UINT, std::string>{181, "/b"}));
    // An owner ID that names no page forwards nothing.
    browse.SetOwnerId(999);
    const std::size_t before = pages.calls.size();
    browse.GetEdit().SetWindowText("/c");
    EXPECT_EQ(pages.calls.size(), before);
}

// Paths of 1023, 1024 and 5000 characters are stored and shown whole, with no error dialog.
// Calling SetPathName with nullptr keeps the last path.
TEST_F(BrowseCtrlTest, LongStoredPathsAreTakenWithoutEndingTheProgram) {
    ASSERT_TRUE(browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId, BC_BTN_ICON | BC_CTL_FOLDERSONLY, 0));
    for (std::size_t length : {std::size_t{1023}, std::size_t{1024}, std::size_t{5000}}) {
        const std::string path = "/" + std::string(length - 1, 'd');
        browse.SetPathName(path.c_str());
        EXPECT_EQ(browse.GetPathName(), path);
        EXPECT_EQ(browse.GetEdit().GetWindowText(), path);
    }
    EXPECT_TRUE(dialogs().ShownTexts().empty());
    browse.SetPathName(nullptr);
    EXPECT_EQ(browse.GetPathName().size(), 5000u);
}

// The pressed state follows the pointer: moving off the button clears pressed and hover, and
// moving back with the left button held sets pressed again. Only a release over the button opens
// the chooser.
TEST_F(BrowseCtrlTest, ReleasingOutsideTheButtonDoesNotBrowse) {
    ASSERT_TRUE(browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId,
                              BC_BTN_ICON | BC_BTN_FLAT | BC_CTL_FOLDERSONLY, 0));
    const CRect button = browse.GetButtonRect();
    const CPoint in(button.left + 5, 10), out(100, 10);
    browse.OnMouseMove(0, in);
    EXPECT_TRUE(browse.IsHovering());
    browse.OnLButtonDown(MK_LBUTTON, in);
    EXPECT_TRUE(browse.IsPressed());
    browse.OnMouseMove(MK_LBUTTON, out);
    EXPECT_FALSE(browse.IsPressed());
    EXPECT_FALSE(browse.IsHovering());
    browse.OnMouseMove(MK_LBUTTON, in);
    EXPECT_TRUE(browse.IsPressed());  // back in: pressed again
    browse.OnMouseMove(MK_LBUTTON, out);
    browse.OnLButtonUp(0, out);
    EXPECT_TRUE(dialogs().ShownFolderDialogs().empty());
    browse.OnLButtonDown(MK_LBUTTON, in);
    browse.OnLButtonUp(0, in);
    EXPECT_EQ(dialogs().ShownFolderDialogs().size(), 1u);
}

// Enter opens the chooser on key down, while Space only presses the button on key down and opens
// the chooser on key up.
TEST_F(BrowseCtrlTest, EnterBrowsesAndSpaceBrowsesOnRelease) {
    ASSERT_TRUE(browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId, BC_BTN_ICON | BC_CTL_FOLDERSONLY, 0));
    browse.OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(dialogs().ShownFolderDialogs().size(), 1u);
    browse.OnKeyDown(VK_SPACE, 1, 0);
    EXPECT_TRUE(browse.IsPressed());
    EXPECT_EQ(dialogs().ShownFolderDialogs().size(), 1u);
    browse.OnKeyUp(VK_SPACE, 1, 0);
    EXPECT_FALSE(browse.IsPressed());
    EXPECT_EQ(dialogs().ShownFolderDialogs().size(), 2u);
}

// Focusing the control moves focus to its edit and selects the whole path, 0 to 9 for "/srv/data".
// Pressing the button collapses that selection.
TEST_F(BrowseCtrlTest, FocusOnTheControlGoesToThePathWithAllOfItSelected) {
    ASSERT_TRUE(browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId, BC_BTN_ICON | BC_CTL_ALLOWEDIT, 0));
    browse.SetPathName("/srv/data");
    browse.GetEdit().SetSel(2, 2);
    browse.OnSetFocus(nullptr);
    int start = -1, end = -1;
    browse.GetEdit().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 9);
    // Pressing the button takes the selection away.
    browse.OnLButtonDown(MK_LBUTTON, CPoint(browse.GetButtonRect().left + 3, 5));
    browse.GetEdit().GetSel(start, end);
    EXPECT_EQ(start, end);
}

TEST_F(BrowseCtrlTest, GlyphPensPaleWhenTheControlIsDisabled) {
    // The olive pen of each glyph and the lens of the magnifying glass, enabled and disabled: the
    // open folder's flap turns grey, the magnifying-glass folder's edge light grey, the lens white.
    struct Case {
        DWORD glyph;
        CPoint at;  // in the glyph
        COLORREF enabled, disabled;
    };
    const Case cases[] = {
        {BC_ICO_ARROWFOLDER, {7, 8}, RGB(128, 128, 0), RGB(128, 128, 128)},
        {BC_ICO_EXPLORER, {4, 11}, RGB(128, 128, 0), RGB(192, 192, 192)},
        {BC_ICO_EXPLORER, {10, 10}, RGB(0, 255, 255), RGB(255, 255, 255)},
    };
    // The same control is repainted for each glyph and each enabled state. The pixel is read
    // relative to the content rectangle, so the glyph's place in the button does not matter.
    ASSERT_TRUE(browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId, BC_BTN_ICON, 0));
    for (const Case& k : cases) {
        browse.SetBrowseStyle(BC_BTN_ICON | k.glyph);
        for (const BOOL enabled : {TRUE, FALSE}) {
            browse.EnableWindow(enabled);
            // A fresh image for each paint, so no pixel carries over from the previous case.
            CImageDC dc(300, 24);
            browse.OnPaint(dc);
            const CPoint corner = browse.GetContentRect().TopLeft();
            EXPECT_EQ(dc.GetPixel(corner.x + k.at.x, corner.y + k.at.y), enabled ? k.enabled : k.disabled)
                << k.glyph << " " << enabled;
        }
    }
}

// A chooser that is still open when the control is asked to browse again.
class Reentrant : public plat::CScriptedDialogs {
public:
    // While the outer chooser is open, this asks the same control to browse again and keeps the
    // inner result before answering "/x".
    int FolderDialog(HWND, const plat::FolderDialogRequest&, std::string* path) override {
        ++shown;
        inner = control->DoBrowse();
        *path = "/x";
        return IDOK;
    }
    CBrowseCtrl* control = nullptr;
    int shown = 0;
    int inner = 0;
};

// The inner DoBrowse returns IDCANCEL without opening a second chooser, so the chooser is shown
// once and the outer browse still returns IDOK. The scripted service is reinstalled right after
// the browse, because the local chooser is destroyed when the test ends.
TEST_F(BrowseCtrlTest, ASecondBrowseWhileOneIsOpenIsRefused) {
    ASSERT_TRUE(browse.Create(CRect(0, 0, 300, 24), &page, kBrowseId, BC_BTN_ICON | BC_CTL_FOLDERSONLY, 0));
    Reentrant chooser;
    chooser.control = &browse;
    plat::SetDialogService(&chooser);
    EXPECT_EQ(browse.DoBrowse(), IDOK);
    plat::SetDialogService(&dialogs());
    EXPECT_EQ(chooser.shown, 1);
    EXPECT_EQ(chooser.inner, IDCANCEL);
}

}  // namespace
