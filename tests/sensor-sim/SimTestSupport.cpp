/*
 * Builds and checks frames without the simulator's codec. Frame writes the start byte, command,
 * two address bytes, length and data, then two check bytes. Stuffed doubles each 0x02 after the
 * start. CheckOk rebuilds a frame from its own fields and compares. Counters takes each record's
 * first byte.
 */
#include "tests/sensor-sim/SimTestSupport.h"

namespace sensorsim_test {

Bytes Frame(std::uint8_t command, std::uint8_t address0, std::uint8_t address1, const Bytes& data) {
    Bytes f;
    f.reserve(data.size() + 7);
    for (std::uint8_t b :
         {std::uint8_t{0x02}, command, address0, address1, static_cast<std::uint8_t>(data.size())})
        f.push_back(b);
    for (std::uint8_t b : data) f.push_back(b);
    unsigned s1 = 0, s2 = 0;
    // From byte 1 on, s1 is the byte sum mod 256 and s2 the running sum of s1, folded by 255 so it
    // may reach 255.
    for (std::size_t i = 1; i < f.size(); ++i) {
        s1 = (s1 + f[i]) & 0xFF;
        s2 += s1;
        if (s2 > 255) s2 -= 255;
    }
    f.push_back(static_cast<std::uint8_t>(s1));
    f.push_back(static_cast<std::uint8_t>(s2));
    return f;
}

Bytes Stuffed(const Bytes& frame) {
    Bytes out;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        out.push_back(frame[i]);
        if (i > 0 && frame[i] == 0x02) out.push_back(0x02);
    }
    return out;
}

bool CheckOk(const Bytes& frame) {
    if (frame.size() < 7) return false;
    // The rebuild takes its length from data.size(), so a wrong length byte fails the comparison.
    const Bytes data(frame.begin() + 5, frame.end() - 2);
    return Frame(frame[1], frame[2], frame[3], data) == frame;
}

std::vector<int> Counters(const Bytes& bytes, std::size_t width) {
    std::vector<int> counters;
    for (std::size_t i = 0; i + width <= bytes.size(); i += width) counters.push_back(bytes[i]);
    return counters;
}

}  // namespace sensorsim_test
