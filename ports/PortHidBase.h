// A HID device as a port: opening it by its device path, its report lengths (InLen and OutLen,
// each counting the report-number byte), building output reports, feature reports, and reading its
// input reports on the receive thread. The HID port classes say how a byte stream is packed into
// reports and taken out of them.
#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "platform/Sync.h"
#include "platform/devices/HidDevice.h"
#include "ports/HidInfo.h"
#include "ports/PortUsbBase.h"

class CPortHidBase : public CPortUsbBase {
public:
    CPortHidBase(CPortMan* owner, bool flag);
    ~CPortHidBase() override;

    // name: the device path. dcb and blockSize are not used: a HID port reads whole reports.
    bool Open(const std::string& name, const DCB* dcb, CPortDataFunctor* dataCallback, DWORD blockSize,
              CPortEventFunctor* eventCallback, DWORD eventMask) override;
    bool Close(bool keep) override;
    // Remembers blockSize as the requested block size and receives whole input reports.
    bool StartReceive(CPortDataFunctor* dataCallback, DWORD blockSize, CPortEventFunctor* eventCallback,
                      DWORD eventMask) override;
    // Ends a waiting write at once; later writes fail at once until the next open.
    void CancelIo() override;

    // One output report: header, data, zeros up to OutLen. False when it does not fit or the port
    // is not open.
    bool SendReport(const BYTE* header, DWORD headerLength, const BYTE* data, DWORD dataLength);
    // Writes length bytes as one report; true when all of them went out within 5 s (a report that
    // has not gone out by then is answered false, and goes out before the next one).
    bool WriteOverlapped(const BYTE* buffer, DWORD length);

    const HIDP_CAPS& Caps() const { return m_caps; }
    DWORD InLen() const { return m_caps.InputReportByteLength; }
    DWORD OutLen() const { return m_caps.OutputReportByteLength; }

    // Reports queued for the receiver beyond the usual depth, so none is lost while it is busy.
    static constexpr std::size_t kExtraInputBuffers = 1000;

protected:
    bool HasDevice() const override { return m_pDevice != nullptr; }
    std::unique_ptr<CReader> MakeReader() override;

    // Sends the feature report; true when the device took it.
    bool SendFeature(std::span<const BYTE> report);
    // Fetches the feature report named by report[0]; its length, or -1.
    int GetFeature(std::span<BYTE> report);
    // Chops data into reports of at most reserve bytes fewer than OutLen, each led by the header
    // that makeHeader gives for its length. False at the first report that does not go out (and
    // for a device whose reports leave no room).
    template <class MakeHeader>
    bool WriteChunked(const BYTE* data, DWORD count, DWORD reserve, MakeHeader makeHeader);

    HIDP_CAPS m_caps;
    std::vector<BYTE> m_outReport;
    std::atomic<DWORD> m_dwRequestedBlockSize{256};
    std::shared_ptr<plat::CHidDevice> m_pDevice;
    CEvent m_writeCancelled{true, false};
};

template <class MakeHeader>
bool CPortHidBase::WriteChunked(const BYTE* data, DWORD count, DWORD reserve, MakeHeader makeHeader) {
    if (!m_pDevice || (!data && count) || OutLen() <= reserve) return false;
    const DWORD room = OutLen() - reserve;
    for (DWORD done = 0; done < count;) {
        const DWORD n = std::min(room, count - done);
        const auto header = makeHeader(static_cast<BYTE>(n));
        if (!SendReport(header.data(), static_cast<DWORD>(header.size()), data + done, n)) return false;
        done += n;
    }
    return true;
}
