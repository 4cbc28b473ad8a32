// Fuzz target for the settings file and the records stored in it. Input: byte 0 picks the part,
// the rest is a settings file's text or a stored record's bytes.
//
// The file: every line is read or named as left out, every value that was read reads back, and a
// value asked for as another type than its own is left out as a line that did not read. A
// record: each record kind takes exactly its own size and gives back the bytes it took (the diagram
// record with its check fields made anew), and the check fields of every layout hold once filled in.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/StructCheckSum.h"
#include "measurement/DocumentationStruct.h"
#include "measurement/MeasureAdjustStruct.h"
#include "measurement/MeasureDgrmStruct.h"
#include "platform/Profile.h"
#include "tests/support/FuzzTarget.h"

namespace settings_file_fuzz {

using fuzzsupport::Require;

template <typename Bytes>
void RequireSame(const Bytes& bytes, std::span<const std::uint8_t> input) {
    Require(bytes.size() == input.size() && std::equal(bytes.begin(), bytes.end(), input.begin()));
}

void Records(std::span<const std::uint8_t> bytes) {
    if (const auto adjust = MeasureAdjustStruct::FromBytes(bytes)) RequireSame(adjust->ToBytes(), bytes);
    if (const auto documentation = DocumentationStruct::FromBytes(bytes))
        RequireSame(documentation->ToBytes(), bytes);
    // The diagram record keeps its four bytes; it writes its check fields anew.
    MeasureDgrmStruct diagram;
    if (diagram.FromBytes(bytes)) {
        const std::vector<std::uint8_t> written = diagram.ToBytes();
        RequireSame(std::span<const std::uint8_t>(written).first(4), bytes.first(4));
        Require(VerifyCheckFields(written, kMeasureDgrmLayout));
    }
    for (const CheckedRecordLayout& layout :
         {kMeasureAdjustLayout, kMeasureDgrmLayout, kDocumentationLayout, kTreeCtrlLayout}) {
        const bool verified = VerifyCheckFields(bytes, layout);
        if (bytes.size() != layout.length) {
            Require(!verified);
            continue;
        }
        std::vector<std::uint8_t> filled(bytes.begin(), bytes.end());
        FillCheckFields(filled, layout);
        Require(VerifyCheckFields(filled, layout));
    }
}

// The lines left out are named once each, in order, and only lines the text has.
void RequireLinesLeftOut(const CProfile& profile, std::string_view text) {
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int last = 0;
    for (const int line : profile.SkippedLines()) {
        Require(line > last && line <= lines);
        last = line;
    }
    Require(profile.WasDamaged() == !profile.SkippedLines().empty());
}

void File(std::string_view text) {
    const CProfile profile("/nonexistent/trqk-fuzz/settings.ini", text);
    RequireLinesLeftOut(profile, text);
    std::vector<std::pair<std::string, std::string>> values;
    for (const std::string& key : profile.EnumKeys(""))
        for (const std::string& name : profile.EnumValues(key)) values.emplace_back(key, name);
    for (const auto& [key, name] : values) Require(profile.HasValue(key, name));
    // Asked for as every type: a value of another type than the one asked for is a line left out.
    for (const auto& [key, name] : values) {
        profile.GetInt(key, name, 0);
        profile.GetString(key, name);
        if (const auto bytes = profile.GetBinary(key, name)) Records(*bytes);
    }
    RequireLinesLeftOut(profile, text);
    for (const std::string& key : profile.EnumKeys(""))
        for (const std::string& name : profile.EnumValues(key)) Require(profile.HasValue(key, name));
}

TRQK_FUZZ_TARGET(settings_file) {
    if (size == 0) return 0;
    if (data[0] & 1)
        Records(std::span<const std::uint8_t>(data + 1, size - 1));
    else
        File(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}

}  // namespace settings_file_fuzz
