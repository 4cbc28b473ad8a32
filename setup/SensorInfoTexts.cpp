/*
 * Builds the sensor information texts from the link's sensor records and a language offset, and
 * orders report rows. Each string id is the German id plus the offset. SensorTypeText is the core:
 * it gives the type number and fills the measurand and stator names. ChannelMeasurandLabel and
 * SensorTypeLine build on it, and SortRows uses FirstColumnLess as its ordering.
 */
#include "setup/SensorInfoTexts.h"

#include <algorithm>
#include <cstdio>

#include "common/DateTimeText.h"
#include "common/Helpers.h"
#include "common/TextHelpers.h"
#include "platform/StringTable.h"
#include "sensorlink/Talvik_Send.h"
#include "setup/SensorInfoLink.h"

namespace {

constexpr const char* kNotAvailable = "n.a.";
constexpr int kTextSensor = 5111;
constexpr int kTextChannel = 5322;
constexpr int kTextActive = 5125;
constexpr int kTextInactive = 5187;
constexpr int kTextSerialQuestion = 5356;
constexpr int kStatorInterface = 5;
constexpr int kStatorSingleChannel = 7;
constexpr int kSensorSlots = 4;

// Only stator ids 4 to 7 carry a type number; for any other id the type text stays empty and the
// measurand stays "n.a.".
bool HasTypeNumber(int statorType) {
    return statorType >= 4 && statorType <= 7;
}

// An empty pattern would match at every position and never advance, hence the early return. The
// search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Load(int id) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(id));
}

}  // namespace

// For example, German id 5111 with offset 1000 loads string 6111.
std::string CSensorInfoTexts::Text(int germanId) const {
    return Load(germanId + m_nLanguageOffset);
}

std::string CSensorInfoTexts::SensorTypeText(int sensor, bool withMeasurand, std::uint32_t typeNumber,
                                             char quantityLetter, std::string* measurandName,
                                             std::string* statorTypeName) const {
    const SENSORRECORD& record = m_link.Sensor(sensor);
    std::string result;
    std::string measurand = kNotAvailable;
    const std::string stator = CTalvik_Send::StatorTypeName(
        record.byStatorId, record.byStatorRev, record.bAmxUsb, record.bNoDigitalInput, m_nLanguageOffset);
    if (HasTypeNumber(record.byStatorId)) {
        result = std::to_string(typeNumber);
        const int id =
            MeasurandNameId(CTalvik_Send::QuantityIndex(static_cast<std::uint8_t>(quantityLetter)));
        // A letter the program does not know names no measurand.
        if (id >= 0) measurand = Text(id);
        if (withMeasurand) result += " (" + measurand + ")";
    }
    // The outputs are written whenever their pointer is given, even when the returned text is
    // empty.
    if (measurandName) *measurandName = measurand;
    if (statorTypeName) *statorTypeName = stator;
    return result;
}

std::string CSensorInfoTexts::ChannelMeasurandLabel(bool withMeasurand, int channel,
                                                    std::string* measurandName,
                                                    std::string* statorTypeName) const {
    // An out-of-range channel reads slot 0 or 3 rather than indexing past the four slots.
    channel = std::clamp(channel, 0, kSensorSlots - 1);
    // With fewer than two active ports, display channel 1 is channel B of sensor 0, read from
    // quantity letter B. Otherwise the channel is the sensor slot and reads letter A.
    const bool channelB = channel == 1 && m_link.CountActivePorts() < 2;
    const int sensor = channelB ? 0 : channel;
    const SENSORRECORD& record = m_link.Sensor(sensor);
    const auto letter =
        static_cast<char>(channelB ? record.sRotorHeader.byQuantityB : record.sRotorHeader.byQuantityA);
    std::string text = SensorTypeText(sensor, withMeasurand, record.sStatorHeader.nTypeNumber, letter,
                                      measurandName, statorTypeName);
    // Keeps only the text between the brackets: "4503 (Torque)" gives "Torque:". Without brackets
    // the whole text is kept, so a bare type number gives "4503:" and an empty text gives ":".
    const auto open = text.find('(');
    const auto close = open == std::string::npos ? std::string::npos : text.find(')', open);
    if (close != std::string::npos) text = text.substr(open + 1, close - open - 1);
    return text + ":";
}

