// A HID device that carries a serial byte stream: output reports {0x00, 0x30, n, n bytes}, input
// reports with the count in byte 2 and the bytes from byte 3.
#pragma once

#include "ports/PortHidBase.h"

class CPortHidCom : public CPortHidBase {
public:
    using CPortHidBase::CPortHidBase;
    static std::unique_ptr<CPort> Create(CPortMan* owner, bool flag);
    // Takes the device (usage page 0xFFA0, usage 1): names it and returns the creator; else null.
    static PortCreator Detect(CHidInfo& info);

    bool ApplySettings() override { return true; }
    bool Write(const BYTE* buffer, DWORD count) override;
    bool WriteByte(BYTE byte) override;
    void OnReceived(const BYTE* report, DWORD length) override;
};
