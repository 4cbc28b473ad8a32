// Fuzz target for the check of what answers on a module's set-up port: any receptions as a banner.
// Besides not crashing, the check says at most one thing, and the peer's bytes reach that message
// only printable and cut short.
#include <string>

#include "ethernet/BannerCheck.h"
#include "tests/support/FuzzTarget.h"

namespace banner_check_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(banner_check) {
    CBannerCheck check;
    for (const std::string& block : fuzzsupport::Receptions(data, size, 1023))
        if (!check.Feed(block)) break;
    const std::string& message = check.Message();
    // The longest fixed text around the peer's part is under 120 characters.
    Require(message.size() <= 120 + CBannerCheck::kShownPeerText + 3);
    for (const char c : message) Require(c == '\n' || (c >= 32 && c <= 126));
    return 0;
}

}  // namespace banner_check_fuzz
