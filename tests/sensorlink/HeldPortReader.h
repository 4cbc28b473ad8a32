// A port's receive thread held in the middle of a hand-over, as a busy computer holds it by not
// running it: what the device receives meanwhile stays in the device, counted as come but not read.
// The bytes the thread hands over are kept for the test, which hands them to the link on the UI
// thread once it lets the thread go.
//
//   CHeldPortReader reader;
//   port.Open(name, &reader.Callback(), 256);
//   { std::unique_lock hold(reader.gate); ... }          // held while the lock is kept
//   reader.HandOver([&](auto bytes) { link.COM_OnReceive(bytes.size(), bytes.data()); });
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"
#include "ports/PortFunctor.h"

class CHeldPortReader {
public:
    // Locked by the test: the receive thread waits in its next hand-over until it is unlocked.
    std::mutex gate;
    // Hand-overs the receive thread has begun.
    std::atomic<int> calls{0};

    CPortDataFunctor& Callback() { return m_callback; }

    // UI thread: hands what the receive thread has handed over so far to `to`, if anything.
    void HandOver(const std::function<void(std::span<const std::uint8_t>)>& to) {
        std::vector<std::uint8_t> bytes;
        {
            std::lock_guard lock(m_bytesLock);
            bytes = std::exchange(m_bytes, {});
        }
        if (!bytes.empty()) to(bytes);
    }

private:
    bool OnData(const BYTE* data, unsigned int count) {
        ++calls;
        std::lock_guard wait(gate);
        std::lock_guard lock(m_bytesLock);
        m_bytes.insert(m_bytes.end(), data, data + count);
        return true;
    }

    std::mutex m_bytesLock;
    std::vector<std::uint8_t> m_bytes;
    TSpecificPortFunctor2<CHeldPortReader, bool, const BYTE*, unsigned int> m_callback{
        this, &CHeldPortReader::OnData};
};
