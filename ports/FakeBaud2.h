// One entry of the special-baud table: a per-port substitution of requested baud rates (for
// adapters whose clock makes a requested rate produce another one). The process-wide table starts
// empty; looking a port up creates its default entry, which passes every rate unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

class CFakeBaud2 {
public:
    struct Pair {
        std::int32_t actual = 0;
        std::int32_t requested = 0;
    };

    // The rate to give the device for a requested rate.
    DWORD Substitute(DWORD rate) const;
    // The entry as saved after the port name; empty for a default entry.
    std::string Format() const;

    bool m_bBypass = true;
    double m_dFactor = 1.0;
    std::array<Pair, 4> m_aPairs{};  // the first pair with actual rate 0 ends the list
};

// The entry of a port, created with the defaults when missing (a copy).
CFakeBaud2 FindSpecialBaud(const std::string& portName);
// Replaces the entry of a port.
void SetSpecialBaud(const std::string& portName, const CFakeBaud2& entry);
// The rate to give the device for the requested rate on that port.
DWORD SubstituteBaudrate(const std::string& portName, DWORD rate);
// Writes the non-default entries to the profile section "SpecialBaudrates", or deletes the section
// when there is none.
void SaveSpecialBaudrates();
