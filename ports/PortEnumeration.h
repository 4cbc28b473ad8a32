// Filling the detected-port list from the machine's devices.
#pragma once

#include <string>

#include "platform/WinTypes.h"
#include "ports/Port.h"

class CPortDetailList;

// Adds the serial, HID and bulk ports to the detected-port list; always true.
bool EnumerateAllPorts();

// Serial ports: the terminal devices a driver serves and the devices of the device map (the declared
// Ethernet interface ports among them), each under its "COMn" name. A port listed before as the same device
// is left as it is; serial ports that are no longer there are marked absent.
bool AddComPorts(CPortDetailList& list);
// HID devices that one of the HID port classes takes, named by what it makes of them. A device met
// again only marks its record present.
bool AddHidPorts(CPortDetailList& list);
// USB bulk interfaces that no kernel driver serves, as "Bulk1", "Bulk2", ... A device met again only
// marks its record present.
bool AddBulkPorts(CPortDetailList& list);

class CHidInfo;
// The creator of the first HID port class that takes the device (which then names it), or null.
PortCreator SelectHidPortClass(CHidInfo& info);

// The port type of a serial port by its driver's name (0xA0 for drivers the table does not name).
DWORD SerialPortType(const std::string& driver);
// The port type of a serial port listed by the device map.
constexpr DWORD kMappedPortType = 0x80A0;
// The port type of an Ethernet interface port (declared in the device map, reached over TCP); it is
// opened like any serial port.
constexpr DWORD kEthernetPortType = 0x80A1;
