/*
 * Takes HID devices with usage page 0xFF45 and usage 0xA000 and passes reports through unchanged:
 * Write sends the caller's buffer as one report, and each input report is delivered whole.
 */
#include "ports/PortHidSurePosFlash.h"

std::unique_ptr<CPort> CPortHidSurePosFlash::Create(CPortMan* owner, bool flag) {
    return std::make_unique<CPortHidSurePosFlash>(owner, flag);
}

PortCreator CPortHidSurePosFlash::Detect(CHidInfo& info) {
    if (info.m_caps.UsagePage != 0xFF45 || info.m_caps.Usage != 0xA000) return nullptr;
    const bool indexed =
        info.m_strProduct.find("Usage =") != std::string::npos && !info.m_strIndexedString.empty();
    const std::string& label = indexed ? info.m_strIndexedString : info.m_strProduct;
    info.m_strDisplayName = label + " SurePosFlash - " + info.m_strSerial;
    info.m_bNotYetClaimed = false;
    return &CPortHidSurePosFlash::Create;
}

bool CPortHidSurePosFlash::Write(const BYTE* buffer, DWORD count) {
    return WriteOverlapped(buffer, count);
}

void CPortHidSurePosFlash::OnReceived(const BYTE* report, DWORD length) {
    Deliver(report, length);
}
