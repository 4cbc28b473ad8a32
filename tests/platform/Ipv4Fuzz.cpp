// Fuzz target for the strict reading of addresses and TCP targets: any text. What reads is written
// back as exactly that text (so it names no other host than the one the user sees).
#include <string_view>

#include "platform/net/Ipv4.h"
#include "tests/support/FuzzTarget.h"

namespace ipv4_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(ipv4_target) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto address = plat::ParseIpv4(text)) Require(plat::FormatIpv4(*address) == text);
    if (const auto target = plat::ParseTcpTarget(text)) {
        Require(plat::FormatTcpTarget(*target) == text);
        Require(target->port != 0 && plat::IsHostAddress(target->address));
    }
    return 0;
}

}  // namespace ipv4_fuzz
