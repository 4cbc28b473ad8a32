#pragma once
// Where the measured samples leave the link. The link decodes the stream (of one sensor, or the
// vectors of a multi-sensor interface) and hands each sample to the one sink registered with it
// (ISensorLink::COM_SetSampleSink) as soon as it is decoded, before the next record; the sink
// scales, shows and records it. One at a time because each sample comes with the link's state at
// its record: the display countdown the sink reads for it, and the run that the sample may end
// (the decoding of the next record sees that end, or a control-signal change). The readings outside
// the stream take the same way: a single reading, and the reading of a sensor's connection or of a
// change of its settings, after which the displays are shown anew. UI thread only.

#include <array>

#include "sensorlink/ChannelReadings.h"

// The raw readings of display channels A to D at one record (signed 16-bit; a channel the record
// does not carry keeps the reading it had).
struct RawSample {
    std::array<int, ChannelReadings::CHANNELS> anRaw{};
};

class ISampleSink {
public:
    virtual ~ISampleSink() = default;
    // The next sample of the stream.
    virtual void OnStreamSample(const RawSample& sample) = 0;
    // A single reading (with several sensors, once each of them has answered).
    virtual void OnSingleSample(const RawSample& sample) = 0;
    // A reading of the sensor's set-up: the displays show their values anew.
    virtual void OnSetupReading() = 0;
    // The link resets its measured values (a run or a single reading starts, the settings change,
    // the sensor is detached): the holds start anew and every field is written at the next sample.
    virtual void OnMeasureValuesReset() = 0;
    // The stream's sequence broke. The last sample handed on is not trusted: a byte lost on the line
    // shifts the record it was in, whose own counter still passes the check (the next record's does
    // not), so its readings are made of the wrong bytes. The run's record leaves it out.
    virtual void OnStreamBroken() {}
};
