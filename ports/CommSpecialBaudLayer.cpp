/*
 * Copies dcb, when given, into the applied settings, swaps in the owner port's special-baud rate,
 * then applies them through CComm2.
 */
#include "ports/CommSpecialBaudLayer.h"

#include "ports/FakeBaud2.h"
#include "ports/PortMan.h"

bool CCommSpecialBaudLayer::ApplyDcb(const DCB* dcb) {
    if (dcb) m_dcbApplied = *dcb;
    const std::string portName = m_pOwner ? m_pOwner->m_strPortName : std::string();
    m_dcbApplied.BaudRate = SubstituteBaudrate(portName, m_dcbApplied.BaudRate);
    return CComm2::ApplySettings();
}
