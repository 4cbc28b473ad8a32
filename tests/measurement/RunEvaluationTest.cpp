// The end of a run: the pass/fail light and the program started after a trigger run, for real.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "measurement/RunEvaluation.h"
#include "tests/support/TestSupport.h"

namespace {

// Host fake that keeps each light state and message CRunEvaluation sends in vectors, and answers
// its queries from plain fields each test sets beforehand.
struct FakeEvaluationHost : IRunEvaluationHost {
    IoNioInputs inputs;
    std::string program;
    std::vector<int> lights;
    std::vector<std::string> messages;
    int LanguageOffset() const override { return 1000; }
    IoNioInputs CurrentIoNioInputs() const override { return inputs; }
    void SetLightState(int state) override { lights.push_back(state); }
    std::string StopAddOnProgram() const override { return program; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

// Writes text to a file under the test home, then sets its permission bits, so a test can give it
// execute bits (0755) or withhold them (0644).
std::filesystem::path WriteScript(const std::string& name, const std::string& text, mode_t mode) {
    const std::filesystem::path path = testsupport::TestHome() / name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
}

}  // namespace

// Each case follows one order: an evaluation before RunStarted sets no light, the first one after
// it sets the expected lights and results, and a repeat sets no further light.
TEST(RunEvaluation, LightFromBothResults) {
    struct Case {
        const char* name;
        int index1, index2;
        IoNioLimitTexts limits;
        std::vector<int> lights;
        unsigned char result1, result2;
    };
    for (const Case& c : {
             // Traced with adMax 5.0 at index 0 and 20.0 at index 1: with "25" in the third limit
             // slot, the 20.0 gives result2 0 and the NIO light; with every limit empty nothing is
             // judged and both results keep the 7 written before.
             Case{"both pass", 0, 1, {"0", "10", "", "30"}, {CRunEvaluation::LIGHT_IO}, 1, 1},
             Case{"second fails", 0, 1, {"0", "10", "25", ""}, {CRunEvaluation::LIGHT_NIO}, 1, 0},
             Case{"limits but no measurand", -1, -1, {"0", "", "", ""}, {CRunEvaluation::LIGHT_IO}, 1, 1},
             Case{"no limit: no evaluation", 0, 1, {"", "", "", ""}, {}, 7, 7},
         }) {
        FakeEvaluationHost host;
        host.inputs.values.adMax = {5.0, 20.0, 0.0, 0.0};
        host.inputs.nActivePorts = 1;
        host.inputs.nIndex1 = c.index1;
        host.inputs.nIndex2 = c.index2;
        host.inputs.limits = c.limits;
        CRunEvaluation evaluation(host);
        evaluation.m_bIoResult1 = evaluation.m_bIoResult2 = 7;  // to see whether they were written
        evaluation.EvaluateRun(false);
        EXPECT_TRUE(host.lights.empty()) << c.name << ": no run was started";
        // Marks a run as pending; the next EvaluateRun consumes it, which the check of
        // m_bRunEvaluationPending confirms.
        evaluation.RunStarted();
        evaluation.EvaluateRun(false);
        EXPECT_EQ(host.lights, c.lights) << c.name;
        EXPECT_EQ(evaluation.m_bIoResult1, c.result1) << c.name;
        EXPECT_EQ(evaluation.m_bIoResult2, c.result2) << c.name;
        EXPECT_FALSE(evaluation.m_bRunEvaluationPending);
        evaluation.EvaluateRun(false);
        EXPECT_EQ(host.lights.size(), c.lights.size()) << c.name << ": once per run";
    }
}

// Stop source 1 with direction 0 makes the test expect adMaxCopy's 9.0, not adMax's 50.0, as the
// published and judged value, giving the IO light against the limit "10".
TEST(RunEvaluation, RisingStopTriggerJudgesTheMaximumBeforeTheLastMinimum) {
    FakeEvaluationHost host;
    host.inputs.values.adMax = {50.0, 0.0, 0.0, 0.0};
    host.inputs.values.adMaxCopy = {9.0, 0.0, 0.0, 0.0};
    host.inputs.nActivePorts = 1;
    host.inputs.iTrggrStopSource = 1;
    host.inputs.iTrggrStopDirection = 0;
    host.inputs.nIndex1 = 0;
    host.inputs.limits = {"", "10", "", ""};
    CRunEvaluation evaluation(host);
    evaluation.RunStarted();
    evaluation.EvaluateRun(true);
    EXPECT_EQ(host.lights, std::vector<int>{CRunEvaluation::LIGHT_IO});
    EXPECT_EQ(evaluation.m_published.dValue1, 9.0);
    EXPECT_EQ(evaluation.m_published.nIndex1, 0);
}

// The script appends one "ran" line to a marker file per start, so counting lines shows how often
// the program was launched.
TEST(RunEvaluation, StopProgramRunsAfterTriggerRunsOnly) {
    // The script single-quotes this path, so its blank, semicolon and question mark reach the
    // shell redirect literally.
    const std::filesystem::path marker = testsupport::TestHome() / "it ran; twice?";
    // The name has a blank and a semicolon: it is a program name, nothing in it is interpreted.
    const std::filesystem::path script =
        WriteScript("after run; echo.sh", "#!/bin/sh\necho ran >> '" + marker.string() + "'\n", 0755);
    FakeEvaluationHost host;
    host.program = script.string();
    CRunEvaluation evaluation(host);

    evaluation.RunStarted();
    evaluation.EvaluateRun(false);  // a run started by hand: no program
    evaluation.RunStarted();
    evaluation.EvaluateRun(true);  // no limit set, still started
    // The program's effect is awaited rather than checked at once, with 60000 as PumpUntil's
    // limit.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return std::filesystem::exists(marker); }, 60000));
    EXPECT_TRUE(host.messages.empty());
    // No limits are set, so the program starts without any light being set.
    EXPECT_TRUE(host.lights.empty());

    // The first run has written its line once; a second trigger run adds one more.
    evaluation.RunStarted();
    evaluation.EvaluateRun(true);
    // Counts only whole lines equal to "ran": the comparison adds 1 per match, so other text in
    // the file is not counted.
    auto lines = [&] {
        std::ifstream in(marker);
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line == "ran";
        return n;
    };
    // Exactly two lines means the earlier trigger run launched the program once and this one once
    // more.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return lines() == 2; }, 60000));
    EXPECT_TRUE(host.messages.empty());
}

// A file without execute bits and a directory get the "not an executable file" text; a missing
// path gets the "not found" text.
TEST(RunEvaluation, ProgramThatCannotRunIsReportedOnce) {
    const std::filesystem::path plain = WriteScript("not-executable.sh", "#!/bin/sh\ntouch x\n", 0644);
    const std::filesystem::path folder = testsupport::TestHome() / "a-folder";
    std::filesystem::create_directory(folder);
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c : {
             Case{plain.string(),
                  "The program to run after the measurement is not an executable file and was not "
                  "started: '" +
                      plain.string() + "'"},
             Case{folder.string(),
                  "The program to run after the measurement is not an executable file and was not "
                  "started: '" +
                      folder.string() + "'"},
             Case{(folder / "gone").string(), "The program to run after the measurement was not found: '" +
                                                  (folder / "gone").string() + "'"},
         }) {
        FakeEvaluationHost host;
        host.program = c.path;
        CRunEvaluation evaluation(host);
        // Three runs on one CRunEvaluation yield a single message, so a program that cannot start
        // is reported only the first time for that object.
        for (int run = 0; run < 3; ++run) {  // an auto-repeat series
            evaluation.RunStarted();
            evaluation.EvaluateRun(true);
        }
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message}) << c.path;
    }

    // The stored "n.a." of a program never chosen, and an empty path, start nothing and say nothing.
    for (const char* none : {"n.a.", ""}) {
        FakeEvaluationHost host;
        host.program = none;
        CRunEvaluation evaluation(host);
        evaluation.RunStarted();
        evaluation.EvaluateRun(true);
        EXPECT_TRUE(host.messages.empty()) << none;
    }
}
