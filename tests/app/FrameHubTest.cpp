// The frame's registration hub: every window that announces itself is kept by its first pointer (a
// step dialog of the sensor adjustment by the last one, for as long as it exists),
// and the finishing set-up runs once, at the registration that completes the set of view, channel
// forms, diagram form and panes, in whatever order they come.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "app/FrameIds.h"
#include "app/MainFrame.h"
#include "platform/MsgWnd.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "tests/app/FrameTestSupport.h"
#include "tests/sensorlink/ComPortProbe.h"

namespace {

using testsupport::PumpUntil;

// Forms the bars host that do not announce themselves: the test announces them.
void UseSilentForms() {
    for (int bar = 0; bar < CMainFrame::BAR_DIAGRAM + 1; ++bar)
        CMainFrame::SetBarFormFactory(bar, [](CWnd* inner, const CRect& rect) {
            auto form = std::make_unique<CWnd>();
            form->Create(inner, rect, WS_CHILD | WS_VISIBLE);
            return form;
        });
}

void UseAnnouncingForms() {
    for (int bar = 0; bar < CMainFrame::BAR_DIAGRAM + 1; ++bar) CMainFrame::SetBarFormFactory(bar, nullptr);
}

class FrameHub : public testing::Test {
protected:
    void TearDown() override { UseAnnouncingForms(); }
    LRESULT Register(UINT message, CMsgWnd* window, LPARAM tag = 0) {
        return ::SendMessage(f.frame->GetSafeHwnd(), message, reinterpret_cast<WPARAM>(window), tag);
    }
    std::vector<UINT> FormMessages() {
        return {frameid::WM_REGISTER_CHANNEL_FIRST, frameid::WM_REGISTER_CHANNEL_FIRST + 1,
                frameid::WM_REGISTER_CHANNEL_FIRST + 2, frameid::WM_REGISTER_CHANNEL_LAST,
                frameid::WM_REGISTER_DIAGRAM};
    }

