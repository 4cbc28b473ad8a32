// A point-of-sale HID device in its firmware-update mode: the caller writes whole output reports,
// and every input report is passed on as it came.
#pragma once

#include "ports/PortHidBase.h"

class CPortHidSurePosFlash : public CPortHidBase {
public:
    using CPortHidBase::CPortHidBase;
    static std::unique_ptr<CPort> Create(CPortMan* owner, bool flag);
    static PortCreator Detect(CHidInfo& info);

    bool ApplySettings() override { return true; }
    bool Write(const BYTE* buffer, DWORD count) override;
    void OnReceived(const BYTE* report, DWORD length) override;
};
