// The port class of every detected serial port: a serial port that takes its settings from the
// owning port manager.
#pragma once

#include <memory>

#include "ports/CommSpecialBaudLayer.h"

class CPortCom : public CCommSpecialBaudLayer {
public:
    using CCommSpecialBaudLayer::CCommSpecialBaudLayer;

    static std::unique_ptr<CPort> Create(CPortMan* owner, bool flag);

    // Applies the owner's current settings (not the copy the open was given).
    bool ApplySettings() override;
    DWORD GetBaudrateFor(const std::string& name) override;
    bool IsComPort() override;
};
