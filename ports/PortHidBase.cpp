/*
 * Runs a HID device as a port. Open takes the device by path with a deep input queue, reads its
 * report lengths, sizes the output buffer and starts the receive loop, whose reader takes one
 * input report each time the device's report event fires. Writes build an output report of exactly
 * OutLen bytes and send it with a timeout that CancelIo or Close can cut short. The reader and
 * each write hold their own shared copy of the device, so Close resetting m_pDevice does not pull
 * it from under them.
 */
#include "ports/PortHidBase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ports/PortDetailList.h"

namespace {

// The input reports a HID driver keeps by default.
constexpr std::size_t kDefaultInputBuffers = 32;

// Reader for the receive loop: it waits on the device's report event, and nothing needs starting
// or cancelling for each read.
class CHidReader : public CPortUsbBase::CReader {
public:
    using ReadResult = CPortUsbBase::ReadResult;
    explicit CHidReader(std::shared_ptr<plat::CHidDevice> device) : m_pDevice(std::move(device)) {}
    ReadResult Start(std::span<BYTE>) override { return {}; }
    CEvent& Done() override { return m_pDevice->ReportEvent(); }
    ReadResult Finish(std::span<BYTE> buffer) override {
        const int n = m_pDevice->TakeReport(buffer);
        // A positive count is one whole report; zero means no report was waiting and gives the
        // default result.
        if (n > 0) return {ReadResult::Done, static_cast<DWORD>(n), 0, false};
        if (n == 0) return {};
        const int error = m_pDevice->Error();
        // A failure for which the device recorded no error is reported as EIO.
        return {ReadResult::Failed, 0, static_cast<DWORD>(error ? error : EIO), true};
    }
    void Cancel() override {}

private:
    const std::shared_ptr<plat::CHidDevice> m_pDevice;
};

}  // namespace

CPortHidBase::CPortHidBase(CPortMan* owner, bool flag) : CPortUsbBase(owner, flag) {}

CPortHidBase::~CPortHidBase() {
    // Closes the device first, then waits for the receive loop to end.
    CPortHidBase::Close(false);
    WaitReceiveEnded();
}

bool CPortHidBase::Open(const std::string& name, const DCB*, CPortDataFunctor* dataCallback, DWORD,
                        CPortEventFunctor* eventCallback, DWORD eventMask) {
    if (m_pDevice) return true;
    std::shared_ptr<plat::CHidDevice> device =
        plat::CHidDevice::Open(name, kDefaultInputBuffers + kExtraInputBuffers);
    if (!device) return false;
    const plat::HidDeviceInfo& info = device->Info();
    m_caps = CapsFromDescriptor(info.usagePage, info.usage, device->Reports());
    // One byte longer than OutLen, but SendReport writes only the first OutLen bytes; an empty
    // buffer is how SendReport sees that the port is closed.
    m_outReport.assign(OutLen() + 1, 0);
    m_pDevice = std::move(device);
    // Clears a cancel left by CancelIo or an earlier Close, so writes work again.
    m_writeCancelled.ResetEvent();
    m_strDevicePath = name;
    const auto record = DetectedPortList().FindRecord(name);
    // Empty when the detected list has no record for this path.
    m_strPortName = record ? record->m_strPortName : std::string();
    // Every failure from here on closes the device again, so it is never left held.
    if (!StartReceive(dataCallback, InLen() + 1, eventCallback, eventMask)) {
        Close(false);
        return false;
    }
    return true;
}

bool CPortHidBase::Close(bool) {
    if (!m_pDevice) return true;
    // Set before StopReceive so that a write waiting in another thread returns; writes then fail
    // until the next Open.
    m_writeCancelled.SetEvent();
    StopReceive();
    m_pDevice.reset();
    WakeReader();
    m_outReport.clear();
    return true;
}

void CPortHidBase::CancelIo() {
    m_writeCancelled.SetEvent();
}

bool CPortHidBase::StartReceive(CPortDataFunctor* dataCallback, DWORD blockSize,
                                CPortEventFunctor* eventCallback, DWORD eventMask) {
    m_dwRequestedBlockSize = blockSize;
    // The loop always reads InLen bytes, one whole input report, whatever blockSize asks;
    // blockSize is only kept for a subclass to use.
    return CPort::StartReceive(dataCallback, InLen(), eventCallback, eventMask);
}

std::unique_ptr<CPortUsbBase::CReader> CPortHidBase::MakeReader() {
    auto device = m_pDevice;
    if (!device) return nullptr;
    return std::make_unique<CHidReader>(std::move(device));
}

bool CPortHidBase::SendReport(const BYTE* header, DWORD headerLength, const BYTE* data, DWORD dataLength) {
    // With OutLen 64, a 3-byte header with 61 data bytes fits exactly; 62 data bytes are refused.
    if (m_outReport.empty() || dataLength >= OutLen() || headerLength + dataLength > OutLen()) return false;
    std::fill(m_outReport.begin(), m_outReport.end(), 0);
    if (headerLength) std::memcpy(m_outReport.data(), header, headerLength);
    if (dataLength) std::memcpy(m_outReport.data() + headerLength, data, dataLength);
    return WriteOverlapped(m_outReport.data(), OutLen());
}

bool CPortHidBase::WriteOverlapped(const BYTE* buffer, DWORD length) {
    // The local copy keeps the device alive if Close resets m_pDevice during the write.
    const auto device = m_pDevice;
    if (!device || !buffer || m_writeCancelled.IsSet()) return false;
    return device->WriteReport(std::span<const BYTE>(buffer, length), kWriteTimeoutMs, m_writeCancelled);
}

bool CPortHidBase::SendFeature(std::span<const BYTE> report) {
    const auto device = m_pDevice;
    return device && device->SendFeature(report) >= 0;
}

int CPortHidBase::GetFeature(std::span<BYTE> report) {
    const auto device = m_pDevice;
    return device ? device->GetFeature(report) : -1;
}
