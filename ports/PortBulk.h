// A USB bulk interface as a port: its bulk IN endpoint read on the receive thread, its bulk OUT
// endpoint written directly; the bytes travel unchanged.
#pragma once

#include <memory>

#include "platform/devices/UsbBulkDevice.h"
#include "ports/PortUsbBase.h"

class CPortBulk : public CPortUsbBase {
public:
    CPortBulk(CPortMan* owner, bool flag);
    ~CPortBulk() override;
    static std::unique_ptr<CPort> Create(CPortMan* owner, bool flag);

    // name: where the interface sits (the record's open name). True when the interface is open
    // and reception runs; on any failure nothing stays open. dcb is not used.
    bool Open(const std::string& name, const DCB* dcb, CPortDataFunctor* dataCallback, DWORD blockSize,
              CPortEventFunctor* eventCallback, DWORD eventMask) override;
    bool Close(bool keep) override;
    // True when all bytes went out within 5 s; a write that does not is cancelled before this
    // returns.
    bool Write(const BYTE* buffer, DWORD count) override;
    bool WriteByte(BYTE byte) override;
    void CancelIo() override;
    void OnReceived(const BYTE* data, DWORD length) override;

protected:
    bool HasDevice() const override { return m_pDevice != nullptr; }
    std::unique_ptr<CReader> MakeReader() override;

private:
    std::shared_ptr<plat::CUsbBulkDevice> m_pDevice;
};
