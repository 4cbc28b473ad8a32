/*
 * Gives one port's settings their defaults, turns a flow-control mode into the DCB's handshake and
 * XON/XOFF bits, and writes the settings to the application profile.
 */
#include "ports/Dcb.h"

#include "platform/Profile.h"
#include "ports/FakeBaud2.h"
#include "ports/StringHistory.h"

// Defaults: 9600 baud, 8 data bits, no parity, one stop bit, DTR held on and RTS as a hardware
// handshake.
CDcb::CDcb() : m_strPortName("COM1:") {
    m_dcb.DCBlength = 28;
    m_dcb.BaudRate = 9600;
    m_dcb.fParity = 1;
    m_dcb.fDtrControl = DTR_CONTROL_ENABLE;
    m_dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    m_dcb.ByteSize = 8;
    m_dcb.Parity = NOPARITY;
    m_dcb.StopBits = ONESTOPBIT;
}

void CDcb::SetFlowControl(int mode) {
    // Out-of-range modes return before any field is touched.
    if (mode < FLOW_NONE || mode > FLOW_MANUAL) return;
    m_dcb.fOutxCtsFlow = mode == FLOW_RTSCTS;
    m_dcb.fOutxDsrFlow = mode == FLOW_DTRDSR;
    // In manual mode the DTR and RTS control values stay as they were, because the application
    // drives both lines itself. Example: FLOW_RTSCTS gives CTS output flow, RTS handshake, DTR
    // enabled, and XON/XOFF off in both directions.
    if (mode != FLOW_MANUAL) {
        m_dcb.fDtrControl = mode == FLOW_DTRDSR ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
        m_dcb.fRtsControl = mode == FLOW_RTSCTS ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    }
    m_dcb.fOutX = mode == FLOW_XONXOFF;
    m_dcb.fInX = mode == FLOW_XONXOFF;
    m_bManualRts = mode == FLOW_MANUAL;
    m_bManualDtr = mode == FLOW_MANUAL;
}

void CDcb::SaveToProfile() {
    if (m_strProfileSection.empty()) return;
    CProfile& p = plat::AppProfile();
    const std::string& s = m_strProfileSection;
    // Auto-flush stays off for the whole batch, including the hidden-port and special-baud
    // sections written last, and is turned back on only at the end.
    p.SetAutoFlush(false);
    p.WriteInt(s, "DataSize", m_dcb.ByteSize);
    p.WriteInt(s, "Rts", m_dcb.fRtsControl);
    p.WriteInt(s, "Dtr", m_dcb.fDtrControl);
    p.WriteInt(s, "Cts", m_dcb.fOutxCtsFlow);
    p.WriteInt(s, "Dsr", m_dcb.fOutxDsrFlow);
    p.WriteInt(s, "ManualRts", m_bManualRts ? 1 : 0);
    p.WriteInt(s, "ManualDtr", m_bManualDtr ? 1 : 0);
    p.WriteInt(s, "RxXonXoff", m_dcb.fInX);
    p.WriteInt(s, "TxXonXoff", m_dcb.fOutX);
    p.WriteInt(s, "BaudRate", static_cast<int>(m_dcb.BaudRate));
    p.WriteInt(s, "ParitySetting", m_dcb.Parity);
    p.WriteInt(s, "StopBits", m_dcb.StopBits);
    p.WriteInt(s, "OffLine", m_nPortState);
    p.WriteString(s, "SymbolicLink", m_strSymbolicLink);
    p.WriteString(s, "DisplayName", m_strPortName);
    SaveHiddenPorts();
    SaveSpecialBaudrates();
    p.SetAutoFlush(true);
}
