// Fuzz target for the reading of a HID device's report descriptor: any bytes. Besides not crashing or
// growing without bound, a collection is only what an item of the descriptor opened, and reading the
// same bytes again gives the same summary.
#include <span>

#include "platform/devices/HidReportDescriptor.h"
#include "tests/support/FuzzTarget.h"

namespace hid_report_descriptor_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(hid_report_descriptor) {
    const plat::HidReportSummary summary =
        plat::ParseHidReportDescriptor(std::span<const std::uint8_t>(data, size));
    // Every collection is opened by an item of at least one byte.
    Require(summary.collections.size() <= size);
    const plat::HidReportSummary again =
        plat::ParseHidReportDescriptor(std::span<const std::uint8_t>(data, size));
    Require(again.inputLength == summary.inputLength && again.outputLength == summary.outputLength &&
            again.featureLength == summary.featureLength &&
            again.collections.size() == summary.collections.size());
    return 0;
}

}  // namespace hid_report_descriptor_fuzz
