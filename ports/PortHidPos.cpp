/*
 * Detects point-of-sale HID devices and runs them as ports whose reports carry a two-byte header,
 * with the payload of an input report starting at byte 5. The enable feature report is sent on
 * after a successful Open and on each ApplySettings. It is sent off on Close unless keep is true,
 * and also when the object is destroyed.
 */
#include "ports/PortHidPos.h"

#include <algorithm>
#include <array>

namespace {
constexpr BYTE kEnableReport = 0xFE;
constexpr DWORD kPayloadOffset = 5;
std::array<BYTE, 2> Header(BYTE n) {
    return {0xFD, n};
}
}  // namespace

CPortHidPos::~CPortHidPos() {
    // Runs this class's Close, so the device is switched off before the base destructor closes it.
    Close(false);
}

std::unique_ptr<CPort> CPortHidPos::Create(CPortMan* owner, bool flag) {
    return std::make_unique<CPortHidPos>(owner, flag);
}

PortCreator CPortHidPos::Detect(CHidInfo& info) {
    const auto& a = info.m_attributes;
    const bool known = a.VendorID == 0x0536 && (a.ProductID == 0x0107 || a.ProductID == 0x0127);
    const bool usage = info.m_caps.UsagePage == 0x8C && info.m_caps.Usage == 2;
    // Needs a vendor collection and, beyond that, either the listed vendor and product IDs or
    // usage page 0x8C with usage 2.
    if (!info.HasVendorCollection() || !(known || usage)) return nullptr;
    const bool indexed =
        info.m_strProduct.find("HID POS") != std::string::npos && !info.m_strIndexedString.empty();
    const std::string& label = indexed ? info.m_strIndexedString : info.m_strProduct;
    // Interface 3 gives " 03", so the name reads "<label> HidPos 03 - <serial>".
    const std::string number = info.m_strInterfaceNumber.empty() ? "" : " " + info.m_strInterfaceNumber;
    info.m_strDisplayName = label + " HidPos" + number + " - " + info.m_strSerial;
    info.m_bNotYetClaimed = false;
    info.m_dwTypeCode = 0x10000;
    return &CPortHidPos::Create;
}

bool CPortHidPos::Open(const std::string& name, const DCB* dcb, CPortDataFunctor* dataCallback,
                       DWORD blockSize, CPortEventFunctor* eventCallback, DWORD eventMask) {
    if (!CPortHidBase::Open(name, dcb, dataCallback, blockSize, eventCallback, eventMask)) return false;
    SetEnableFeature(true);
    return true;
}

bool CPortHidPos::ApplySettings() {
    SetEnableFeature(true);
    return true;
}

bool CPortHidPos::Close(bool keep) {
    // Switched off only while the device is still held; with keep true it stays on.
    if (m_pDevice && !keep) SetEnableFeature(false);
    return CPortHidBase::Close(keep);
}

bool CPortHidPos::SetEnableFeature(bool on) {
    // Returns true in every case, also when the port is closed or the feature request fails.
    if (!m_pDevice) return true;
    const std::array<BYTE, 2> report{kEnableReport, static_cast<BYTE>(on ? 1 : 0)};
    if (SendFeature(report)) {
        // Read back as the device expects; what it answers does not matter.
        std::array<BYTE, 2> answer{kEnableReport, 0};
        GetFeature(answer);
    }
    return true;
}

bool CPortHidPos::Write(const BYTE* buffer, DWORD count) {
    // The 2-byte header and the data fill the whole report: with OutLen 64, each report carries 62
    // bytes.
    return WriteChunked(buffer, count, 2, [](BYTE n) { return Header(n); });
}

bool CPortHidPos::WriteByte(BYTE byte) {
    const auto header = Header(1);
    return SendReport(header.data(), static_cast<DWORD>(header.size()), &byte, 1);
}

void CPortHidPos::OnReceived(const BYTE* report, DWORD length) {
    if (length < kPayloadOffset) return;
    // The count comes from the device: never past the report.
    const int n =
        std::clamp<int>(static_cast<signed char>(report[1]), 0, static_cast<int>(length - kPayloadOffset));
    Deliver(report + kPayloadOffset, static_cast<DWORD>(n));
}
