/*
 * Wraps a USB bulk device as a port. Open opens the device, takes its port name from the detected
 * list and starts reception. The receive thread gets a CBulkReader from MakeReader that shares the
 * device and turns its read results into the base class's ReadResult. Writes go straight to the
 * device with a time-out. Close cancels transfers, stops reception, drops its reference and wakes
 * the reader.
 */
#include "ports/PortBulk.h"

#include <cerrno>

#include "ports/PortDetailList.h"

namespace {

// Turns a device status into an errno-style number; any status not listed here becomes EIO.
DWORD ErrorNumber(plat::UsbStatus status) {
    switch (status) {
        case plat::UsbStatus::NoDevice:
            return ENODEV;
        case plat::UsbStatus::Stall:
            return EPIPE;
        case plat::UsbStatus::Overflow:
            return EOVERFLOW;
        case plat::UsbStatus::TimedOut:
            return ETIMEDOUT;
        case plat::UsbStatus::Cancelled:
            return ECANCELED;
        default:
            return EIO;
    }
}

class CBulkReader : public CPortUsbBase::CReader {
public:
    using ReadResult = CPortUsbBase::ReadResult;
    // Holding its own reference keeps the device alive for a read in progress even after Close has
    // reset the port's pointer.
    explicit CBulkReader(std::shared_ptr<plat::CUsbBulkDevice> device) : m_pDevice(std::move(device)) {}
    ReadResult Start(std::span<BYTE> buffer) override {
        // A read that started gives an empty result while it runs; one that could not start
        // collects its status at once.
        if (m_pDevice->StartRead(buffer.size())) return {};
        std::size_t n = 0;
        return Failure(m_pDevice->TakeRead(buffer, &n));
    }
    CEvent& Done() override { return m_pDevice->ReadDone(); }
    ReadResult Finish(std::span<BYTE> buffer) override {
        std::size_t n = 0;
        const plat::UsbStatus status = m_pDevice->TakeRead(buffer, &n);
        // Only Completed counts as data, with n bytes in buffer.
        if (status == plat::UsbStatus::Completed) return {ReadResult::Done, static_cast<DWORD>(n), 0, false};
        return Failure(status);
    }
    void Cancel() override { m_pDevice->CancelRead(); }

private:
    static ReadResult Failure(plat::UsbStatus status) {
        // The last field is set only for NoDevice, so the loop can tell a vanished device from
        // another error.
        return {ReadResult::Failed, 0, ErrorNumber(status), status == plat::UsbStatus::NoDevice};
    }
    const std::shared_ptr<plat::CUsbBulkDevice> m_pDevice;
};

}  // namespace

CPortBulk::CPortBulk(CPortMan* owner, bool flag) : CPortUsbBase(owner, flag) {}

CPortBulk::~CPortBulk() {
    Close(false);
    WaitReceiveEnded();
}

std::unique_ptr<CPort> CPortBulk::Create(CPortMan* owner, bool flag) {
    return std::make_unique<CPortBulk>(owner, flag);
}

bool CPortBulk::Open(const std::string& name, const DCB*, CPortDataFunctor* dataCallback, DWORD blockSize,
                     CPortEventFunctor* eventCallback, DWORD eventMask) {
    // An open port returns true without reopening, and the new callbacks and name are ignored.
    if (m_pDevice) return true;
    // Both endpoints come with the one interface: either both are open or neither is.
    std::shared_ptr<plat::CUsbBulkDevice> device = plat::CUsbBulkDevice::Open(name);
    if (!device) return false;
    m_pDevice = std::move(device);
    m_strDevicePath = name;
    const auto record = DetectedPortList().FindRecord(name);
    // A name missing from the detected list leaves the port name empty.
    m_strPortName = record ? record->m_strPortName : std::string();
    if (!StartReceive(dataCallback, blockSize, eventCallback, eventMask)) {
        // Close undoes the partial open, so a failed start leaves no device.
        Close(false);
        return false;
    }
    return true;
}

bool CPortBulk::Close(bool) {
    if (!m_pDevice) return true;
    // Outstanding transfers are cancelled before StopReceive waits for the loop.
    m_pDevice->Cancel();
    StopReceive();
    // The last reference cancels and waits for what is still out, then closes the interface.
    m_pDevice.reset();
    WakeReader();
    return true;
}

void CPortBulk::CancelIo() {
    // The local copy keeps the device alive through Cancel even if Close resets the member
    // meanwhile.
    if (auto device = m_pDevice) device->Cancel();
}

bool CPortBulk::Write(const BYTE* buffer, DWORD count) {
    const auto device = m_pDevice;
    // A null buffer is accepted only with a count of zero.
    if (!device || (!buffer && count)) return false;
    std::size_t written = 0;
    // A completed status with fewer bytes than asked still counts as failure.
    return device->Write(std::span<const BYTE>(buffer, count), kWriteTimeoutMs, &written) ==
               plat::UsbStatus::Completed &&
           written == count;
}

bool CPortBulk::WriteByte(BYTE byte) {
    return Write(&byte, 1);
}

void CPortBulk::OnReceived(const BYTE* data, DWORD length) {
    Deliver(data, length);
}

std::unique_ptr<CPortUsbBase::CReader> CPortBulk::MakeReader() {
    auto device = m_pDevice;
    if (!device) return nullptr;
    return std::make_unique<CBulkReader>(std::move(device));
}
