/*
 * Checks a module's set-up port banner one block at a time. Feed scans each block for the module's
 * name, the software and library version lines and the mode line, and sets the flags that Accepted
 * combines. A version that is not accepted goes through Note, which keeps only the first message;
 * the peer's text in it is passed through ShownPeerText. Once m_ended is set, each later Feed
 * returns false without reading.
 */
#include "ethernet/BannerCheck.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kApplicationVersion = "1.01";
constexpr std::array<std::string_view, 3> kAcceptedVersions{"V6.10.0.0 (140522)", "V6.10.0.1 (141023)",
                                                            "XXXXXXXXXXXXXXXXXX"};
constexpr std::string_view kLibraryVersion = "1.8.2.1";
constexpr std::string_view kSoftware = "Software version";
constexpr std::string_view kLibrary = "AES library version";

// The block's text from skip characters on.
std::string_view After(std::string_view rest, std::size_t skip) {
    // The skip is clamped, so a short tail gives an empty view instead of substr throwing
    // out_of_range.
    return rest.substr(std::min(skip, rest.size()));
}

}  // namespace

std::string CBannerCheck::ShownPeerText(std::string_view text, std::size_t max) {
    text = text.substr(0, text.find_first_of("\r\n"));
    std::string shown;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126) continue;
        // The dots are added only when another printable character follows the limit: with max 3,
        // "abcd" gives "abc..." but "abc" stays "abc".
        if (shown.size() == max) return shown + "...";
        shown += c;
    }
    return shown;
}

void CBannerCheck::Note(std::string message) {
    if (m_message.empty()) m_message = std::move(message);
}

bool CBannerCheck::Feed(std::string_view text) {
    if (m_ended) return false;
    ++m_blocks;
    // Only the first block is held to the minimum size; a short later block is still read.
    if (m_blocks == 1 && text.size() < kFirstBlockMinimum) {
        m_ended = true;
        return false;
    }
    // Each position may start a keyword, but a keyword split across two blocks is not matched.
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c < 32 || c > 127) continue;
        const std::string_view rest = text.substr(pos);
        if (rest.starts_with(kSoftware)) {
            // The accepted text may appear anywhere after the keyword up to the block's end, not
            // only on that line.
            if (std::any_of(kAcceptedVersions.begin(), kAcceptedVersions.end(),
                            [&](std::string_view v) { return rest.find(v) != rest.npos; })) {
                m_versionAccepted = true;
            } else {
                Note(std::string("The application version ") + kApplicationVersion +
                     "\ndoes not match the detected firmware version\n" + ShownPeerText(After(rest, 17)));
            }
        } else if (rest.starts_with(kLibrary)) {
            if (rest.find(kLibraryVersion) != rest.npos) {
                m_libraryAccepted = true;
            } else {
                Note(std::string("The application version ( ") + kApplicationVersion +
                     " )\ndoes not match the version ( " + ShownPeerText(After(rest, 20)) +
                     " )\nof the library AES of the\nconnected XPico.");
            }
        } else if (rest.starts_with("XPICO")) {
            m_found = true;
        } else if (m_found && rest.starts_with("Mode")) {
            m_modeSeen = true;
        }
        if (m_modeSeen && c == 'e') m_ended = true;
    }
    return !m_ended;
}
