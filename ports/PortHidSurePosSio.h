// A point-of-sale HID device that announces data with status reports and hands it over as feature
// report 0: output reports {0x00, n + 4, 0x00, 0x08, 0x00, n bytes}.
#pragma once

#include "ports/PortHidBase.h"

class CPortHidSurePosSio : public CPortHidBase {
public:
    using CPortHidBase::CPortHidBase;
    static std::unique_ptr<CPort> Create(CPortMan* owner, bool flag);
    static PortCreator Detect(CHidInfo& info);

    bool ApplySettings() override { return true; }
    bool Write(const BYTE* buffer, DWORD count) override;
    bool WriteByte(BYTE byte) override;
    void OnReceived(const BYTE* report, DWORD length) override;
};
