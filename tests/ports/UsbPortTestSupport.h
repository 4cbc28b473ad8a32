// What the USB port tests share: a port object with a receive thread, as a port manager gives it
// one, and callbacks that collect what the receive thread hands over.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ports/Port.h"
#include "ports/PortFunctor.h"
#include "ports/ThreadMan.h"

namespace porttest {

// Creates the port with no window and links it and the thread manager both ways. threads is
// declared before port, so it already exists when the port is handed its address.
struct StandalonePort {
    explicit StandalonePort(PortCreator create) : port(create(nullptr, false)) {
        port->SetThreadMan(&threads);
        threads.SetPort(port.get());
    }
    // Closes the port, then detaches the thread manager before the port is freed, so the manager
    // holds no pointer to a destroyed port.
    ~StandalonePort() {
        port->Close(false);
        threads.SetPort(nullptr);
        port.reset();
    }
    CThreadMan threads;
    std::unique_ptr<CPort> port;
};

// Both callbacks run on the port's receive thread while the test thread reads. So every access
// takes the mutex, and readers get copies rather than references.
class Collector : public CPortDataFunctor, public CPortEventFunctor {
public:
    bool operator()(const BYTE* data, unsigned int count) override {
        std::lock_guard lock(m_mutex);
        m_blocks.emplace_back(reinterpret_cast<const char*>(data), count);
        return true;
    }
    bool operator()(DWORD bits, DWORD value) override {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(bits, value);
        return true;
    }
    std::vector<std::string> Blocks() {
        std::lock_guard lock(m_mutex);
        return m_blocks;
    }
    std::string Received() {
        std::string all;
        for (const auto& b : Blocks()) all += b;
        return all;
    }
    std::vector<std::pair<DWORD, DWORD>> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_blocks;
    std::vector<std::pair<DWORD, DWORD>> m_events;
};

// Each value is cast to BYTE, keeping its low eight bits. A shorter result is zero-padded up to
// padTo; a longer one is left as it is.
inline std::vector<BYTE> Bytes(std::initializer_list<int> values, std::size_t padTo = 0) {
    std::vector<BYTE> v;
    for (int x : values) v.push_back(static_cast<BYTE>(x));
    if (v.size() < padTo) v.resize(padTo, 0);
    return v;
}

}  // namespace porttest
