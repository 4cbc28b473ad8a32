// The simulated sensors: a set of pseudo-terminal ports served by one I/O thread, each entered into
// the device map so that the program's port enumeration lists it as a COM port.
//
// Test use:
//
//     sensorsim::CSensorSim sim;
//     int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
//     ASSERT_TRUE(sim.Start());
//     ... open sim.Port(port).SlavePath() (or find sim.Port(port).ComName()) with the program ...
//     EXPECT_EQ(sim.Port(port).WrittenBlocks().back().frame, expected);
//     sim.Port(port).SkipRecords(2);   // faults at run time
//
// Ports are added before Start(); Stop() (or the destructor) closes every pseudo-terminal and takes
// the entries out of the device map again. The I/O thread never touches the caller's event loop: it
// polls the masters itself and paces streams by CLOCK_MONOTONIC deadlines.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/sensor-sim/SimPort.h"

namespace sensorsim {

std::int64_t NowNs();  // CLOCK_MONOTONIC

// Records a second of stream at a rate code carries: the record period is 0.2 ms per code step.
double RecordsPerSecond(std::uint8_t rateCode);
// The rate code the program sends for a streamed rate index (0 to 12; others give the default 25).
std::uint8_t RateCodeForIndex(int rateIndex);

class CSensorSim {
public:
    CSensorSim();
    ~CSensorSim();
    CSensorSim(const CSensorSim&) = delete;
    CSensorSim& operator=(const CSensorSim&) = delete;

    // One sensor on its own port; returns the port index.
    int AddSensor(SensorProfile profile, PortOptions options = {});
    // `count` sensors of the profile, each on its own port with a serial number of its own (123456,
    // 123457, ...) and on a shaft of its own (0, 1, ...), as sensors of one kind on a bench are.
    // Returns the port indexes.
    std::vector<int> AddSensors(const SensorProfile& profile, int count, PortOptions options = {});
    // A silent port or a chattering non-sensor device (options.kind says which).
    int AddDevice(PortOptions options);
    // A multi-sensor interface of 1 to 4 ports (slot 0 the master): sensors of profile "multi" with
    // one serial number, positions 1..n and count n. Returns the port indexes in slot order.
    std::vector<int> AddMultiSensorInterface(int ports, PortOptions options = {},
                                             std::uint32_t serial = 777001);
    // The five ports a search test needs, in this order: a sensor at 230400, a sensor at 115200, a
    // silent port, a noisy non-sensor device, a sensor already streaming (at 115200).
    std::vector<int> AddSearchScenario();

    bool Start(std::string* error = nullptr);
    void Stop();
    bool Running() const { return m_thread.joinable(); }

    int PortCount() const { return static_cast<int>(m_ports.size()); }
    CSimPort& Port(int index) { return *m_ports.at(index); }

    // Time since Start() in seconds: the shaft model's clock.
    double SecondsAt(std::int64_t nowNs) const { return (nowNs - m_startNs) * 1e-9; }

    // A line per event on every port (opened and closed by the program, requests, answers, streams,
    // power) to the given stream, for a person or a script that watches what the program does.
    // Null (the default) traces nothing. Set before Start().
    void SetTrace(std::FILE* out) { m_trace = out; }

private:
    friend class CSimPort;

    void Run();
    void Wake();
    void StartGroupLocked(int group, char channels, std::uint8_t rateCode, std::int64_t now);
    void StopGroupLocked(int group);

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CSimPort>> m_ports;
    // Every slave path the ports have had: a port plugged in again never takes one of them.
    std::set<std::string> m_usedPaths;
    std::vector<std::vector<int>> m_groups;
    std::thread m_thread;
    bool m_stopRequested = false;
    int m_wakeFd = -1;
    std::int64_t m_startNs = 0;
    std::FILE* m_trace = nullptr;
};

}  // namespace sensorsim
