/*
 * Judges a finished run against its limits, sets the pass/fail light, and after a trigger run
 * starts the stop add-on program. EvaluateRun acts only once after each RunStarted, reading the
 * host's current inputs; a program that cannot be started is reported once per path until a start
 * succeeds.
 */
#include "measurement/RunEvaluation.h"

#include "platform/ProgramStart.h"
#include "platform/StringTable.h"

IoNioResult CRunEvaluation::EvaluateIoNio(const IoNioInputs& in) {
    const ChannelValueArrays values = CValidation_IO_NIO::PrepareValues(
        in.values, in.nActivePorts, in.iTrggrStopSource, in.iTrggrStopDirection);
    IoNioResult result;
    const CValidation_IO_NIO validation;
    return validation.Execute(
        result, values, in.nIndex1, in.nIndex2, in.limits, 0, m_published,
        [this](const std::string& text) { m_host.ShowMessage(text); }, m_host.LanguageOffset());
}

void CRunEvaluation::EvaluateRun(bool trggrWasActive, bool runHasValues) {
    if (!m_bRunEvaluationPending) {
        return;
    }
    const IoNioInputs inputs = m_host.CurrentIoNioInputs();
    // Judged only with values and at least one limit; otherwise the light is left as it was.
    if (runHasValues && CValidation_IO_NIO::HasAnyLimit(inputs.limits)) {
        const IoNioResult result = EvaluateIoNio(inputs);
        m_bIoResult1 = result.byResult1;
        m_bIoResult2 = result.byResult2;
        // Both results must be 1 for IO: results 1 and 0 give NIO.
        m_host.SetLightState(result.byResult1 == 1 && result.byResult2 == 1 ? LIGHT_IO : LIGHT_NIO);
    }
    if (trggrWasActive) {
        StartStopAddOnProgram();
    }
    // Cleared last, so a second call for the same run does nothing.
    m_bRunEvaluationPending = false;
}

void CRunEvaluation::StartStopAddOnProgram() {
    const std::string path = m_host.StopAddOnProgram();
    // "n.a." is what the settings hold when no program was ever chosen.
    if (path.empty() || path == "n.a.") {
        return;
    }
    int message = 0;
    switch (plat::StartDetachedProgram(path)) {
        case plat::ProgramStartResult::Started:
            m_strLastFailedProgram.clear();
            return;
        case plat::ProgramStartResult::Missing:
            message = STR_PROGRAM_MISSING;
            break;
        case plat::ProgramStartResult::NotExecutable:
            message = STR_PROGRAM_NOT_EXECUTABLE;
            break;
        case plat::ProgramStartResult::Failed:
            message = STR_PROGRAM_FAILED;
            break;
    }
    // The same path failing again stays silent; a success or another path shows the message again.
    if (path == m_strLastFailedProgram) {
        return;
    }
    m_strLastFailedProgram = path;
    // The string id is the base id plus the language offset.
    m_host.ShowMessage(plat::LoadStringOrEmpty(static_cast<UINT>(message + m_host.LanguageOffset())) + " '" +
                       path + "'");
}
