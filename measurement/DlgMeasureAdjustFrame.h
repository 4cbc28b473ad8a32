#pragma once
// What the measurement settings pane needs of the frame, the displays, the link and the measuring
// pane. The program answers it from the main frame; tests answer it from a link to the simulated
// sensor.

#include <array>
#include <cstdint>
#include <string>

#include "measurement/MeasureAdjustRecord.h"
#include "platform/gdi/Rect.h"

class ISensorLink;
class ISoftwareScalingDialog;
struct SoftwareScalingEdit;
struct ChannelDisplayRecord;

// The measuring pane, as far as the settings concern its run and its texts. Null until that pane
// exists.
class IMeasureAdjustRun {
public:
    virtual ~IMeasureAdjustRun() = default;
    // The Stop button: a shown settings pane stops a running measurement.
    virtual void StopMeasure() = 0;
    // The pane's texts show the rate: they are built again when it is next shown.
    virtual void SetLanguagePending() = 0;
    // The set-up of a multi-sensor interface is sent again before the next run.
    virtual void ClearMultiSensorReady() = 0;
    // The maximum-duration choices after a change of rate or channels.
    virtual void FillDurationOptions() = 0;
    // One reading shortly after a new scaling, so that it shows.
    virtual void TakeReadingSoon() = 0;
    // The start source chosen: the system time allows no automatic repetition of trigger runs.
    virtual void OnStartSourceChanged(int source) = 0;
    // A supported sensor is shown as connected: from the reading of its description until it is
    // let go (gone, unsupported, or fallen silent with its port still open).
    virtual bool IsSensorActivated() const = 0;
};

class IMeasureAdjustFrame : public IMeasureAdjustEnvironment {
public:
    virtual int GetLanguageOffset() const = 0;
    // The frame's set-up has not finished yet.
    virtual bool IsStartUpPending() const = 0;
    // The language changed while the pane was hidden: true once, and the frame forgets it.
    virtual bool TakeTextsPending() { return false; }
    virtual ISensorLink& Link() = 0;
    // The measuring pane's flag: a sensor is activated.
    virtual bool IsSensorConnected() const = 0;
    virtual int ConnectedSensorCount() const = 0;
    // The baud rate of the active port (one sensor) or of the interface (several).
    virtual int ActiveBaudrate() const = 0;

    // The channel's display settings; with several sensors row r shows record RecordOfRow(r).
    virtual ChannelDisplayRecord& ChannelDisplay(int record) = 0;
    virtual int RecordOfRow(int row) const { return row; }
    virtual void UpdateDisplays(int event) = 0;
    virtual void ResetTare(int channel) = 0;
    // The view entry of a channel's display bar (1 shown, 2 hidden).
    virtual std::uint8_t GetDisplayBarEntry(int channel) const = 0;
    virtual void SetDisplayBarEntry(int channel, std::uint8_t entry) = 0;
    virtual void SetLightBarShown(bool shown) = 0;

    // Kept by the frame: the rate index 0 to 19 and the reduction factor 1 to 9999.
    virtual int GetMeasureRateIndex() const = 0;
    virtual void SetMeasureRateIndex(int index) = 0;
    virtual int GetReductionFactor() const = 0;
    virtual void SetReductionFactor(int factor) = 0;
    // Copies the display settings of the sensor into its software configuration before a write.
    virtual void PrepareSoftwareConfigBlock(int sensor) = 0;
    // The frame writes the software configuration blocks a second after the last reduction change.
    virtual void ArmSoftwareConfigWrite() = 0;
    virtual void BeginWaitCursorOnce() = 0;
    virtual void EndWaitCursorOnce() = 0;

    // What the trigger test and the run read: the thresholds, the planned run length, the channels.
    virtual void SetThresholds(double start, double stop) = 0;
    virtual void SetPlannedRunSeconds(std::int64_t seconds) = 0;
    // streamMode with one sensor: 1 channel A, 2 channel B, 3 both; flags per channel.
    virtual void SetActiveChannels(int count, int streamMode, const std::array<bool, 4>& flags) = 0;

    // The software scaling dialog of a channel, run modally for the edit (IDOK or IDCANCEL); `open`
    // points to it while it is open.
    virtual int RunScalingDialog(SoftwareScalingEdit& edit, ISoftwareScalingDialog*& open) = 0;

    virtual IMeasureAdjustRun* MeasuringPane() = 0;
    virtual bool IsMeasuringPaneCurrent() const = 0;
    // The views arranged again for a pane (3: the measuring pane).
    virtual void UpdateViewsForMode(int mode) = 0;
    // The least size of the view the pane shows whole in (nothing while it is hidden): a smaller
    // view scrolls.
    virtual void SetViewNeed(CSize /*need*/) {}

    // The one measurement settings record of the program: the pane shows and edits it, the run
    // reads it.
    virtual CMeasureAdjustRecord& SettingsRecord() = 0;
    // The pane has handled a choice or an entry, or laid itself out for other sensors: the record
    // may have changed and is kept in the stored settings when it did.
    virtual void OnSettingsRecordTouched() {}
};
