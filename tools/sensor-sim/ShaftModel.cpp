#include "tools/sensor-sim/ShaftModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace sensorsim {

namespace {

constexpr double kWorkingSpeed = 1500.0;  // rpm
constexpr double kSpeedSwing = 500.0;
constexpr double kSwingPeriod = 8.0;  // seconds
// The loads of shafts 0 to 7 (N*m): bands 10 N*m apart on a sensor of 50 N*m, whose ripples
// (4 N*m on shaft 0, less on the others) leave a gap of 2.5 N*m at least between any two.
constexpr std::array<double, 8> kBaseTorque = {20.0, 30.0, 40.0, 10.0, -20.0, -30.0, -40.0, -10.0};
constexpr double kRipple = 4.0;
constexpr double kRippleStep = 0.5;  // less on each shaft of a four after its first
constexpr double kNoise = 0.05;
// The control signal's step on a torque bridge, as a share of the factory's nominal count.
constexpr double kControlShare = 0.6;

struct Calibration {
    double gainA = 1.0, gainB = 1.0;
    int offsetA = 0, offsetB = 0;
    int nominalA = 20000, nominalB = 10000;
};

Calibration CalibrationOf(const Block& b) {
    Calibration c;
    auto u16 = [&](int offset) { return wire::GetU16(std::span(b).subspan(offset)); };
    c.gainA = u16(5) / 32768.0;
    c.offsetA = static_cast<std::int16_t>(u16(7));
    c.gainB = u16(9) / 32768.0;
    c.offsetB = static_cast<std::int16_t>(u16(11));
    c.nominalA = u16(17) ? u16(17) : c.nominalA;
    c.nominalB = u16(19) ? u16(19) : c.nominalB;
    return c;
}

// The calibration the sensor works with, as its status reports it.
Calibration ActiveCalibration(const SensorProfile& p) {
    const int state = p.CalibrationState();
    if (state < 2) return {};
    return CalibrationOf(p.blocks[state == 3 ? 6 : 5]);
}

// The converter itself does not change with a calibration written later: its counts are those the
// factory calibration (as the profile was made, whatever its block holds now) reads as the load.
Calibration ConverterCalibration(const SensorProfile& p) {
    const Block& factory = p.blocks[5];
    if (!wire::BlockSumsValid(factory) || factory[0] != 0x41) return {};
    Calibration c = CalibrationOf(factory);
    if (c.gainA <= 0.0) c.gainA = 1.0;
    if (c.gainB <= 0.0) c.gainB = 1.0;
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

double CShaftModel::BaseTorque() const {
    return kBaseTorque[static_cast<std::size_t>(m_shaft) % kBaseTorque.size()];
}

double CShaftModel::Ripple() const {
    return kRipple - kRippleStep * (m_shaft % 4);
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
    return BaseTorque() + Ripple() * std::sin(2 * angle) + kNoise * Noise(noiseIndex);
}

double CShaftModel::ValueOf(const SensorProfile& p, char channel, std::int16_t reading) {
    const Calibration cal = ActiveCalibration(p);
    const bool a = channel != 'B';
    const int nominal = a ? cal.nominalA : cal.nominalB;
    return reading * (a ? p.channelA : p.channelB).fullScale / nominal;
}

const char* CShaftModel::UnitOf(ChannelSignal signal) {
    switch (signal) {
        case ChannelSignal::Speed:
            return "rpm";
        case ChannelSignal::Angle:
            return "deg";
        case ChannelSignal::Torque:
            break;
    }
    return "N*m";
}

void CShaftModel::SetBenchLoad(const BenchLoad* load) {
    m_bOnBench = load != nullptr;
    m_bench = load ? *load : BenchLoad{};
}

CShaftModel::Reading CShaftModel::Read(const SensorProfile& p, double t, std::uint64_t noiseIndex,
                                       bool controlOn) const {
    const Calibration cal = ActiveCalibration(p);
    const Calibration converter = ConverterCalibration(p);
    auto physical = [&](const ChannelModel& ch, double benchLoad) {
        if (m_bOnBench)
            return benchLoad + (ch.signal == ChannelSignal::Torque ? kNoise * Noise(noiseIndex) : 0.0);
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
    // Converter counts; the control signal adds its step to a torque bridge, the way a shunt
    // resistor would.
    auto counts = [&](const ChannelModel& ch, double benchLoad, int nominal, double gain, int offset) {
        double c = physical(ch, benchLoad) / ch.fullScale * nominal / gain - offset;
        if (controlOn && ch.signal == ChannelSignal::Torque) c += kControlShare * nominal;
        return static_cast<double>(Clamp16(c));
    };
    const double rawA = counts(p.channelA, m_bench.a, converter.nominalA, converter.gainA, converter.offsetA);
    const double rawB = counts(p.channelB, m_bench.b, converter.nominalB, converter.gainB, converter.offsetB);
    Reading r;
    r.wordA = static_cast<std::uint16_t>(rawA + 32768);
    r.wordB = static_cast<std::uint16_t>(rawB + 32768);
    r.readingA = Clamp16((rawA + cal.offsetA) * cal.gainA);
    r.readingB = Clamp16((rawB + cal.offsetB) * cal.gainB);
    return r;
}

}  // namespace sensorsim
