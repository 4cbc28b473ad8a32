/*
 * Creates serial port objects and sets their behaviour: settings come from the owning manager, no
 * baud rate comes from a name, and each object reports itself as a COM port.
 */
#include "ports/PortCom.h"

#include "ports/PortMan.h"

std::unique_ptr<CPort> CPortCom::Create(CPortMan* owner, bool flag) {
    return std::make_unique<CPortCom>(owner, flag);
}

bool CPortCom::ApplySettings() {
    // Without an owner the settings last applied are applied again.
    return ApplyDcb(m_pOwner ? &m_pOwner->m_dcb : &m_dcbApplied);
}

DWORD CPortCom::GetBaudrateFor(const std::string&) {
    return 0;
}

bool CPortCom::IsComPort() {
    return true;
}
