// Requests and answers for the simulator's tests: the wire bytes of the program's requests as the
// protocol's examples give them, and a minimal frame builder of the tests' own for the few frames
// whose content varies (written blocks, readings). Nothing here comes from the simulator's codec.
#pragma once

#include <cstdint>
#include <string>

#include "tests/sensor-sim/PtyClient.h"

namespace sensorsim_test {

namespace req {
inline const Bytes kStatus = Hex("02 42 01 FF 00 42 0A");
inline const Bytes kBlock0 = Hex("02 44 01 FF 01 00 45 58");
inline const Bytes kBlock2 = Hex("02 44 01 FF 01 02 02 47 5A");
inline const Bytes kBlock4 = Hex("02 44 01 FF 01 04 49 5C");
inline const Bytes kSingleShot = Hex("02 41 01 FF 00 41 06");
inline const Bytes kControlOn = Hex("02 45 01 FF 01 01 47 5E");
inline const Bytes kControlOff = Hex("02 45 01 FF 01 00 46 5D");
inline const Bytes kRestart = Hex("02 4B 01 FF 00 4B 2E");
inline const Bytes kUnknown = Hex("02 51 01 FF 00 51 46");
inline const Bytes kStreamBoth25 = Hex("02 5A 01 FF 05 03 19 00 00 43 BE 03");
inline const Bytes kStreamA25 = Hex("02 5A 01 FF 05 03 19 00 00 41 BC 01");
inline const Bytes kStreamBoth50 = Hex("02 5A 01 FF 05 03 32 00 00 43 D7 67");
inline const Bytes kStreamBoth1 = Hex("02 5A 01 FF 05 03 01 00 00 43 A6 A2");
inline const Bytes kStreamA5 = Hex("02 5A 01 FF 05 03 05 00 00 41 A8 B0");
inline const Bytes kStreamA2 = Hex("02 5A 01 FF 05 03 02 02 00 00 41 A5 A4");
inline const Bytes kSlaveSetUp = Hex("02 5A 01 FF 02 02 04 41 A1 6E");
inline const Bytes kStop = Bytes(10, 0x02);
}  // namespace req

namespace ans {
inline const Bytes kAck = Hex("02 06 FF 01 00 06 17");
inline const Bytes kNakRefused = Hex("02 15 FF 01 01 3D 53 A7");  // code '='
inline const Bytes kNakUnknown = Hex("02 15 FF 01 01 3F 55 A9");  // code '?'
inline const Bytes kHello = Hex("02 40 FF 01 01 00 41 42");
inline const Bytes kStatusPair = Hex("02 42 FF 01 0E 00 23 05 07 05 01 00 00 00 00 00 00 00 0A 8F 12");
}  // namespace ans

// The tests' own frame builder: check bytes over command to data, 0x02 doubled after the start.
Bytes Frame(std::uint8_t command, std::uint8_t address0, std::uint8_t address1, const Bytes& data);
Bytes Stuffed(const Bytes& frame);
bool CheckOk(const Bytes& frame);

// Splits stream bytes into records of the given width and returns their counters.
std::vector<int> Counters(const Bytes& bytes, std::size_t width);

}  // namespace sensorsim_test
