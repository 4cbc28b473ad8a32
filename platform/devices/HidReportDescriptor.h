// What a HID report descriptor says about a device's reports: the longest input, output and feature
// report, whether reports carry a report number, and the collections with their usages.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace plat {

struct HidCollectionUsage {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
};

struct HidReportSummary {
    // Report lengths in bytes, each counting the report-number byte that leads every report on the
    // wire (0 when the device numbers none of its reports); 0 when the device has no such report.
    std::uint16_t inputLength = 0;
    std::uint16_t outputLength = 0;
    std::uint16_t featureLength = 0;
    bool numberedReports = false;
    // Every collection in descriptor order; the first is the top-level one.
    std::vector<HidCollectionUsage> collections;
};

// Reads the descriptor's items; a descriptor cut short yields what was read up to the cut.
HidReportSummary ParseHidReportDescriptor(std::span<const std::uint8_t> descriptor);

}  // namespace plat
