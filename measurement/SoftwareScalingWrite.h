#pragma once
// Writes a channel's new software scaling into the sensor's software configuration block.

#include <string>

class ISensorLink;

// channelB: the scaling of the record's channel B (channel 1 of a single sensor), else channel A.
// The sensor record takes the new factor and unit with the sensor's acknowledgement: after a refused
// or failed write it still holds what the sensor holds. True when the write went out.
bool WriteSoftwareScaling(ISensorLink& link, int sensor, bool channelB, double factor,
                          const std::string& unit);
