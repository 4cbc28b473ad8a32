/*
 * Walks a HID report descriptor's short items in order. It keeps the global state (usage page,
 * report size, count and id) with a Push/Pop stack of it, and gathers local usages until the next
 * main item. Every Input, Output or Feature item adds size × count bits to a running total kept
 * per report id for its kind, and every Collection records its first usage. At the end each kind's
 * longest report, rounded up to bytes plus one number byte, becomes its length. Long items are
 * skipped, and an item that runs past the end stops the walk.
 */
#include "platform/devices/HidReportDescriptor.h"

#include <algorithm>
#include <map>

namespace plat {

namespace {

// Values as laid out in a short item's prefix byte: type in bits 2–3, tag in bits 4–7.
enum ItemType { kMain = 0, kGlobal = 1, kLocal = 2 };
enum MainTag { kInput = 0x8, kOutput = 0x9, kCollection = 0xA, kFeature = 0xB, kEndCollection = 0xC };
enum GlobalTag {
    kUsagePage = 0x0,
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB
};
enum LocalTag { kUsage = 0x0 };
// A long item's prefix; a data-size byte and a tag byte follow it, then the data.
constexpr std::uint8_t kLongItem = 0xFE;

// Only the global items this parser uses; a Push saves all of them and a Pop brings them back
// together.
struct Globals {
    std::uint32_t usagePage = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint32_t reportId = 0;
};

// Little-endian and unsigned: the bytes 0x34 0x12 give 0x1234, and no sign is extended.
std::uint32_t Value(std::span<const std::uint8_t> data) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < data.size(); ++i) v |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return v;
}

// Example: report id 1 with 20 input bits rounds up to 3 bytes, plus the number byte, for a length
// of 4. An empty map gives 0, meaning no report of that kind. Lengths are capped at 0xFFFF.
std::uint16_t LongestReport(const std::map<std::uint32_t, std::uint64_t>& bitsById) {
    std::uint64_t longest = 0;
    for (const auto& [id, bits] : bitsById) longest = std::max(longest, (bits + 7) / 8);
    if (bitsById.empty()) return 0;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(longest + 1, 0xFFFF));
}

}  // namespace

HidReportSummary ParseHidReportDescriptor(std::span<const std::uint8_t> descriptor) {
    HidReportSummary summary;
    // Keyed by report id; fields that come before any Report ID item count under id 0.
    std::map<std::uint32_t, std::uint64_t> bits[3];  // input, output, feature
    std::vector<Globals> stack;
    Globals g;
    std::vector<std::uint32_t> usages;
    std::size_t pos = 0;
    while (pos < descriptor.size()) {
        const std::uint8_t prefix = descriptor[pos++];
        if (prefix == kLongItem) {
            if (pos >= descriptor.size()) break;
            // Skips the size byte, the tag byte and the data: a size byte of 5 skips 7 bytes.
            pos += 2 + descriptor[pos];
            continue;
        }
        // A size code of 3 means four data bytes; codes 0 to 2 are the byte counts themselves.
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (pos + size > descriptor.size()) break;
        const std::uint32_t value = Value(descriptor.subspan(pos, size));
        pos += size;
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == kGlobal) {
            switch (tag) {
                case kUsagePage:
                    g.usagePage = value;
                    break;
                case kReportSize:
                    g.reportSize = value;
                    break;
                case kReportCount:
                    g.reportCount = value;
                    break;
                case kReportId:
                    g.reportId = value;
                    // One Report ID item anywhere marks all of the device's reports as numbered.
                    summary.numberedReports = true;
                    break;
                case kPush:
                    stack.push_back(g);
                    break;
                case kPop:
                    // A Pop with nothing pushed is ignored and keeps the current state.
                    if (!stack.empty()) {
                        g = stack.back();
                        stack.pop_back();
                    }
                    break;
                default:
                    break;
            }
        } else if (type == kLocal) {
            // A four-byte usage carries its own page in the upper half.
            if (tag == kUsage) usages.push_back(size == 4 ? value : ((g.usagePage << 16) | value));
        } else if (type == kMain) {
            // Widened to 64 bits, so size × count of two 32-bit values cannot overflow.
            const std::uint64_t fieldBits = static_cast<std::uint64_t>(g.reportSize) * g.reportCount;
            if (tag == kInput) bits[0][g.reportId] += fieldBits;
            if (tag == kOutput) bits[1][g.reportId] += fieldBits;
            if (tag == kFeature) bits[2][g.reportId] += fieldBits;
            if (tag == kCollection) {
                // A collection without a usage records the current page with usage 0.
                const std::uint32_t usage = usages.empty() ? (g.usagePage << 16) : usages.front();
                summary.collections.push_back(
                    {static_cast<std::uint16_t>(usage >> 16), static_cast<std::uint16_t>(usage & 0xFFFF)});
            }
            // Local items apply only to the next main item, so they are dropped after every main
            // item, collection or not.
            usages.clear();
        }
    }
    summary.inputLength = LongestReport(bits[0]);
    summary.outputLength = LongestReport(bits[1]);
    summary.featureLength = LongestReport(bits[2]);
    return summary;
}

}  // namespace plat
