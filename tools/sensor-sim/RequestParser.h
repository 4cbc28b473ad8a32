// Cuts the program's requests out of the bytes a simulated sensor receives, the way the sensor's
// firmware would: a lone 0x02 starts a frame, a doubled 0x02 inside a frame is one data byte, and a
// run of 0x02 bytes where a frame would start is the stop sequence of a measuring stream.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sensor-sim/SimWire.h"

namespace sensorsim {

class CRequestParser {
public:
    enum class Kind {
        Frame,         // a complete frame; `frame` holds it unstuffed, `checkOk` tells its check
        StopSequence,  // the second 0x02 of a run at a frame start (reported once per run)
        BrokenFrame,   // a frame cut short by a new start byte; `frame` holds what had arrived
        StrayByte,     // a byte outside any frame
    };
    struct Item {
        Kind kind = Kind::Frame;
        Bytes frame;
        bool checkOk = false;
    };

    // Feeds one received byte; appends what it completes.
    void Feed(std::uint8_t byte, std::vector<Item>& out);
    void Reset();

private:
    enum class State { Idle, AfterStart, InFrame, StxRun };
    void Begin();
    void Append(std::uint8_t byte, std::vector<Item>& out);

    State m_state = State::Idle;
    Bytes m_frame;
    bool m_pendingStx = false;  // inside a frame: a 0x02 waits for its twin
    int m_stxRun = 0;
};

}  // namespace sensorsim
