// The serial port with the per-port baud-rate substitution of the special-baud table applied to
// the settings before they reach the device.
#pragma once

#include "ports/Comm2.h"

class CCommSpecialBaudLayer : public CComm2 {
public:
    using CComm2::CComm2;

    // Applies dcb with its baud rate substituted for the owner's port.
    virtual bool ApplyDcb(const DCB* dcb);
};
