#pragma once
// The end of a run on the measuring pane's side: the IO/NIO judgement that sets the pass/fail
// light, and after a trigger run the stop add-on program. The program is started as a program
// (no shell, no arguments, detached) and only when it is an executable file; a failure is shown
// once, not again at every following run of an auto-repeat series while the path stays the same.

#include <string>

#include "measurement/IoNioValidation.h"

// What the judgement takes from the frame and the measurement settings when the run ends.
struct IoNioInputs {
    ChannelValueArrays values;
    int nActivePorts = 0;
    int iTrggrStopSource = 0;
    int iTrggrStopDirection = 0;
    // The selected measurands (-1: none) and the four limit texts.
    int nIndex1 = -1;
    int nIndex2 = -1;
    IoNioLimitTexts limits;
};

class IRunEvaluationHost {
public:
    virtual ~IRunEvaluationHost() = default;
    virtual int LanguageOffset() const = 0;
    virtual IoNioInputs CurrentIoNioInputs() const = 0;
    // -1 neutral, 0 IO, 2 NIO.
    virtual void SetLightState(int state) = 0;
    // The stored stop add-on program ("n.a." or empty: none).
    virtual std::string StopAddOnProgram() const = 0;
    // An OK message box.
    virtual void ShowMessage(const std::string& text) = 0;
};

class CRunEvaluation {
public:
    static constexpr int LIGHT_NEUTRAL = -1;
    static constexpr int LIGHT_IO = 0;
    static constexpr int LIGHT_NIO = 2;
    // Messages for a stop add-on program that could not be started, followed by its path.
    static constexpr int STR_PROGRAM_MISSING = 5902;
    static constexpr int STR_PROGRAM_NOT_EXECUTABLE = 5903;
    static constexpr int STR_PROGRAM_FAILED = 5904;

    explicit CRunEvaluation(IRunEvaluationHost& host) : m_host(host) {}

    // A run was started: its end is evaluated once.
    void RunStarted() { m_bRunEvaluationPending = true; }

    // The judgement of the inputs (the limits set, the maxima taken as the trigger leaves them).
    IoNioResult EvaluateIoNio(const IoNioInputs& inputs);

    // The end-of-run step; trggrWasActive tells whether the run was a trigger run. A run without
    // values is not judged: the light stays neutral.
    void EvaluateRun(bool trggrWasActive, bool runHasValues = true);

    bool m_bRunEvaluationPending = false;
    unsigned char m_bIoResult1 = 1;
    unsigned char m_bIoResult2 = 1;
    // What the last judgement tested, for the results file.
    IoNioPublished m_published;

private:
    void StartStopAddOnProgram();

    IRunEvaluationHost& m_host;
    std::string m_strLastFailedProgram;
};
