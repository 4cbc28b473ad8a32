#pragma once
// The check of the banner a module sends when a connection to its set-up port is made, fed with the
// blocks as they are received: the module must name itself ("XPICO") with an accepted software
// version and AES library version. The reading ends at the end of the mode line, when the first
// block is too short to be a banner, or when the caller stops receiving.
//
// The banner comes from whatever answers on the port: a version that is not accepted yields one
// message for the whole connection, however often the peer repeats it, with the peer's text cleaned
// of control characters and cut short.

#include <cstddef>
#include <string>
#include <string_view>

class CBannerCheck {
public:
    // The first block must hold at least this many bytes.
    static constexpr std::size_t kFirstBlockMinimum = 100;
    // The peer's text in a message: at most this many characters.
    static constexpr std::size_t kShownPeerText = 40;

    // Feeds the next received block; false once the reading has ended.
    bool Feed(std::string_view block);
    bool Accepted() const { return m_found && m_versionAccepted && m_libraryAccepted; }
    // The message about the first version not accepted; empty when there was none.
    const std::string& Message() const { return m_message; }

    // A peer's text as it may be shown: up to its first line break, printable characters only, at
    // most max characters ("..." marks a cut).
    static std::string ShownPeerText(std::string_view text, std::size_t max = kShownPeerText);

private:
    void Note(std::string message);

    int m_blocks = 0;
    bool m_found = false;
    bool m_versionAccepted = false;
    bool m_libraryAccepted = false;
    bool m_modeSeen = false;
    bool m_ended = false;
    std::string m_message;
};
