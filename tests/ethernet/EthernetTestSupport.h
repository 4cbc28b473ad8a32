// Shared by the Ethernet interface module tests: a simulated module on the loopback with the
// program's times shortened to match, and a user interface that records what a module operation
// reports and answers its message boxes from a script.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ethernet/ModuleJob.h"
#include "ethernet/ModuleTimings.h"
#include "ethernet/ModuleUi.h"
#include "platform/CancelEvent.h"
#include "platform/DialogService.h"
#include "platform/MessageLoop.h"
#include "tests/ethernet/ModuleTestTimings.h"
#include "tools/module-sim/ModuleSim.h"

namespace ethernettest {

// Runs on the test's thread: every call is recorded, boxes are answered from the script (when it
// is empty: the default button, but Cancel where there is one, so that no question loops for ever).
class RecordingUi : public IModuleUi {
public:
    int MessageBox(const std::string& text, UINT type) override {
        std::lock_guard lock(mutex);
        boxes.push_back(text);
        if (answers.empty())
            return (type & MB_TYPEMASK) == MB_OKCANCEL ? IDCANCEL : plat::DefaultAnswer(type);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Progress(int row, int percent) override {
        std::size_t count = 0;
        {
            std::lock_guard lock(mutex);
            progress.emplace_back(row, percent);
            count = progress.size();
        }
        if (onProgress) onProgress(count);
    }
    void Status(const std::string& text) override {
        std::lock_guard lock(mutex);
        statuses.push_back(text);
    }
    void AddTarget(const std::string& address) override {
        std::lock_guard lock(mutex);
        targets.push_back(address);
    }
    void Diagnostic(const std::string& line) override {
        std::lock_guard lock(mutex);
        diagnostics.push_back(line);
    }

    std::mutex mutex;
    std::vector<std::string> boxes;
    std::deque<int> answers;
    std::vector<std::pair<int, int>> progress;
    std::vector<std::string> statuses;
    std::vector<std::string> targets;
    std::vector<std::string> diagnostics;
    // Called on the operation's thread after the count-th progress report.
    std::function<void(std::size_t count)> onProgress;
};

// A test with one simulated module (no sensor behind it unless asked) and the program's module
// times shortened.
class ModuleTest : public testing::Test {
protected:
    void TearDown() override {
        if (module) module->Stop();
        EthernetModuleTimings() = ModuleTimings{};
    }
    void StartModule(modulesim::ModuleOptions options = {}) {
        options.setupPort = 0;
        options.dataPort = 0;
        if (options.rebootMs == modulesim::ModuleOptions{}.rebootMs) options.rebootMs = 150;
        options.sensor = options.sensor && withSensor;
        module = std::make_unique<modulesim::CModuleSim>(options);
        std::string error;
        ASSERT_TRUE(module->Start(&error)) << error;
        EthernetModuleTimings() = FastTimings(static_cast<std::uint16_t>(module->SetupPort()));
    }
    std::string LastTranscript() {
        const auto all = module->SetupTranscripts();
        return all.empty() ? std::string() : all.back();
    }

    bool withSensor = false;
    std::unique_ptr<modulesim::CModuleSim> module;
    RecordingUi ui;
    plat::CCancelEvent cancel;
    ModuleJob job{ui, cancel};
};

}  // namespace ethernettest
