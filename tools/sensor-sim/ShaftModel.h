// The rotating shaft behind a simulated sensor: a speed that swings slowly around a working point,
// the angle that speed turns through, and a torque with a load ripple twice per revolution and a
// little noise. Everything is a pure function of time (and the sample number for the noise), so two
// runs of a test see the same values at the same moments.
//
// Shafts are numbered from 0. Each works at a speed and a load of its own, and the loads of shafts
// 0 to 7 lie in bands that do not meet (20, 30, 40 and 10 N*m, then the same turned backwards, each
// with a ripple of 4 N*m or less): whoever reads a value knows the shaft it came from by its level,
// and by its ripple's rhythm. Shafts 8 and up take the band of their number less 8, at their own
// speed.
//
// On a test bench the shaft stands still instead, under a load the bench sets (none, or a weight on
// the lever): each channel then reads that load, with the torque's noise.
#pragma once

#include <cstdint>

#include "tools/sensor-sim/SensorProfile.h"

namespace sensorsim {

class CShaftModel {
public:
    // Each sensor of a multi-sensor interface, and each of several sensors of their own, sits on a
    // shaft of its own (shaft 0, 1, ...), so that no two of them send the same values.
    explicit CShaftModel(int shaft = 0) : m_shaft(shaft) {}

    struct Reading {
        std::int16_t readingA = 0;  // calibrated, signed
        std::int16_t readingB = 0;
        std::uint16_t wordA = 32768;  // the converter's raw value, offset binary
        std::uint16_t wordB = 32768;
    };

    double SpeedRpm(double t) const;
    double AngleDeg(double t) const;  // 0 <= angle < 360
    double TorqueNm(double t, std::uint64_t noiseIndex) const;

    // The physical values of channels A and B while the shaft stands still.
    struct BenchLoad {
        double a = 0.0;
        double b = 0.0;
    };
    // nullptr: the shaft turns again.
    void SetBenchLoad(const BenchLoad* load);
    bool OnBench() const { return m_bOnBench; }

    // The channel readings at time t (seconds) for the given profile. The converter's raw value
    // depends on the load alone: it is the count the factory calibration turns into the load (plus
    // the control signal's step when it is on). The readings are the raw value through the
    // calibration the sensor works with: (raw + offset) x gain.
    Reading Read(const SensorProfile& profile, double t, std::uint64_t noiseIndex, bool controlOn) const;

    // The value in the channel's unit (N*m, rpm or degrees) that a reading stands for under the
    // calibration the sensor works with: the nominal count reads as the channel's full scale.
    static double ValueOf(const SensorProfile& profile, char channel, std::int16_t reading);
    static const char* UnitOf(ChannelSignal signal);

private:
    double WorkingSpeed() const;
    double SwingPeriod() const;
    double BaseTorque() const;
    double Ripple() const;
    int m_shaft;
    bool m_bOnBench = false;
    BenchLoad m_bench;
};

}  // namespace sensorsim
