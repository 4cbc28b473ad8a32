/*
 * Implements IDisplayFrame by answering from public fields and storing each setter's argument in
 * them, so a test changes language, ports or sensors by assignment and reads back what was
 * written.
 */
#pragma once
// A frame for the displays' tests: it owns the channel records and four sensor records and keeps
// what the record set-up hands out.

#include <array>
#include <map>

#include "displays/ChannelDisplayRecords.h"
#include "displays/DisplayFrame.h"

class CFakeDisplayFrame : public IDisplayFrame {
public:
    int GetLanguageOffset() const override { return nLanguage; }
    ChannelDisplayRecord& ChannelDisplay(int record) override { return records.Record(record); }
    int GetCountActivePorts() const override { return nActivePorts; }
    bool IsReactivatingSensors() const override { return bReactivating; }
    const SENSORRECORD& SensorRecord(int sensor) const override {
        return sensors[static_cast<std::size_t>(sensor)];
    }
    void SetSoftwareConfig(int sensor, const StatorSoftwareConfigContent& config) override {
        sensors[static_cast<std::size_t>(sensor)].sStatorSoftwareConfig = config;
    }
    // Keyed by position, so a later write to the same position replaces the earlier bytes.
    void SetDisplayEntry(int position, const std::array<std::uint8_t, 4>& bytes) override {
        displayEntries[position] = bytes;
    }
    void SetDigitalViewFlag(int position, std::uint8_t displaySwitch) override {
        digitalViews[position] = displaySwitch;
    }

    int nLanguage = 0;
    int nActivePorts = 1;
    bool bReactivating = false;
    CChannelDisplayRecords records;
    // Value-initialised; indices 0 to 3 are the only valid sensors.
    std::array<SENSORRECORD, 4> sensors{};
    std::map<int, std::array<std::uint8_t, 4>> displayEntries;
    std::map<int, std::uint8_t> digitalViews;
};
