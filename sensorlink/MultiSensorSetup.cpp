/*
 * Builds the fixed frames of a multi-sensor set-up from the protocol object's address and
 * acknowledgement check bytes. It also assigns the sensors to display channels by the index each
 * reports, and fills the number word for the active port count into the localized "not all sensors
 * ready" message.
 */
#include "sensorlink/MultiSensorSetup.h"

#include <algorithm>
#include <vector>

#include "platform/StringTable.h"
#include "sensorlink/Talvik_Send.h"

namespace {

constexpr UINT kNotAllSensorsReadyText = 5378;
constexpr UINT kNumberWordBase = 5400;  // + number of sensors: 5402 "two" .. 5404 "four"

}  // namespace

std::string BuildSlaveSetupFrame(const CTalvik_Send& protocol) {
    // The data length 2 covers the two data bytes 0x04 and 'A'.
    std::string frame{static_cast<char>(CTalvik_Send::STX),
                      static_cast<char>(CTalvik_Send::CMD_STREAM),
                      static_cast<char>(protocol.GetAddress0()),
                      static_cast<char>(protocol.GetAddress1()),
                      2,
                      0x04,
                      'A'};
    // The check is appended before stuffing, so any 0x02 among the check bytes is doubled as well.
    AppendFrameCheck(frame);
    StuffFrameString(frame);
    return frame;
}

std::array<std::uint8_t, 7> InterfaceAckFrame(const CTalvik_Send& protocol) {
    return {CTalvik_Send::STX,       CTalvik_Send::CMD_ACK,  0xFF, 0x01, 0x00,
            protocol.GetAckCheck0(), protocol.GetAckCheck1()};
}

SensorIndexMapResult BuildSensorIndexMap(std::span<const SensorIndexCandidate> entries, int activePorts,
                                         SensorChannelMap& map) {
    // Reset to the identity first and filled from built only at the end, so every early return
    // leaves the identity.
    map = SensorChannelMap{};
    SensorChannelMap built;
    std::vector<bool> taken(entries.size(), false);
    const int passes = std::clamp(activePorts, 0, kMultiSensorPorts);
    // Each pass gives the next channel to the untaken coloured active entry with the smallest
    // index; on equal indexes the earlier entry wins. Example: active entries A (index 3) and C
    // (index 1) at slots 0 and 1 with two ports put C's slot on channel 0 and A's slot on channel
    // 1.
    for (int channel = 0; channel < passes; ++channel) {
        int best = -1;
        int bestSlot = -1;
        int slot = -1;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const SensorIndexCandidate& e = entries[i];
            if (!e.bActive) continue;
            // slot counts every active entry, including taken and uncoloured ones, so positions do
            // not shift between passes.
            ++slot;
            if (taken[i] || !e.bColoured) continue;
            // Any remaining candidate with a bad index fails the whole map, even one that would
            // not have been chosen.
            if (e.bySensorIndex == 0 || e.bySensorIndex > kMultiSensorPorts)
                return SensorIndexMapResult::BAD_INDEX;
            if (best < 0 || e.bySensorIndex < entries[static_cast<std::size_t>(best)].bySensorIndex) {
                best = static_cast<int>(i);
                bestSlot = e.nSlot >= 0 ? e.nSlot : slot;
            }
        }
        // A slot beyond the interface's ports, or nobody left to place: the order cannot be trusted.
        if (best < 0 || bestSlot >= kMultiSensorPorts) return SensorIndexMapResult::TOO_FEW;
        taken[static_cast<std::size_t>(best)] = true;
        built.anSensorChannel[static_cast<std::size_t>(bestSlot)] = channel;
        built.anChannelSensor[static_cast<std::size_t>(channel)] = bestSlot;
    }
    map = built;
    return SensorIndexMapResult::OK;
}

std::string NotAllSensorsReadyText(int activePorts, int languageOffset) {
    std::string text = plat::LoadStringOrEmpty(kNotAllSensorsReadyText + static_cast<UINT>(languageOffset));
    // The language offset is added to both string numbers, so each language's number words sit at
    // the same distance from its message.
    const std::string word =
        plat::LoadStringOrEmpty(kNumberWordBase + static_cast<UINT>(activePorts + languageOffset));
    // Only the first "%s" is replaced; a text without one is returned unchanged.
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, word);
    return text;
}
