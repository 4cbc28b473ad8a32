#include "tools/sensor-sim/ShaftModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace sensorsim {

namespace {

constexpr double kWorkingSpeed = 1500.0;  // rpm
constexpr double kSpeedSwing = 500.0;
constexpr double kSwingPeriod = 8.0;  // seconds
constexpr double kBaseTorque = 20.0;  // N*m
constexpr double kRipple = 4.0;
constexpr double kNoise = 0.05;

struct Calibration {
    double gainA = 1.0, gainB = 1.0;
    int offsetA = 0, offsetB = 0;
    int nominalA = 20000, nominalB = 10000;
};

// The calibration the sensor works with, as its status reports it.
Calibration ActiveCalibration(const SensorProfile& p) {
    Calibration c;
    const int state = p.CalibrationState();
    if (state < 2) return c;
    const Block& b = p.blocks[state == 3 ? 6 : 5];
    auto u16 = [&](int offset) { return wire::GetU16(std::span(b).subspan(offset)); };
    c.gainA = u16(5) / 32768.0;
    c.offsetA = static_cast<std::int16_t>(u16(7));
    c.gainB = u16(9) / 32768.0;
    c.offsetB = static_cast<std::int16_t>(u16(11));
    c.nominalA = u16(17) ? u16(17) : c.nominalA;
    c.nominalB = u16(19) ? u16(19) : c.nominalB;
    return c;
}

// A small, reproducible noise in [-1, 1] from the sample number.
double Noise(std::uint64_t n) {
    n ^= n >> 33;
    n *= 0xff51afd7ed558ccdULL;
    n ^= n >> 33;
    return static_cast<double>(n % 20001) / 10000.0 - 1.0;
}

std::int16_t Clamp16(double v) {
    return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

}  // namespace

double CShaftModel::WorkingSpeed() const {
    return kWorkingSpeed + 350.0 * m_shaft;
}

double CShaftModel::SwingPeriod() const {
    return kSwingPeriod + 3.0 * m_shaft;
}

double CShaftModel::SpeedRpm(double t) const {
    return WorkingSpeed() + kSpeedSwing * std::sin(2 * std::numbers::pi * t / SwingPeriod());
}

double CShaftModel::AngleDeg(double t) const {
    // The integral of the speed (rpm -> degrees per second is x6).
    const double period = SwingPeriod();
    const double turns = WorkingSpeed() * t + kSpeedSwing * period / (2 * std::numbers::pi) *
                                                  (1 - std::cos(2 * std::numbers::pi * t / period));
    return std::fmod(6.0 * turns, 360.0);
}

double CShaftModel::TorqueNm(double t, std::uint64_t noiseIndex) const {
    const double angle = AngleDeg(t) * std::numbers::pi / 180.0;
    return kBaseTorque + 4.0 * m_shaft + kRipple * std::sin(2 * angle) + kNoise * Noise(noiseIndex);
}

CShaftModel::Reading CShaftModel::Read(const SensorProfile& p, double t, std::uint64_t noiseIndex,
                                       bool controlOn) const {
    const Calibration cal = ActiveCalibration(p);
    auto physical = [&](const ChannelModel& ch) {
        switch (ch.signal) {
            case ChannelSignal::Speed:
                return SpeedRpm(t);
            case ChannelSignal::Angle:
                return AngleDeg(t);
            case ChannelSignal::Torque:
                break;
        }
        return TorqueNm(t, noiseIndex);
    };
    // Uncalibrated converter counts; the control signal adds half the nominal count to a torque
    // bridge, the way a shunt resistor would.
    auto counts = [&](const ChannelModel& ch, int nominal) {
        double c = physical(ch) / ch.fullScale * nominal;
        if (controlOn && ch.signal == ChannelSignal::Torque) c += nominal / 2.0;
        return c;
    };
    const double rawA = counts(p.channelA, cal.nominalA);
    const double rawB = counts(p.channelB, cal.nominalB);
    Reading r;
    r.wordA = static_cast<std::uint16_t>(Clamp16(rawA) + 32768);
    r.wordB = static_cast<std::uint16_t>(Clamp16(rawB) + 32768);
    r.readingA = Clamp16(rawA * cal.gainA + cal.offsetA);
    r.readingB = Clamp16(rawB * cal.gainB + cal.offsetB);
    return r;
}

}  // namespace sensorsim
