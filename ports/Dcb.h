// The settings of one port: which port (its name and the name it is opened with), the device
// control block with baud rate, data bits, parity, stop bits and flow control, the flow-control mode
// in which the application drives RTS and DTR itself, the port manager's state, and a profile
// section under which the settings can be saved. The application writes BaudRate, ByteSize, Parity
// and StopBits of m_dcb directly and chooses the flow control with SetFlowControl.
#pragma once

#include <string>

#include "platform/WinTypes.h"
#include "platform/devices/CommTypes.h"

// Flow-control modes of SetFlowControl.
constexpr int FLOW_NONE = 0;
constexpr int FLOW_XONXOFF = 1;
constexpr int FLOW_RTSCTS = 2;
constexpr int FLOW_DTRDSR = 3;
constexpr int FLOW_MANUAL = 4;

class CDcb {
public:
    CDcb();
    virtual ~CDcb() = default;
    CDcb(const CDcb&) = default;
    CDcb& operator=(const CDcb&) = default;

    // Sets the flow-control bits of the DCB for mode 0 to 4; other modes change nothing.
    void SetFlowControl(int mode);
    // Writes the settings to the profile section; nothing when the section is empty.
    void SaveToProfile();

    int m_nPortState = 4;           // the port manager's state (PortManState)
    BOOL m_bManualRts = 0;          // mode 4: the application drives RTS
    BOOL m_bManualDtr = 0;          // mode 4: the application drives DTR
    std::string m_strPortName;      // as the user sees it; after an open the detected port's name
    std::string m_strSymbolicLink;  // what the port object opens: the detected port's open name
    DCB m_dcb;
    std::string m_strProfileSection;
    bool m_bConfigured = false;  // true after a successful open; marks pending settings
};
