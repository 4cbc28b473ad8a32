// Fuzz target for the link's receive entry: arbitrary bytes, in receptions of arbitrary size, in any
// workflow state and with any answer expected. The link has no port and no windows around it, so
// the handlers run their whole logic on what they are fed.
//
// Input: byte 0 picks the workflow state, byte 1 the answer expected (long status, single reading or
// one of the eight blocks), byte 2 the reception size (1 to 64); the rest is what the port delivers.
// Besides not crashing or hanging, the received text never grows beyond its bound.
#include <array>
#include <cstddef>
#include <cstdint>

#include "sensorlink/ComPort.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/support/FuzzTarget.h"

namespace receive_framing_fuzz {

using fuzzsupport::Require;

// -2 is the state of a probed sensor found streaming.
constexpr std::array<int, 24> kStates = {-2, 0,  1,  2,  5,  6,  7,  8,  14, 16, 18, 20,
                                         22, 23, 25, 26, 27, 35, 39, 40, 42, 45, 47, 1001};
constexpr std::array<std::uint8_t, 8> kBlocks{0x00, 0x01, 0x02, 0x03, 0x80, 0x81, 0x82, 0x83};

TRQK_FUZZ_TARGET(receive_framing) {
    if (size < 3) return 0;
    CComPort link;
    In(link).m_iZMCOMConfgFlow = kStates[data[0] % kStates.size()];
    const std::uint8_t expect = data[1] % 10;
    if (expect == 0)
        link.ReadStatusLong(nullptr);
    else if (expect == 1)
        link.SingleShot(nullptr);
    else
        link.ReadConfig(nullptr, kBlocks[expect - 2]);
    const std::size_t chunk = 1 + data[2] % 64;
    for (std::size_t at = 3; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        link.COM_OnReceive(n, data + at);
        Require(In(link).m_strReceiveCOM.size() <= CComPort::RECEIVE_TEXT_MAX);
    }
    return 0;
}

}  // namespace receive_framing_fuzz