std::string CSensorInfoTexts::SensorTypeLine() const {
    const SENSORRECORD& record = m_link.Sensor(0);
    const RotorHeaderContent& rotor = record.sRotorHeader;
    const std::uint32_t type = record.sStatorHeader.nTypeNumber;
    std::string measurandA, measurandB, stator;
    // Both calls are made only for their outputs; the second reads measurand B of the same sensor.
    SensorTypeText(0, false, type, static_cast<char>(rotor.byQuantityA), &measurandA, &stator);
    SensorTypeText(0, false, type, static_cast<char>(rotor.byQuantityB), &measurandB, nullptr);
    const std::string sensor = Text(kTextSensor);
    // For an interface that is not the USB kind, the active port's description picks the name. One
    // marker gives IF-ETH, another gives the stator name, and anything else gives IF-RS485.
    if (record.byStatorId == kStatorInterface && !record.bAmxUsb) {
        const std::string& port = m_link.ActivePort();
        const std::string name = port.find("Lantronix CPR Port") != std::string::npos ? "IF-ETH"
                                 : port.find("Marvex USB") != std::string::npos       ? stator
                                                                                      : "IF-RS485";
        return sensor + " (" + name + ": " + measurandA + " / " + measurandB + ")";
    }
    // The USB interface and stator 7 list only measurand A; every other stator lists A / B.
    if (record.byStatorId == kStatorInterface || record.byStatorId == kStatorSingleChannel)
        return sensor + " (" + stator + ": " + measurandA + ")";
    return sensor + " (" + stator + ": " + measurandA + " / " + measurandB + ")";
}

std::string CSensorInfoTexts::AccuracyText(std::uint8_t code) const {
    const std::string text = CTalvik_Send::AccuracyClassText(code);
    // A text containing "n.a." is returned as it is, without the decimal separator change or " %".
    if (text.find(kNotAvailable) != std::string::npos) return text;
    return LocalizeDecimalSeparator(m_nLanguageOffset, text) + " %";
}

std::string CSensorInfoTexts::UncertaintyText(int sensor, int channelSelector) const {
    bool valid = false;
    const double value = m_link.COM_GetCalibValue(sensor, &valid, nullptr, nullptr, channelSelector);
    if (!valid) return kNotAvailable;
    char buffer[64];
    // %f always prints six decimals, so 0.05 becomes "0.050000". The trim shortens it before the
    // separator is localized, giving " 0.05 %".
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return " " + LocalizeDecimalSeparator(m_nLanguageOffset, TrimTrailingZeros(buffer)) + " %";
}

std::string CSensorInfoTexts::DateText(int day, int month, int year) const {
    return FormatDate(m_nLanguageOffset, day, month, year);
}

std::string CSensorInfoTexts::StateText(bool active, bool starred) const {
    if (!active) return Text(kTextInactive);
    return Text(kTextActive) + (starred ? "*" : "");
}

int CSensorInfoTexts::SensorPosition(int sensor) const {
    const int count = m_link.CountActivePorts();
    // With one sensor or none, the slot is its own position. Otherwise the positions are searched,
    // and a sensor found at none of them falls back to its slot.
    if (count < 2) return sensor;
    for (int position = 0; position < std::min(count, kSensorSlots); ++position)
        if (m_link.COM_GetSensorIndex(position) == sensor) return position;
    return sensor;
}

std::string CSensorInfoTexts::SerialNumberQuestion(int languageOffset, int field, bool severalSensors) {
    std::string question = Load(kTextSerialQuestion + languageOffset);
    // With several sensors, " A" becomes the position number ('1' + field, so field 2 gives " 3")
    // and the channel word becomes the sensor word. With one sensor, only field 1 changes " A" to
    // " B".
    if (severalSensors) {
        ReplaceAll(question, " A", std::string(" ") + static_cast<char>('1' + field));
        ReplaceAll(question, Load(kTextChannel + languageOffset), Load(kTextSensor + languageOffset));
    } else if (field == 1) {
        ReplaceAll(question, " A", " B");
    }
    return question;
}

// A text "n.a." stands for a row without a number: such rows go last. (Counting "n.a." equal to
// every text would make the order depend on the rows' order before, and sorting undefined.)
bool CSensorInfoTexts::FirstColumnLess(const Row& a, const Row& b) {
    // A row without columns compares as an empty text, which sorts before every other text.
    static const std::string kEmpty;
    const std::string& x = a.empty() ? kEmpty : a.front();
    const std::string& y = b.empty() ? kEmpty : b.front();
    const bool xMissing = x == kNotAvailable;
    const bool yMissing = y == kNotAvailable;
    // When exactly one side is "n.a.", a is less only if b is the missing one.
    if (xMissing != yMissing) return yMissing;
    // std::string compares its characters as unsigned bytes, and a text that begins the other first.
    return x < y;
}

void CSensorInfoTexts::SortRows(std::vector<Row>& rows) {
    std::sort(rows.begin(), rows.end(), FirstColumnLess);
}
