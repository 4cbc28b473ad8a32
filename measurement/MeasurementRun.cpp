/*
 * Holds one run's state, values, shared record and curve assignment, and forwards each measured
 * vector to the plot that fills the record. AssignCurves has to come before points are added,
 * since AddMeasuredPoint passes the recorded flags and curve map it stores.
 */
#include "measurement/MeasurementRun.h"

#include <algorithm>

#include "displays/RunPlot.h"

CMeasurementRun::CMeasurementRun() : m_pRecord(std::make_shared<CDataManager>()) {
    m_sValues.ResetShownAndHolds();
}

void CMeasurementRun::AssignCurves(const std::array<bool, 4>& recorded, const std::array<int, 5>& axisSource,
                                   bool severalSensors) {
    m_curves = AssignChannelCurves(recorded, axisSource);
    // Kept as 0/1 bytes, passed to the plot as a plain array.
    for (std::size_t c = 0; c < recorded.size(); ++c) m_abRecorded[c] = recorded[c] ? 1 : 0;
    m_bSeveralSensors = severalSensors;
}

void CMeasurementRun::AddMeasuredPoint(const std::array<double, 4>& values, double* t) {
    // Without a plot, added points and drops are ignored.
    if (m_pPlot)
        m_pPlot->AddMeasuredPoint(values.data(), m_bSeveralSensors, m_abRecorded.data(),
                                  m_curves.curveOfChannel, t);
}

void CMeasurementRun::DropLastVector() {
    if (m_pPlot) m_pPlot->DropLastVector();
}

std::array<std::span<const TDataPoint>, 4> CMeasurementRun::RecordedCurves() const {
    std::array<std::span<const TDataPoint>, 4> curves;
    // A curve without data stays an empty span, and a negative count is taken as zero.
    for (int c = 0; c < 4; ++c)
        if (const TDataPoint* points = m_pRecord->Data(c))
            curves[static_cast<std::size_t>(c)] = std::span<const TDataPoint>(
                points, static_cast<std::size_t>(std::max(0, m_pRecord->getCount(c))));
    return curves;
}
