// A point-of-sale HID device: output reports {0xFD, n, n bytes}, input reports with the count in
// byte 1 and the bytes from byte 5, and an enable switch (feature report 0xFE) that is on while the
// port is open and off when it is closed for good.
#pragma once

#include "ports/PortHidBase.h"

class CPortHidPos : public CPortHidBase {
public:
    using CPortHidBase::CPortHidBase;
    ~CPortHidPos() override;
    static std::unique_ptr<CPort> Create(CPortMan* owner, bool flag);
    static PortCreator Detect(CHidInfo& info);

    bool Open(const std::string& name, const DCB* dcb, CPortDataFunctor* dataCallback, DWORD blockSize,
              CPortEventFunctor* eventCallback, DWORD eventMask) override;
    bool ApplySettings() override;
    // keep false switches the device off first; keep true leaves it on.
    bool Close(bool keep) override;
    bool Write(const BYTE* buffer, DWORD count) override;
    bool WriteByte(BYTE byte) override;
    void OnReceived(const BYTE* report, DWORD length) override;

    bool SetEnableFeature(bool on);
};
