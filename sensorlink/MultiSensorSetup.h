#pragma once
// The pieces of a multi-sensor interface's set-up that stand apart from the link's state: the frame
// that prepares a slave, the interface's acknowledgement as it appears in a stream, the order of the
// sensors on the display channels, and the message when not every slave could be prepared.

#include <array>
#include <cstdint>
#include <span>
#include <string>

class CTalvik_Send;

constexpr int kMultiSensorPorts = 4;

// The slave set-up ('Z' with 0x04, 'A'), stuffed, to the protocol object's address: the slave then
// streams channel A once the master starts.
std::string BuildSlaveSetupFrame(const CTalvik_Send& protocol);

// The interface's acknowledgement: 0x02, 0x06, 0xFF, 0x01, 0x00 and the acknowledgement check bytes
// of the protocol object.
std::array<std::uint8_t, 7> InterfaceAckFrame(const CTalvik_Send& protocol);

// One port-table entry as the ordering of the sensors sees it.
struct SensorIndexCandidate {
    bool bActive = false;    // entry state 8
    bool bColoured = false;  // its row in the port list is in an interface group's colour
    std::uint8_t bySensorIndex = 0;
    // The port slot that holds the entry's port; -1: its position among the active entries.
    int nSlot = -1;
};

// Display channel of each port slot and its inverse.
struct SensorChannelMap {
    std::array<int, kMultiSensorPorts> anSensorChannel{0, 1, 2, 3};
    std::array<int, kMultiSensorPorts> anChannelSensor{0, 1, 2, 3};
};

enum class SensorIndexMapResult {
    OK,
    BAD_INDEX,  // a sensor reports an index outside 1 to 4
    TOO_FEW,    // fewer coloured active entries than active ports
};

// Orders the active ports' sensors by the index each reports: the smallest goes to channel 0. A port
// slot is the entry's own, or else its position among the active entries. Unless the result is OK,
// map is the identity.
SensorIndexMapResult BuildSensorIndexMap(std::span<const SensorIndexCandidate> entries, int activePorts,
                                         SensorChannelMap& map);

// The message box text when not every slave acknowledged the set-up, in the language of the offset.
std::string NotAllSensorsReadyText(int activePorts, int languageOffset);
