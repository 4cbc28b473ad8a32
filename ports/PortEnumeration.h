// Filling the detected-port list from the machine's devices.
#pragma once

#include <string>

#include "platform/WinTypes.h"

class CPortDetailList;

// Adds the serial, HID and bulk ports to the detected-port list; always true.
bool EnumerateAllPorts();

// Serial ports: the terminal devices a driver serves and the devices of the device map, each under
// its "COMn" name. A port listed before as the same device is left as it is; serial ports that are
// no longer there are marked absent.
bool AddComPorts(CPortDetailList& list);
// HID and USB bulk devices are listed once their port classes exist; until then none is.
bool AddHidPorts(CPortDetailList& list);
bool AddBulkPorts(CPortDetailList& list);

// The port type of a serial port by its driver's name (0xA0 for drivers the table does not name).
DWORD SerialPortType(const std::string& driver);
// The port type of a serial port listed by the device map.
constexpr DWORD kMappedPortType = 0x80A0;
