#pragma once
// The data of a measuring run in one place: its state (running, trigger armed, the lamps and run
// buttons the measuring pane shows), the channels' values, tares and holds (which the value
// distribution works on, and the pass/fail evaluation reads), the run's record (the points of each
// curve, which the live chart draws from and the measured-values file is written from) and which
// channel feeds which curve and which column of the file. The decision is made once as a run
// starts; the recorder hands each vector of the run here, and the plot (the live chart's diagram
// form) turns it into the record's points.
//
// The record is shared with the chart window, which draws from its arrays: a chart that outlives
// the run never draws from freed memory. UI thread only.

#include <array>
#include <memory>
#include <span>

#include "chart/ChartTypes.h"
#include "displays/ChannelValueArrays.h"
#include "displays/DataManager.h"
#include "measurement/ChannelCurves.h"
#include "measurement/MeasureRunRecord.h"

class IRunPlot;

class CMeasurementRun {
public:
    CMeasurementRun();

    // The run's state; the measuring pane sets it to its defaults when it is made.
    MsureDgrmRecord& RunState() { return m_sMsureDgrm; }
    const MsureDgrmRecord& RunState() const { return m_sMsureDgrm; }

    // The values, tares and holds of channels A to D: lent to the value distribution, which makes
    // them from the link's readings.
    ChannelValueArrays& Values() { return m_sValues; }
    const ChannelValueArrays& Values() const { return m_sValues; }

    // The run's record, as the outputs read it.
    const CDataManager& Record() const { return *m_pRecord; }
    // The same record for the chart window that shows it (and adds the plot's points to it).
    std::shared_ptr<CDataManager> RecordForChart() const { return m_pRecord; }
    void SetPlot(IRunPlot* plot) { m_pPlot = plot; }

    // A run starts: recorded marks the recorded channels (sensors with several), axisSource per axis
    // X, Y1 to Y4 its source when the axis is on, else 0.
    void AssignCurves(const std::array<bool, 4>& recorded, const std::array<int, 5>& axisSource,
                      bool severalSensors);
    const ChannelCurves& Curves() const { return m_curves; }

    // One vector of the run into the record; t: the point's time, -1 on an X-Y diagram.
    void AddMeasuredPoint(const std::array<double, 4>& values, double* t);
    // The last vector is not trusted: the record ends with the one before it.
    void DropLastVector();

    // The points of curves 0 to 3 as the record holds them now.
    std::array<std::span<const TDataPoint>, 4> RecordedCurves() const;

private:
    MsureDgrmRecord m_sMsureDgrm;
    ChannelValueArrays m_sValues;
    std::shared_ptr<CDataManager> m_pRecord;
    IRunPlot* m_pPlot = nullptr;
    ChannelCurves m_curves;
    std::array<std::uint8_t, 4> m_abRecorded{};
    bool m_bSeveralSensors = false;
};
