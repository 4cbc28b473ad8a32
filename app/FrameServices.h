#pragma once
// What the frame asks of the windows of the layers above it (measurement, set-up pages, the
// navigation tree). Each registers its implementation with the frame once it exists; until then the
// frame leaves out what it would ask of it. All calls run on the UI thread.

#include <cstdint>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "common/StructCheckSum.h"
#include "platform/WinTypes.h"

// Recording and export of measured values, and the measuring pane's run.
class IFrameRecording {
public:
    virtual ~IFrameRecording() = default;
    // The documentation's automatic value storage is switched on, or a manual export is under way.
    virtual bool IsValueStorageActive() const = 0;
    // One export step on the ticker's count event.
    virtual void OnConvertFileCount() = 0;
    // The diagram's automatic storage mode: 0 none, 1 indexed names, 2 one file name.
    virtual int DiagramAutoStorageMode() const = 0;
    // The end of the automatic storage of a run.
    virtual void OnAutoStorageDone(int code) = 0;
    // The run is stopped because its sensor was removed.
    virtual void StopMeasurement() = 0;
    // A port was removed from the system (noticed before the removal is dealt with, which with an
    // interface's ports waits for the others): it ends a run that is on, or tells why one that has
    // just ended broke off.
    virtual void NotePortRemoved() = 0;
};

// The measurement settings pane: its software-scaling dialog closes when a sensor is removed.
class IFrameSettingsPane {
public:
    virtual ~IFrameSettingsPane() = default;
    virtual void CancelSoftwareConfigDialog() = 0;
};

// The documentation pane: it may refuse to be left while its target settings are incomplete (it
// says why itself).
class IFrameDocumentationPane {
public:
    virtual ~IFrameDocumentationPane() = default;
    virtual bool CheckTargetSettings() = 0;
};

// The documentation's texts and the diagram size it asks for, as the printed page and the diagram's
// capture take them.
class IFrameDocumentation {
public:
    virtual ~IFrameDocumentation() = default;
    virtual std::string GetHeadline() const = 0;
    virtual std::string GetComment() const = 0;
    virtual std::string GetAddress() const = 0;
    // 0 "max", 1 "normal", 2 "min", 3 "window" (the bar as it is).
    virtual int GetDiagramSize() const = 0;
};

// The measuring pane's run and the recording, as the frame's close command needs them.
class IFrameRunControl {
public:
    virtual ~IFrameRunControl() = default;
    // A triggered run is armed and waits for its start event.
    virtual bool IsTriggerArmedWaiting() const = 0;
    // The measuring pane's run is on (values flow).
    virtual bool IsMeasureRunning() const = 0;
    // The program-wide stop, as the Stop button; the run ends later, when the stream watchdog fires.
    virtual void StopMeasure() = 0;
    // At the close: stops the export ticker and waits for it, then frees the recorded values.
    virtual void AbortExportTicker() = 0;
    virtual void FreeRecord() = 0;
};

// The sensor connection pane and the start-up search dialog.
class IFrameSetupPages {
public:
    virtual ~IFrameSetupPages() = default;
    // The state of the check box "only the ports that were available before" (2: undecided).
    virtual void SetOnlyPreviousPortsState(int state) = 0;
    // The connection pane's update: searches the ports anew.
    virtual void UpdatePorts() = 0;
    // The start-up dialog mirrors its progress into the connection pane's port list.
    virtual void EnableListProgress(bool on) = 0;
    // Creates and shows the start-up search dialog (which starts the search once shown).
    virtual void ShowStartUpDialog() = 0;
    // The connection pane lays out its port list for the view's client area.
    virtual void RelayoutPortList() = 0;
};

// The navigation tree's status prompts.
class IFrameNavigationTree {
public:
    virtual ~IFrameNavigationTree() = default;
    // The prompt id of the item under the mouse, -1 for none.
    virtual int GetHelpStringId() const = 0;
    // The tree knows a prompt for the item of this (German) string number.
    virtual bool HasHelpString(UINT stringId) const = 0;
};

// A pane that keeps a byte-block record in the settings store ("MeasureAdjustStruct",
// "MeasureDgrmStruct", "DocumentationStruct"). The pane holds its record with its defaults; the
// frame takes the stored one into it in its finishing set-up when that passes its check, and asks
// the pane for its part of the save at shut-down.
class IFramePaneSettings {
public:
    virtual ~IFramePaneSettings() = default;
    virtual const CheckedRecordLayout& RecordLayout() const = 0;
    // The pane's record: its defaults until a stored one is taken.
    virtual std::vector<std::uint8_t>& Record() = 0;
    // After the start-up check: Loaded when the stored record was taken; otherwise the record's
    // defaults stand (another program version; or, leaving the values stored beside it standing,
    // nothing stored or a damaged record).
    virtual void OnRecordChecked(RecordLoad result) = 0;
    // Puts the pane's record and texts into the shut-down save.
    virtual void AddToSnapshot(SettingsSnapshot& snapshot) = 0;
};
