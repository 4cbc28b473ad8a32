#pragma once
// One row of a port table: a port found by the enumeration, its enabling, the sensor found on it
// and the long-status answers of the sensors on its bus.

#include <array>
#include <cstdint>
#include <string>

#include "sensorlink/SensorRecord.h"

// Entry states.
constexpr int PORT_STATE_RESET = -1;
constexpr int PORT_STATE_CPR_UNCHECKED = 0;
constexpr int PORT_STATE_NOT_AVAILABLE = 4;
constexpr int PORT_STATE_AVAILABLE = 5;
constexpr int PORT_STATE_NO_ANSWER = 6;
constexpr int PORT_STATE_NOT_SUPPORTED = 7;
constexpr int PORT_STATE_ACTIVE = 8;
constexpr int PORT_STATE_DISABLED = 10;
constexpr int PORT_STATE_TO_CHECK = 11;
constexpr int PORT_STATE_PREVIOUS_LIST = 12;
// Something on the port sends without pause instead of answering the search's request: no sensor
// is read from it, and it is passed over.
constexpr int PORT_STATE_FLOODING = 13;

struct PORTENTRY {
    // The longest long-status answer kept per address slot.
    static constexpr std::size_t STATUS_ANSWER_MAX = 64;

    std::string strName;  // "COMn", three blanks, the description; empty ends the table
    int nEnabled = 0;
    std::string strSavedName;
    int nSavedEnabled = -1;
    SENSORRECORD sSensor;
    int nState = PORT_STATE_RESET;
    int nBaudrate = -1;
    std::uint8_t byAddress = 0;
    // Answers of the sensors with address byte 0 and 1, kept whole: they contain 0x00 bytes.
    std::array<std::uint8_t, 2> abyAnswerValid{};
    std::array<std::string, 2> aszStatusAnswer;
    int nPrevState = PORT_STATE_RESET;

    bool operator==(const PORTENTRY&) const = default;
};

// The serial number the port list shows for the sensor found on an entry, whoever writes the row:
// the sensor's own number ("n.a." without one). On a row of a multi-sensor interface, whose sensors
// all carry the interface's number, the sensor's position on it follows in brackets; a sensor on a
// port of its own shows its number alone, whatever position it reports.
inline std::string PortEntrySerialText(const PORTENTRY& entry, bool interfaceRow) {
    const StatorHeaderContent& header = entry.sSensor.sStatorHeader;
    std::string text = header.nSerialNumber != 0 ? std::to_string(header.nSerialNumber) : "n.a.";
    if (interfaceRow) text += " (" + std::to_string(header.bySensorIndex) + ")";
    return text;
}
