/*
 * Copies each IPv4 entry of the system's interface list into an InterfaceAddress, with address and
 * mask turned to host byte order, and frees the list before returning; an interface with several
 * IPv4 addresses gives several entries.
 */
#include "platform/net/Interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace plat {

std::vector<InterfaceAddress> Ipv4Interfaces() {
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    // A failing getifaddrs gives an empty vector, the same result as a machine without IPv4
    // addresses.
    if (::getifaddrs(&list) != 0) return result;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        InterfaceAddress entry;
        entry.name = a->ifa_name ? a->ifa_name : "";
        entry.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        if (a->ifa_netmask)
            entry.mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
        // Up needs both flags: an interface that is up but not running counts as down.
        entry.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        entry.loopback = a->ifa_flags & IFF_LOOPBACK;
        result.push_back(std::move(entry));
    }
    ::freeifaddrs(list);
    return result;
}

}  // namespace plat
