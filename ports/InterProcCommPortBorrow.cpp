/*
 * Keeps a port name in the shared buffer as UTF-16LE bytes and reads it back, and drives the
 * lending handshake on top of CInterProcMsg. A borrower writes the wanted name and broadcasts
 * Query with a fresh value, then keeps that value so that TakeReply accepts only the Reply that
 * carries it. OnReplyReceived then records the granted name and sets the reply event.
 * ReturnBorrowed writes that name again and broadcasts Return. Asking, replying and returning all
 * fail until AttachWindow has connected the window, because every post checks that it comes from
 * that window.
 */
#include "ports/InterProcCommPortBorrow.h"

#include "platform/Utf8.h"

#include <atomic>
#include <chrono>
#include <vector>

namespace {

// A value no earlier question of any program is likely to have carried.
LPARAM NextQueryValue() {
    static std::atomic<std::uint32_t> counter{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The two shifted terms have a zero low bit, so the final XOR with 1 makes every value odd and
    // never zero. The counter separates two calls in one clock tick, and the mask keeps the LPARAM
    // non-negative.
    const std::uint64_t v = (now << 16) ^ (static_cast<std::uint64_t>(++counter) << 1) ^ 1;
    return static_cast<LPARAM>(v & 0x7FFFFFFFFFFFFFFF);
}

}  // namespace

std::basic_string<BYTE> EncodePortName(const std::string& utf8, std::size_t size) {
    std::vector<std::uint16_t> units;
    for (char32_t c : plat::DecodeUtf8(utf8)) {
        if (c >= 0x10000) {
            // Characters above the 16-bit range become a surrogate pair, e.g. U+1F600: 0x1F600 -
            // 0x10000 = 0xF600, 0xF600 >> 10 = 0x3D gives 0xD83D, and 0xF600 & 0x3FF = 0x200 gives
            // 0xDE00.
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(c));
        }
    }
    // Room for the zero character always stays.
    const std::size_t room = size >= 2 ? size / 2 - 1 : 0;
    if (units.size() > room) units.resize(room);
    // A cut that ends on a high surrogate would leave half a pair, so that unit goes too.
    if (!units.empty() && units.back() >= 0xD800 && units.back() < 0xDC00) units.pop_back();
    units.push_back(0);
    std::basic_string<BYTE> bytes;
    for (std::uint16_t u : units) {
        bytes += static_cast<BYTE>(u & 0xFF);
        bytes += static_cast<BYTE>(u >> 8);
    }
    // Below 2 bytes not even the zero character fits, and the empty result makes WritePortName
    // report failure.
    return size >= 2 ? bytes : std::basic_string<BYTE>();
}

std::string DecodePortName(const BYTE* bytes, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        char32_t u = bytes[i] | (bytes[i + 1] << 8);
        if (u == 0) break;
        // A pair is joined only when both units lie inside size and the second is a low surrogate;
        // any other surrogate becomes the replacement character.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < size) {
            const char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                plat::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        plat::AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? plat::kReplacementChar : u);
    }
    return out;
}

CInterProcCommPortBorrow::CInterProcCommPortBorrow() : CInterProcMsg(kLendingIdentifier) {
    // Without the buffer nothing can be lent or borrowed; it is not tried again.
    m_sharedBuffer.Create(m_strIdentifier, "MapFile_" + m_strIdentifier, kBufferSize);
}

CInterProcCommPortBorrow::~CInterProcCommPortBorrow() {
    m_sharedBuffer.Close();
}

void CInterProcCommPortBorrow::AttachWindow(HWND window) {
    m_hOwnWindow = ConnectWindow(window) ? window : nullptr;
}

std::string CInterProcCommPortBorrow::ReadPortName() {
    std::vector<BYTE> bytes(m_nReadSize);
    // n is the byte count actually read, so decoding stops at the first zero character or at n,
    // whichever comes first.
    const std::size_t n = m_sharedBuffer.Read(bytes);
    return DecodePortName(bytes.data(), n);
}

bool CInterProcCommPortBorrow::WritePortName(const std::string& name) {
    const auto bytes = EncodePortName(name, kBufferSize);
    return !bytes.empty() &&
           m_sharedBuffer.Write(std::span<const BYTE>(bytes.data(), bytes.size())) == bytes.size();
}

bool CInterProcCommPortBorrow::SendReturn(HWND window, const std::string& name) {
    return WritePortName(name) && PostReturn(window);
}

void CInterProcCommPortBorrow::ReturnBorrowed() {
    if (m_strBorrowed.empty()) return;
    SendReturn(m_hOwnWindow, m_strBorrowed);
    m_strBorrowed.clear();
    // Resetting the event keeps a later wait from seeing the grant of a port already given back.
    m_replyEvent.ResetEvent();
}

bool CInterProcCommPortBorrow::Reply(HWND askingWindow, LPARAM value) {
    return PostReply(askingWindow, m_hOwnWindow, value);
}

bool CInterProcCommPortBorrow::AskForPort(const std::string& name) {
    // Nothing is posted without a connected window, a non-empty name and a complete write of that
    // name.
    if (!m_hOwnWindow || name.empty() || !WritePortName(name)) return false;
    const LPARAM value = NextQueryValue();
    m_pendingQuery = value;
    m_replyEvent.ResetEvent();
    if (PostQuery(m_hOwnWindow, value)) return true;
    // After a failed post no question stays open, so a stray Reply with this value is not taken.
    m_pendingQuery.reset();
    return false;
}

bool CInterProcCommPortBorrow::TakeReply(LPARAM value) {
    if (!m_pendingQuery || *m_pendingQuery != value) return false;
    // Clearing the value makes each question answerable once; a second Reply with the same value
    // is refused.
    m_pendingQuery.reset();
    return true;
}

void CInterProcCommPortBorrow::OnReplyReceived(const std::string& name) {
    m_strBorrowed = name;
    m_replyEvent.SetEvent();
}
