// What a sensor record should hold after the configuration read of a simulated sensor: its answers
// decoded one by one with a protocol object of the test's own, plus the fields the read chain
// derives (hardware option class, pulses, bus address, software-configuration flags).
#pragma once

#include <string>

#include "sensorlink/Talvik_Send.h"
#include "tools/sensor-sim/SensorProfile.h"

namespace linktest {

inline std::string Text(const sensorsim::Bytes& b) {
    return std::string(b.begin(), b.end());
}

inline SENSORRECORD ExpectedRecord(const sensorsim::SensorProfile& p) {
    CTalvik_Send codec;
    SENSORRECORD r;
    codec.DecodeStatusLong(Text(sensorsim::StatusAnswerFrame(p)), r);
    auto block = [&](std::uint8_t n) { return Text(sensorsim::BlockAnswerFrame(p, n, p.BusAddress())); };
    r.sStatorHeader.nReadResult = codec.TalSend_ReadBlockGetContentStatorHeader(block(0x00), r.sStatorHeader);
    r.sStatorHardware.nReadResult =
        codec.TalSend_ReadBlockGetContentStatorHardware(block(0x01), r.sStatorHardware);
    r.sStatorOperation.nReadResult =
        codec.TalSend_ReadBlockGetContentStatorOperation(block(0x02), r.sStatorOperation);
    r.sRotorHeader.nReadResult = codec.TalSend_ReadBlockGetContentRotorHeader(block(0x80), r.sRotorHeader);
    r.sRotorFactoryCalib.nReadResult =
        codec.TalSend_ReadBlockGetContentRotorCalibFactory(block(0x81), r.sRotorFactoryCalib);
    r.sRotorUserCalib.nReadResult =
        codec.TalSend_ReadBlockGetContentRotorCalibUser(block(0x82), r.sRotorUserCalib);
    r.sRotorOperation.nReadResult =
        codec.TalSend_ReadBlockGetContentRotorOperation(block(0x83), r.sRotorOperation);

    StatorHardwareContent& hw = r.sStatorHardware;
    hw.nHardwareOptionClass = hw.byHardwareOption == 0 || hw.byHardwareOption == 0xFF ? 0
                              : hw.byHardwareOption == 1                              ? 1
                                                                                      : 2;
    int pulses = 0;
    CTalvik_Send::PulsesPerRevolutionText(hw.byPulseCode, nullptr, &pulses);
    hw.nPulsesPerRevolution = static_cast<std::uint32_t>(pulses);
    if (r.sStatorOperation.byAddress == 0 || r.sStatorOperation.byAddress > 249)
        r.sStatorOperation.byAddress = 1;

    StatorSoftwareConfigContent& sw = r.sStatorSoftwareConfig;
    if (p.hasSoftwareConfig) {
        sw.nReadResult = codec.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(block(0x03), sw);
        sw.bBlockValid = sw.nReadResult == 0;
        sw.bScalingOn = sw.byConfigMarker == 1 && sw.bBlockValid;
        sw.bBlockRead = true;
    } else {
        r.byNakCode = '?';  // the simulated sensor's refusal of block 3 stays the last code
    }
    return r;
}

}  // namespace linktest
