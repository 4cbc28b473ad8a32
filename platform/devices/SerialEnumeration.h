// The serial devices of the machine: terminal devices that a driver serves (USB adapters, on-board
// ports), and the extra devices of the device map (the simulated sensors' pseudo-terminals, and the
// declared Ethernet interface ports, each a pseudo-terminal bridged to its module over TCP). Every
// device gets its stable "COMn" name; its path (or TCP target) stays visible in the description.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/net/Ipv4.h"

namespace plat {

// The description the maker's USB sensor interface gets. The link recognises the maker's interface
// by "marvex usb" in the lower-cased description.
extern const char* const kMakerUsbDescription;  // "Marvex USB sensor interface port"

struct SerialDeviceInfo {
    std::string comName;        // "COM3"
    std::string path;           // the device node that opens it ("/dev/ttyUSB0", "/dev/pts/4")
    std::string key;            // what the COM name is remembered by (a by-id link, a serial, the path)
    std::string interfacePath;  // a stable link to the device when there is one, else the path
    std::string description;    // "FT232R USB UART (/dev/ttyUSB0)"
    std::string friendlyName;   // "FT232R USB UART (COM3)"
    std::string driver;         // the kernel driver ("ftdi_sio", "cdc_acm"); empty for mapped devices
    std::string vendor;
    std::string model;
    std::string serial;
    bool mapped = false;  // listed by the device map
    // An Ethernet interface port declared in the device map: the module's data port it is bridged to.
    std::optional<TcpTarget> ethernet;
};

// All serial devices present now, sorted by COM number (only the device map's where the process
// keeps away from the machine's devices, see SystemDevices.h). Assigns COM names to devices met for
// the first time.
std::vector<SerialDeviceInfo> EnumerateSerialDevices();

// The description's first part, from what is known of the device: the maker's interface gets
// kMakerUsbDescription; otherwise vendor and model, else a generic name by bus.
std::string SerialDeviceTitle(const std::string& vendor, const std::string& model, const std::string& bus);

// The module's data port behind a declared Ethernet interface port of that COM name.
std::optional<TcpTarget> EthernetPortTarget(const std::string& comName);

// The number of a "COMn" name (the text up to the first blank), or -1.
int ComNumber(const std::string& name);

}  // namespace plat
