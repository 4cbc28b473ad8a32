// One detected port: the names it is addressed by, the path that opens it, whether it is plugged
// in, and the port class to create for it.
#pragma once

#include <memory>
#include <string>

#include "platform/WinTypes.h"
#include "ports/HidInfo.h"
#include "ports/Port.h"

class CPortDetailsEx {
public:
    std::shared_ptr<const CHidInfo> m_pExtra;  // what enumeration learnt of a HID device
    std::string m_strName;                     // canonical name: "COM3   Communications Port (/dev/ttyS0)"
    std::string m_strDescription;              // device description, the device's path in parentheses
    std::string m_strFriendlyName;             // "Communications Port (COM3)"
    std::string m_strPortName;                 // short port name: "COM3"
    std::string m_strOpenName;                 // what the port object opens: the device node
    std::string m_strInterfacePath;            // a stable link to the device, or the device node
    bool m_bPresent = false;
    PortCreator m_pfnCreator = &CreatePlainPort;
    DWORD m_dwType = 1;  // port type; a record with type 0 is never offered
};
