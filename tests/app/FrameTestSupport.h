// A frame as the program makes it, for tests: an application object over the test's own toolkit
// application, and a record of what the frame asked of the set-up pages (so no search starts unless
// a test wants one).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/FrameServices.h"
#include "app/MainFrame.h"
#include "platform/WinApp.h"
#include "tests/support/TestSupport.h"

namespace apptest {

// The command line lives in a base of its own, so it exists before the application object.
struct TestCommandLine {
    int argc = 1;
    std::string name = "trqk-test";
    std::vector<char*> argv{name.data(), nullptr};
};

class CTestApp : private TestCommandLine, public CWinApp {
public:
    CTestApp() : CWinApp(argc, argv.data(), "TRQ-K") {}
    BOOL InitInstance() override { return TRUE; }
};

class CRecordingSetupPages : public IFrameSetupPages {
public:
    void SetOnlyPreviousPortsState(int state) override {
        calls.push_back("OnlyPrevious(" + std::to_string(state) + ")");
    }
    void UpdatePorts() override { calls.push_back("UpdatePorts"); }
    void EnableListProgress(bool on) override { calls.push_back(on ? "ListProgress(1)" : "ListProgress(0)"); }
    void ShowStartUpDialog() override { calls.push_back("ShowStartUpDialog"); }
    void RelayoutPortList() override { calls.push_back("RelayoutPortList"); }
    int CountOf(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
    std::vector<std::string> calls;
};

// A frame with its windows; its set-up pages are recorded unless realSearch.
struct FrameFixture {
    explicit FrameFixture(bool realSearch = false) {
        frame = std::make_unique<CMainFrame>();
        if (!realSearch) frame->SetSetupPages(&pages);
    }
    bool Load() { return frame->LoadFrame(&app); }
    bool WaitSetUp(int ms = 5000) {
        return testsupport::PumpUntil([&] { return !frame->IsSetUpPending(); }, ms);
    }

    CTestApp app;
    CRecordingSetupPages pages;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace apptest
