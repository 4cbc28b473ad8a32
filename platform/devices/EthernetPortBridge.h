// An Ethernet interface port: the serial channel of an Ethernet interface module, reached over TCP,
// offered to the program as a pseudo-terminal. The port code opens the terminal like any serial
// device (its receive thread blocks on the terminal's descriptor as on any other); the bridge's own
// thread carries the bytes between the terminal's other side and a TCP connection to the module's
// data port.
//
// The connection follows the port: it is made when the program opens the terminal and ended when
// the program closes it, so the module's one data client is free again. Bytes the program writes
// while the connection is being made wait for it. A connection the module ends (it reboots after a
// set-up) is made again when the program next writes, at most twice a second; bytes written while no
// connection can be made are lost, as on a serial line with nothing attached. The port never
// vanishes on its own: like a redirected COM port it stays while it is declared.
//
// The bridges live for the program's run, one per declared target; a declaration that is taken back
// ends its bridge, which the open port sees as a hang-up.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/net/Ipv4.h"

namespace plat {

// The description an Ethernet interface port carries; the program recognises such ports by it.
extern const char* const kEthernetPortDescription;  // "Lantronix CPR Port"

// The terminal path of target's bridge, started on first use; empty when no terminal could be made.
std::string EthernetPortPath(const TcpTarget& target);
// Ends the bridges whose targets are not among those given.
void RetireEthernetPorts(const std::vector<TcpTarget>& keep);

struct EthernetPortState {
    bool slaveOpen = false;  // the program has the port open
    bool connected = false;  // the TCP connection is up
    int connections = 0;     // connections made so far
};
// What target's bridge is doing; nullopt when it has none.
std::optional<EthernetPortState> EthernetPortStateOf(const TcpTarget& target);

}  // namespace plat
