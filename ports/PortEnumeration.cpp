#include "ports/PortEnumeration.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "platform/devices/HidApi.h"
#include "platform/devices/SerialEnumeration.h"
#include "platform/devices/UsbApi.h"
#include "ports/HidInfo.h"
#include "ports/PortBulk.h"
#include "ports/PortCom.h"
#include "ports/PortDetailList.h"
#include "ports/PortHidCom.h"
#include "ports/PortHidPos.h"
#include "ports/PortHidSurePosFlash.h"
#include "ports/PortHidSurePosSio.h"

namespace {

struct TypeRow {
    const char* service;
    DWORD type;
};

constexpr TypeRow kSerialTypes[] = {
    {"HHPCDC", 0x400122}, {"MTLGPOS2", 0x822}, {"FTSER", 0x222},
    {"SER2PL", 0x422},    {"OXSER", 0x1060},   {"SERIAL", 0x60},
};

}  // namespace

DWORD SerialPortType(const std::string& driver) {
    std::string upper = driver;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    for (const auto& row : kSerialTypes)
        if (upper.find(row.service) != std::string::npos) return row.type;
    return 0xA0;
}

bool AddComPorts(CPortDetailList& list) {
    std::set<std::string> seen;
    for (const plat::SerialDeviceInfo& d : plat::EnumerateSerialDevices()) {
        seen.insert(d.comName);
        // A port listed before as the same device is left as it is; one whose device node or
        // description changed is listed anew.
        const auto known = list.FindRecord(d.comName);
        if (known && known->m_strOpenName == d.path && known->m_strDescription == d.description) {
            list.SetPresent(d.comName, true);
            continue;
        }
        auto r = std::make_unique<CPortDetailsEx>();
        r->m_strDescription = d.description;
        r->m_strFriendlyName = d.friendlyName;
        r->m_strPortName = d.comName;
        r->m_strOpenName = d.path;
        r->m_strInterfacePath = d.interfacePath;
        r->m_pfnCreator = &CPortCom::Create;
        r->m_dwType = d.ethernet ? kEthernetPortType : d.mapped ? kMappedPortType : SerialPortType(d.driver);
        list.Add(std::move(r));
    }
    // Device nodes come and go under other names here, so a port that is not there any more is
    // not offered; its record stays for the names that lead to it.
    for (const CPortDetailsEx& r : list.Snapshot())
        if (r.m_pfnCreator == &CPortCom::Create && r.m_bPresent && !seen.count(r.m_strPortName))
            list.SetPresent(r.m_strPortName, false);
    return true;
}

PortCreator SelectHidPortClass(CHidInfo& info) {
    for (auto detect : {&CPortHidCom::Detect, &CPortHidPos::Detect, &CPortHidSurePosSio::Detect,
                        &CPortHidSurePosFlash::Detect})
        if (PortCreator creator = detect(info)) return creator;
    return nullptr;
}

namespace {

constexpr DWORD kHidType = 6;
constexpr DWORD kClaimedHidType = 0x400000;
constexpr DWORD kBulkType = 0xA;

// What stands in the device's place when a text cannot be had.
constexpr const char* kNoProduct = "Device";
constexpr const char* kNoBulkDescription = "Unknown Bulk Device";

char HexDigit(int v) {
    return "0123456789abcdef"[v & 0xF];
}

}  // namespace

bool AddHidPorts(CPortDetailList& list) {
    int unnamed = 0;
    for (const plat::HidDeviceInfo& device : plat::HidApi().Enumerate()) {
        auto info = std::make_shared<CHidInfo>();
        if (!info->Read(device)) continue;
        info->m_strProduct = device.product.empty() ? kNoProduct : device.product;
        if (device.interfaceNumber >= 0 && device.interfaceNumber < 0x100)
            info->m_strInterfaceNumber = {HexDigit(device.interfaceNumber >> 4),
                                          HexDigit(device.interfaceNumber)};
        // Devices without a serial number are told apart by their place in this listing, so that
        // two of one kind do not share a name.
        info->m_strSerial = device.serial;
        if (info->m_strSerial.empty() || info->m_strSerial == "?")
            info->m_strSerial = "NoSerNum" + std::to_string(unnamed++);
        const PortCreator creator = SelectHidPortClass(*info);
        if (!creator) continue;
        info->FreePreparsedData();
        auto r = std::make_unique<CPortDetailsEx>();
        r->m_strName = info->m_strDisplayName;
        r->m_strOpenName = device.path;
        r->m_dwType = info->m_dwTypeCode | kHidType | (info->m_bNotYetClaimed ? 0 : kClaimedHidType);
        r->m_pfnCreator = creator;
        r->m_pExtra = std::move(info);
        list.Add(std::move(r));
    }
    return true;
}

bool AddBulkPorts(CPortDetailList& list) {
    int index = 0;
    for (const plat::UsbBulkDeviceInfo& device : plat::UsbApi().Enumerate()) {
        // An interface that a kernel driver serves is that driver's (a serial adapter shows up as
        // a serial port); one that a program holds through the USB library is still listed.
        if (!device.driver.empty() && device.driver != "usbfs") continue;
        auto r = std::make_unique<CPortDetailsEx>();
        r->m_strOpenName = device.path;
        r->m_dwType = kBulkType;
        r->m_strDescription = device.description.empty() ? kNoBulkDescription : device.description;
        r->m_strPortName = "Bulk" + std::to_string(++index);
        if (!device.serial.empty()) r->m_strName = r->m_strDescription + "  " + device.serial;
        r->m_pfnCreator = &CPortBulk::Create;
        list.Add(std::move(r));
    }
    return true;
}

bool EnumerateAllPorts() {
    CPortDetailList& list = DetectedPortList();
    AddComPorts(list);
    AddHidPorts(list);
    AddBulkPorts(list);
    return true;
}
