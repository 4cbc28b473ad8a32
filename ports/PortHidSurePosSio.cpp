/*
 * Runs point-of-sale HID devices that signal waiting data in their input reports. A status report
 * with bit 0x10 or 0x20 set makes the port fetch feature report 0 and deliver its payload. When a
 * data callback is set, the payload is cut into pieces of the requested block size. Writes put a
 * five-byte header before at most OutLen minus 5 data bytes.
 */
#include "ports/PortHidSurePosSio.h"

#include <algorithm>
#include <array>

namespace {
constexpr BYTE kDataWaiting = 0x10 | 0x20;
constexpr DWORD kAnswerSize = 251;
constexpr DWORD kAnswerAsked = 250;
constexpr DWORD kAnswerPayload = 3;
std::array<BYTE, 5> Header(BYTE n) {
    return {0x00, static_cast<BYTE>(n + 4), 0x00, 0x08, 0x00};
}
}  // namespace

std::unique_ptr<CPort> CPortHidSurePosSio::Create(CPortMan* owner, bool flag) {
    return std::make_unique<CPortHidSurePosSio>(owner, flag);
}

PortCreator CPortHidSurePosSio::Detect(CHidInfo& info) {
    const auto& a = info.m_attributes;
    const std::uint16_t usage = info.m_caps.Usage;
    const bool known = a.VendorID == 0x0536 && a.ProductID == 0x0149;
    const bool usages = info.m_caps.UsagePage == 0xFF45 &&
                        (usage == 0x6400 || usage == 0x6500 || usage == 0x6800 || usage == 0x6900);
    if (!known && !usages) return nullptr;
    info.m_strDisplayName = info.m_strProduct + " SurePosSio - " + info.m_strSerial;
    info.m_bNotYetClaimed = false;
    info.m_dwTypeCode = 0x40000;
    return &CPortHidSurePosSio::Create;
}

bool CPortHidSurePosSio::Write(const BYTE* buffer, DWORD count) {
    return WriteChunked(buffer, count, 5, [](BYTE n) { return Header(n); });
}

bool CPortHidSurePosSio::WriteByte(BYTE byte) {
    const auto header = Header(1);
    return SendReport(header.data(), static_cast<DWORD>(header.size()), &byte, 1);
}

void CPortHidSurePosSio::OnReceived(const BYTE* report, DWORD length) {
    if (length < 3) return;
    BYTE status = report[1];
    if (length > 3 && length % 3 == 0)
        for (DWORD i = 1; i < length; i += 3) status |= report[i];
    if (!(status & kDataWaiting)) return;
    std::array<BYTE, kAnswerSize> answer{};
    // answer[0] stays 0, which selects feature report 0; 250 of the 251 zeroed bytes are asked
    // for.
    const int got = GetFeature(std::span<BYTE>(answer.data(), kAnswerAsked));
    // The count comes from the device: never past what it answered.
    const int n = std::min<int>(answer[1] - 2, got - static_cast<int>(kAnswerPayload));
    if (n <= 0) return;
    const BYTE* payload = answer.data() + kAnswerPayload;
    if (!m_pDataCallback) {
        Deliver(payload, static_cast<DWORD>(n));
        return;
    }
    // A block size of 0 would keep the loop from advancing, hence at least 1; with n at 10 and a
    // block size of 4, the pieces are 4, 4 and 2.
    const DWORD piece = std::max<DWORD>(m_dwRequestedBlockSize, 1);
    for (DWORD done = 0; done < static_cast<DWORD>(n);) {
        const DWORD size = std::min(piece, static_cast<DWORD>(n) - done);
        Deliver(payload + done, size);
        done += size;
    }
}
