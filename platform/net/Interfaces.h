// The machine's IPv4 interface addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct InterfaceAddress {
    std::string name;           // "eth0"
    std::uint32_t address = 0;  // host byte order
    std::uint32_t mask = 0;     // host byte order: 255.255.255.0 is 0xFFFFFF00
    bool up = false;
    bool loopback = false;
};

// Every IPv4 address of every interface, in the system's order.
std::vector<InterfaceAddress> Ipv4Interfaces();

}  // namespace plat
