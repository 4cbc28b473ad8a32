#pragma once
// The sensor link as the frame's own sources work it: the frame makes it, passes it the ports'
// messages and its timer steps, and keeps it as the link's front door (ISensorLink) for everyone else.

#include "app/MainFrame.h"
#include "sensorlink/ComPort.h"

inline auto& CMainFrame::OwnLink() {
    return static_cast<CComPort&>(*m_pLink);
}
inline const auto& CMainFrame::OwnLink() const {
    return static_cast<const CComPort&>(*m_pLink);
}
