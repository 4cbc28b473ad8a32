/*
 * Packs a byte stream into HidCom output reports, each a three-byte header and at most OutLen
 * minus 4 data bytes, and takes the counted bytes back out of each input report.
 */
#include "ports/PortHidCom.h"

#include <algorithm>
#include <array>

namespace {
constexpr DWORD kHeaderLength = 3;
std::array<BYTE, kHeaderLength> Header(BYTE n) {
    return {0x00, 0x30, n};
}
}  // namespace

std::unique_ptr<CPort> CPortHidCom::Create(CPortMan* owner, bool flag) {
    return std::make_unique<CPortHidCom>(owner, flag);
}

PortCreator CPortHidCom::Detect(CHidInfo& info) {
    if (info.m_caps.UsagePage != 0xFFA0 || info.m_caps.Usage != 1) return nullptr;
    info.m_strDisplayName = info.m_strProduct + " HidCom - " + info.m_strSerial;
    info.m_bNotYetClaimed = false;
    info.m_dwTypeCode = 0x20000;
    return &CPortHidCom::Create;
}

bool CPortHidCom::Write(const BYTE* buffer, DWORD count) {
    // Reserve 4 with a 3-byte header leaves one byte spare; with OutLen 64, 150 bytes go out as
    // 60, 60 and 30.
    return WriteChunked(buffer, count, 4, [](BYTE n) { return Header(n); });
}

bool CPortHidCom::WriteByte(BYTE byte) {
    const auto header = Header(1);
    return SendReport(header.data(), kHeaderLength, &byte, 1);
}

void CPortHidCom::OnReceived(const BYTE* report, DWORD length) {
    if (length < kHeaderLength) return;
    // The count comes from the device: never past the report.
    const int n =
        std::clamp<int>(static_cast<signed char>(report[2]), 0, static_cast<int>(length - kHeaderLength));
    Deliver(report + kHeaderLength, static_cast<DWORD>(n));
}
