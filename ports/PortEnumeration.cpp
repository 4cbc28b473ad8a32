#include "ports/PortEnumeration.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>

#include "platform/devices/SerialEnumeration.h"
#include "ports/PortCom.h"
#include "ports/PortDetailList.h"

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
        r->m_dwType = d.mapped ? kMappedPortType : SerialPortType(d.driver);
        list.Add(std::move(r));
    }
    // Device nodes come and go under other names here, so a port that is not there any more is
    // not offered; its record stays for the names that lead to it.
    for (const CPortDetailsEx& r : list.Snapshot())
        if (r.m_pfnCreator == &CPortCom::Create && r.m_bPresent && !seen.count(r.m_strPortName))
            list.SetPresent(r.m_strPortName, false);
    return true;
}

bool AddHidPorts(CPortDetailList&) {
    return true;
}

bool AddBulkPorts(CPortDetailList&) {
    return true;
}

bool EnumerateAllPorts() {
    CPortDetailList& list = DetectedPortList();
    AddComPorts(list);
    AddHidPorts(list);
    AddBulkPorts(list);
    return true;
}