    apptest::FrameFixture f;
    std::array<CMsgWnd, 6> forms;
};

TEST_F(FrameHub, TheProgramsOwnWindowsCompleteTheSetAndTheSetUpRunsOnce) {
    ASSERT_TRUE(f.Load());
    EXPECT_TRUE(f.frame->IsSetUpPending());
    EXPECT_FALSE(f.frame->IsWindowVisible()) << "created hidden";
    ASSERT_TRUE(f.WaitSetUp());
    const FramePointers& p = f.frame->Pointers();
    EXPECT_EQ(p.pView, static_cast<CMsgWnd*>(&f.frame->View()));
    for (int i = 0; i < CTrqView::PANE_COUNT; ++i) EXPECT_EQ(p.pPane[i], f.frame->View().GetPane(i)) << i;
    EXPECT_NE(p.pLight, nullptr);
    EXPECT_EQ(f.frame->FinishingSetUpRuns(), 1);
    EXPECT_EQ(f.pages.CountOf("ShowStartUpDialog"), 1);
    EXPECT_NE(In(*f.frame).m_pPort, nullptr) << "the port manager exists after the set-up";
    EXPECT_EQ(f.frame->StatusBar().GetPaneText(0), plat::LoadStringOrEmpty(6271));

    // Late and repeated registrations change nothing and run nothing again.
    CMsgWnd other;
    Register(frameid::WM_REGISTER_PANE_FIRST + 1, &other);
    Register(frameid::WM_REGISTER_VIEW, &other);
    EXPECT_EQ(p.pPane[1], f.frame->View().GetPane(1));
    EXPECT_EQ(p.pView, static_cast<CMsgWnd*>(&f.frame->View()));
    EXPECT_EQ(f.frame->FinishingSetUpRuns(), 1);
}

TEST_F(FrameHub, TheLastMissingRegistrationTriggersTheSetUpInAnyOrder) {
    UseSilentForms();
    ASSERT_TRUE(f.Load());
    std::vector<int> order(5);
    std::iota(order.begin(), order.end(), 0);
    // Half the orders before the view's own announcements are handled, half after.
    for (bool viewFirst : {true, false}) {
        int tried = 0;
        do {
            SCOPED_TRACE(testing::Message() << "view first " << viewFirst << ", order " << order[0]
                                            << order[1] << order[2] << order[3] << order[4]);
            f.frame.reset();
            f.frame = std::make_unique<CMainFrame>();
            f.frame->SetSetupPages(&f.pages);
            ASSERT_TRUE(f.Load());
            if (viewFirst) {
                ASSERT_TRUE(PumpUntil([&] { return f.frame->Pointers().pPane[7] != nullptr; }));
            }
            // The light form and a calibration dialog never complete the set.
            Register(frameid::WM_REGISTER_LIGHT, &forms[5]);
            Register(frameid::WM_REGISTER_CALIB_FIRST, &forms[5], frameid::DIALOG_REGISTER_TAG);
            for (std::size_t k = 0; k + 1 < order.size(); ++k)
                Register(FormMessages()[order[k]], &forms[order[k]]);
            EXPECT_TRUE(f.frame->IsSetUpPending());
            Register(FormMessages()[order.back()], &forms[order.back()]);
            if (viewFirst) {
                EXPECT_FALSE(f.frame->IsSetUpPending()) << "the last form completes the set";
            }
            ASSERT_TRUE(f.WaitSetUp());
            EXPECT_EQ(f.frame->FinishingSetUpRuns(), 1);
            const FramePointers& p = f.frame->Pointers();
            for (int c = 0; c < 4; ++c) EXPECT_EQ(p.pFormChannel[c], &forms[c]);
            EXPECT_EQ(p.pDiagram, &forms[4]);
            EXPECT_EQ(p.pLight, &forms[5]);
            EXPECT_EQ(f.frame->CalibDialog(frameid::WM_REGISTER_CALIB_FIRST), nullptr)
                << "a pointer in a message is no registration of a step dialog";
        } while (std::next_permutation(order.begin(), order.end()) && ++tried < 6);
    }
}

TEST_F(FrameHub, WithoutAllFormsTheSetUpWaits) {
    UseSilentForms();
    ASSERT_TRUE(f.Load());
    Register(frameid::WM_REGISTER_LIGHT, &forms[5]);
    for (int c = 0; c < 4; ++c) Register(FormMessages()[c], &forms[c]);
    testsupport::PumpFor(100);
    EXPECT_TRUE(f.frame->IsSetUpPending()) << "no diagram form yet";
    EXPECT_EQ(In(*f.frame).m_pPort, nullptr);
    f.frame->RegisterChildWindow(&forms[4], 1, frameid::START_UP_REGISTER_CODE);
    EXPECT_EQ(f.frame->Pointers().pDlgStartUp, nullptr) << "a wrong tag is no registration";
    f.frame->RegisterChildWindow(&forms[4], frameid::START_UP_REGISTER_TAG, frameid::START_UP_REGISTER_CODE);
    EXPECT_EQ(f.frame->Pointers().pDlgStartUp, &forms[4]);
    EXPECT_TRUE(f.frame->IsSetUpPending());
    EXPECT_EQ(f.pages.CountOf("ShowStartUpDialog"), 0);
}

// A mode pane's texts, counted.
class CCountingPaneLanguage : public IPaneLanguage {
public:
    void UpdateLanguage() override { ++updates; }
    int updates = 0;
};

// The end of the start-up has every mode pane read its texts once (the start page keeps its own) and
// the connection pane lay out its port list, once the stored pane is on show again; the panes read
// them once more when first shown, with the sensor known. Later calls leave that alone.
TEST_F(FrameHub, TheSetUpHasEveryModePaneReadItsTexts) {
    std::array<CCountingPaneLanguage, CTrqView::PANE_COUNT> panes;
    for (int i = 0; i < CTrqView::PANE_COUNT; ++i)
        f.frame->SetPaneLanguage(i, &panes[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(f.Load());
    ASSERT_TRUE(f.WaitSetUp());
    EXPECT_EQ(panes[0].updates, 0) << "the start page";
    for (int i = 1; i < CTrqView::PANE_COUNT; ++i)
        EXPECT_EQ(panes[static_cast<std::size_t>(i)].updates, 1) << i;
    EXPECT_EQ(f.pages.CountOf("RelayoutPortList"), 1);
    EXPECT_EQ(f.frame->FinishingSetUpRuns(), 1);
    // Read before a sensor is known, the texts are read once more when a pane is first shown.
    EXPECT_FALSE(f.frame->IsPaneTextsPending(0));
    for (int i = 1; i < CTrqView::PANE_COUNT; ++i) {
        EXPECT_TRUE(f.frame->IsPaneTextsPending(i)) << i;
        f.frame->ClearPaneTextsPending(i);
    }

    // Asked again, the same; a mode pane that is not there makes the answer FALSE, the others are
    // still asked.
    EXPECT_EQ(f.frame->RefreshPaneTexts(), TRUE);
    f.frame->SetPaneLanguage(3, nullptr);
    EXPECT_EQ(f.frame->RefreshPaneTexts(), FALSE);
    EXPECT_EQ(panes[2].updates, 3);
    EXPECT_EQ(panes[3].updates, 2);
    EXPECT_EQ(panes[7].updates, 3);
    EXPECT_EQ(f.pages.CountOf("RelayoutPortList"), 3);
    for (int i = 0; i < CTrqView::PANE_COUNT; ++i) EXPECT_FALSE(f.frame->IsPaneTextsPending(i)) << i;
}

// The slot of a step dialog follows the dialog registered last and is empty once that dialog is
// gone, so nothing reaches a dialog of an earlier run.
TEST_F(FrameHub, AStepDialogSlotFollowsTheLastDialogAndEmptiesWhenItGoes) {
    ASSERT_TRUE(f.Load());
    const UINT zeroPoint = frameid::WM_REGISTER_CALIB_FIRST + 1;
    auto first = std::make_unique<CMsgWnd>();
    f.frame->RegisterChildWindow(first.get(), 1, zeroPoint);
    EXPECT_EQ(f.frame->CalibDialog(zeroPoint), nullptr) << "a wrong tag is no registration";
    f.frame->RegisterChildWindow(first.get(), frameid::DIALOG_REGISTER_TAG, zeroPoint);
    EXPECT_EQ(f.frame->CalibDialog(zeroPoint), first.get());
    EXPECT_EQ(f.frame->CalibDialog(zeroPoint + 1), nullptr);
    CMsgWnd second;
    f.frame->RegisterChildWindow(&second, frameid::DIALOG_REGISTER_TAG, zeroPoint);
    EXPECT_EQ(f.frame->CalibDialog(zeroPoint), &second) << "replaced, not the first kept";
    f.frame->RegisterChildWindow(first.get(), frameid::DIALOG_REGISTER_TAG, zeroPoint);
    first.reset();
    EXPECT_EQ(f.frame->CalibDialog(zeroPoint), nullptr) << "the dialog is gone";
    EXPECT_EQ(f.frame->CalibDialog(frameid::WM_REGISTER_CALIB_LAST + 1), nullptr);
}

}  // namespace
