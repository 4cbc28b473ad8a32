// Whether this process deals with the machine's own devices: its serial ports, HID devices and USB
// interfaces, and the device manager's news of them coming and going. The program does. A test
// process does not (the test programs say so before their first test): a port search there would
// otherwise open every serial port of the machine it runs on, a virtual machine's console among
// them, and write the sensor's requests to it. Such a process lists only the device map's ports (the
// simulated sensors' pseudo-terminals, the declared Ethernet interface ports), hears nothing of the
// machine's hot-plugging, and opens no device but a pseudo-terminal; a HID or USB library, or a
// source of device events, that a test puts in place is used as before.
#pragma once

namespace plat {

// Tests: true keeps the process away from the machine's devices; false, the program's way.
void SetSystemDevicesHidden(bool hidden);
bool SystemDevicesHidden();

}  // namespace plat
