// Extra serial devices listed in a map file (the simulated sensors' pseudo-terminals, or any device
// the user wants to see as a port), and the stable "COMn" names every serial device gets.
//
// The map file is $XDG_CONFIG_HOME/Marvex/devices.map: one device a line, its absolute path, a tab,
// and its description; lines starting with '#' are comments, kept as they stand when the file is
// written anew. A line whose path is
// "tcp:ADDRESS:PORT" declares an Ethernet interface port: a serial channel reached over TCP at that
// address and port (its description is the port library's own). A port is a terminal device or such
// a declaration: a line naming anything else (a file, a folder, another kind of device) or a
// declaration that is no strict target is skipped, with a warning that names it. The names are remembered in
// $XDG_CONFIG_HOME/Marvex/comnames (key, tab, number), so a device keeps its name across runs; a
// number given to two devices there is given anew to the later one, with a warning. Neither file is
// read when something other than a regular file stands in its place (a warning says so).
// Several processes may change either file at once: every change holds a lock file and replaces the
// file atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct MappedDevice {
    std::string path;  // an absolute device path, or "tcp:ADDRESS:PORT"
    std::string description;
    bool present = false;  // a device stands at the path (as last looked at); a declaration always
};

// The prefix of an Ethernet interface port's declaration.
constexpr const char* kTcpDevicePrefix = "tcp:";
bool IsTcpDevicePath(const std::string& path);

std::filesystem::path DeviceMapFile();
std::filesystem::path ComNamesFile();

// The ports of the map (a path that does not exist now is kept: the device may come). The lines
// skipped go into *skipped ("line N: text") when it is given.
std::vector<MappedDevice> ReadMappedDevices(std::vector<std::string>* skipped = nullptr);
// The same of a map's text (nothing said).
std::vector<MappedDevice> ParseMappedDevices(std::string_view text,
                                             std::vector<std::string>* skipped = nullptr);
// The map is there but could not be read (no right to read it, something other than a regular file
// in its place): its ports are not listed. *reason says why.
bool DeviceMapNotRead(std::string* reason = nullptr);
// The system told of a device that came or went: the next listing looks at the map's devices
// again, however recently it looked.
void NoteDeviceChange();
// Adds or replaces the entry of path.
bool AddMappedDevice(const std::string& path, const std::string& description);
bool RemoveMappedDevice(const std::string& path);

// The stable name of a device ("COM1", "COM2", ...): the number remembered for key, or the lowest
// number no other device holds. key identifies the device across runs (a by-id path, a serial
// number, or the map file path).
std::string ComNameFor(const std::string& key);
// Gives the device of key the name "COM<number>" (1 to 9999) from now on, whichever device held that
// number before (that one gets a number of its own when it is next named). For test equipment that
// must appear under a given name; "" when key or number cannot be taken.
std::string AssignComName(const std::string& key, int number);

}  // namespace plat
