/*
 * Builds the readable text blocks of the ".csv" files from the documentation record (line end,
 * column separator, switches and texts) and from the plain values in HeaderInputs. BuildInfoHeader
 * assembles the header line by line and closes it with either the column headings or the two
 * IO/NIO heading lines. When date and time are on, it sets m_tStartTime. BuildMeasureInfo reads
 * that start time together with m_tStopTime, which the caller sets, to write the stop line and the
 * run's duration. Labels come from the string table by German id plus language offset.
 */
#include "measurement/DocumentationTexts.h"

#include <ctime>
#include <functional>

#include "common/DateTimeText.h"
#include "common/NumberText.h"
#include "common/TextFormat.h"
#include "measurement/DocumentationRecord.h"
#include "platform/StringTable.h"

namespace {

// The German id is shifted by the language offset: id 5214 with offset 1000 loads string 6214.
std::string Label(int germanId, int languageOffset) {
    return plat::LoadStringOrEmpty(static_cast<UINT>(germanId + languageOffset));
}

// Only blanks are trimmed, not tabs, and a text of blanks alone becomes empty.
std::string Trimmed(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A text of several lines as the file writes it: each of its line breaks (CR LF, LF or CR, as the
// edit field or the stored settings give them) becomes the file's line end.
std::string WithLineEnds(const std::string& text, const std::string& lineEnd) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            out += text[i];
            continue;
        }
        // CR LF counts as one break, but LF CR counts as two: with line end LF, "a\r\nb\rc"
        // becomes "a\nb\nc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += lineEnd;
    }
    return out;
}

std::string DateText(int languageOffset, const HeaderSensor::Date& date) {
    return Trimmed(FormatDate(languageOffset, date.day, date.month, date.year));
}

}  // namespace

std::string DocumentDateText(int languageOffset, std::int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // When the time cannot be converted, "n.a." is written instead of a date.
    if (!localtime_r(&t, &local)) return "n.a.";
    // tm_mon counts from 0 and tm_year from 1900, so they are shifted to calendar values.
    return Trimmed(FormatDate(languageOffset, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900));
}

std::string DocumentTimeText(int languageOffset, std::int64_t time) {
    // The English 12-hour clock with its whole suffix: "01:12:35 PM".
    return Trimmed(CDateTimeText::FormatTimeOfDay(languageOffset, time, true, true));
}

std::string CDocumentationTexts::BuildInfoHeader(int which, const HeaderInputs& in, std::int64_t now) {
    const DocumentationStruct& s = m_record.m_s;
    // With all runs going into one file, only the start of a series gets an IO/NIO header;
    // repeated runs get an empty text.
    if (which == IONIO && s.sAutoStorageIONIO.iSelected == 1 && !in.seriesStart) return {};
    const std::string le = m_record.GetLineEnd();
    const std::string sep = m_record.GetColumnSeparator();
    const int lang = in.languageOffset;
    auto label = [&](int id) { return Label(id, lang); };
    // One item per connected sensor, separated by SEP, none after the last.
    auto sensorList = [&](const std::function<std::string(const HeaderSensor&)>& item) {
        std::string list;
        for (std::size_t i = 0; i < in.sensors.size(); ++i) {
            if (i > 0) list += sep;
            list += item(in.sensors[i]);
        }
        return list;
    };
    // A static empty sensor stands in when no sensor is given, so `first` is always a valid
    // reference.
    static const HeaderSensor kNoSensor;
    const HeaderSensor& first = in.sensors.empty() ? kNoSensor : in.sensors.front();
    const bool interfaceDevice = in.statorType == 5;
    const bool multi = interfaceDevice && in.interfaceFlag == 1;

    // A rule of 55 dashes opens every header.
    std::string t(55, '-');
    t += le;
    if (s.bHeadline) t += label(5214) + ":" + le + WithLineEnds(m_record.m_strHeadline, le) + le + le;
    if (s.bAddress) t += label(5215) + ":" + le + WithLineEnds(m_record.m_strAddress, le) + le + le;
    if (s.bComment) t += label(5216) + ":" + le + WithLineEnds(m_record.m_strComment, le) + le + le;
    t += label(5250) + ":" + le + le;

    t += label(5111) + ":";
    // Four cases: a single-sensor interface, a multi-sensor interface with several sensors, one
    // with a single sensor, and no interface. An interface device whose flag is neither 0 nor 1
    // gets nothing after the label.
    if (interfaceDevice && in.interfaceFlag == 0) {
        // The first sensor's stator name is used when the port device text contains the checked
        // name; otherwise the fixed RS485 interface name is used.
        const std::string name = in.portDevice.find("Marvex USB") != std::string::npos
                                     ? first.statorName
                                     : std::string("IF-RS485");
        t += name + sep + first.measurandA + sep + first.measurandB + sep;
    } else if (multi && in.sensors.size() > 1) {
        t += "IF-USB3" + sep + sensorList([](const HeaderSensor& h) { return h.measurandA; });
    } else if (multi) {
        t += first.statorName + sep + first.measurandA + sep;
    } else if (!interfaceDevice) {
        t += first.statorName + sep + first.measurandA + sep + first.measurandB + sep;
    }
    t += le;
    t += label(5112) + ":" + sep + sensorList([](const HeaderSensor& h) { return h.typeText; }) + le;

    // A single sensor lists serials A and B of the first sensor; a multi-sensor interface lists
    // serial A of each sensor, and the label gains a second part when there are several.
    if (!multi) {
        t += label(5113) + " (" + label(5322) + "):" + sep + first.serialA + sep + first.serialB + le;
    } else {
        t += label(5113) + " (" + label(5322) + (in.sensors.size() > 1 ? "/" + label(5111) : std::string()) +
             "):" + sep + sensorList([](const HeaderSensor& h) { return h.serialA; }) + le;
    }
    auto range = [&](const std::string& text) { return m_record.ApplyDecimalSeparator(text); };
    t += label(5118) + ":" + sep;
    // Multi-sensor interfaces give channel A of each sensor; otherwise channels A and B of the
    // first sensor.
    t += multi ? sensorList([&](const HeaderSensor& h) { return range(h.upperRangeA); })
               : range(first.upperRangeA) + sep + range(first.upperRangeB);
    t += le;
    auto accuracy = [&](const std::string& text) {
        // An accuracy text containing "n.a." is kept as it is; any other gets the record's decimal
        // separator and " %".
        return text.find("n.a.") != std::string::npos ? text : m_record.ApplyDecimalSeparator(text) + " %";
    };
    t += label(5119) + ":" + sep;
    t += multi ? sensorList([&](const HeaderSensor& h) { return accuracy(h.accuracyA); })
               : accuracy(first.accuracyA) + sep + accuracy(first.accuracyB);
    t += le;
    t += label(5217) + ":" + sep;
    // With the uncertainty switch off, the label ends with an empty value and one line end; with
    // it on, a blank line follows the values.
    if (!s.bUncertainty) {
        t += le;
    } else {
        auto uncertainty = [&](const std::optional<double>& value) {
            // A missing uncertainty is written as "n.a."; a present one gets three decimals as
            // FixedText gives them.
            return value ? m_record.ApplyDecimalSeparator(FixedText(*value, 3)) + " %" : std::string("n.a.");
        };
        t += multi ? sensorList([&](const HeaderSensor& h) { return uncertainty(h.uncertaintyA); })
                   : uncertainty(first.uncertaintyA) + sep + uncertainty(first.uncertaintyB);
        t += le + le;
    }
    t += label(5151) + ":" + sep + in.samplingRateText + le;
    // Each averaging index is written as the number IndexToBitMask returns for it.
    auto window = [](int index) { return std::to_string(CNumberText::IndexToBitMask(index)); };
    t += label(5293) + ":" + sep;
    t += multi ? sensorList([&](const HeaderSensor& h) { return window(h.averagingIndexA); })
               : window(first.averagingIndexA) + sep + window(first.averagingIndexB);
    t += le;
    // Factors above 1 take label 5313, others 5362, and the first '.' of that label is removed
    // before it is used inside the sentence.
    std::string values = label(in.reductionFactor > 1 ? 5313 : 5362);
    if (const std::size_t dot = values.find('.'); dot != std::string::npos) values.erase(dot, 1);
    t += label(5312) + " " + std::to_string(in.reductionFactor) + " " + values + "(" + label(5140) + ")." +
         le + le;
    t += label(5120) + ":" + sep + sensorList([&](const HeaderSensor& h) {
             // The factory date is followed by label 5125 only when the factory adjustment is
             // active (state 2), and by 5187 otherwise.
             return DateText(lang, h.factoryDate) + " " + label(h.calibrationState == 2 ? 5125 : 5187);
         }) +
         le;
    t += label(5121) + ":" + sep + sensorList([&](const HeaderSensor& h) {
             // The user date is marked with 5125 only in state 3, with "*" added when the user
             // adjustment equals the factory one.
             return DateText(lang, h.userDate) + " " +
                    (h.calibrationState == 3 ? label(5125) + (h.userEqualsFactory ? "*" : "") : label(5187));
         }) +
         le;
    if (in.triggerActive) {
        const std::string trigger = label(5152) + " - ";
        t += trigger + label(5153) + " - " + label(5155) + ":" + sep + in.startSourceText + le;
        t += trigger + label(5154) + " - " + label(5155) + ":" + sep + in.stopSourceText + le;
        t += le;
    }
    if (s.bDateTime) {
        // The start time is set only when the date and time lines are on; otherwise m_tStartTime
        // keeps its earlier value.
        m_tStartTime = now;
        t += label(5251) + ":" + sep + DocumentDateText(lang, m_tStartTime) + sep +
             DocumentTimeText(lang, m_tStartTime) + le + le + le;
    }
    // VALUES gets the column headings, and any other variant gets the IO/NIO heading lines.
    if (which == VALUES)
        BuildColumnHeadings(t, in, lang);
    else
        BuildIoNioText(t, lang);
    t += le;
    // Only the values variant is kept; the IO/NIO header is returned without being stored.
    if (which == VALUES) m_strInfoHeader = t;
    return t;
}

void CDocumentationTexts::BuildColumnHeadings(std::string& text, const HeaderInputs& in,
                                              int languageOffset) const {
    const std::string le = m_record.GetLineEnd();
    const std::string sep = m_record.GetColumnSeparator();
    const bool several = in.sensors.size() > 1;
    text += "#" + sep;
    for (const ChannelCurves::Column& column : in.columns) {
        // Channels outside 0 to 3 are skipped, which keeps the unitText index in range.
        if (column.channel < 0 || column.channel > 3) continue;
        // Sensors are named from the German block in every language.
        text += several ? Label(5111, 0) + " " + std::to_string(column.channel + 1)
                        : Label(5323 + column.channel, languageOffset);
        text += " (" + in.unitText[static_cast<std::size_t>(column.channel)] + ")" + sep;
    }
    text += le;
}

void CDocumentationTexts::BuildIoNioText(std::string& text, int languageOffset) const {
    const std::string le = m_record.GetLineEnd();
    const std::string sep = m_record.GetColumnSeparator();
    auto label = [&](int id) { return Label(id, languageOffset); };
    // Empty columns are made by repeated separators so the headings line up over the result
    // columns.
    text += label(5470) + sep + label(5256) + sep + label(5481) + sep + sep + sep + label(5482) + sep + sep +
            sep + label(5110) + sep + le;
    text += "(Stop - Event)" + sep + sep + label(5480) + sep + label(5137) + sep + "IO/NIO" + sep +
            label(5480) + sep + label(5137) + sep + "IO/NIO" + sep + "IO/NIO" + sep + le;
}

std::string CDocumentationTexts::BuildMeasureInfo(int languageOffset) {
    // Cleared first, so the block is empty whenever the date and time lines are off.
    m_strMeasureInfo.clear();
    if (m_record.m_s.bDateTime) {
        const std::string le = m_record.GetLineEnd();
        const std::string sep = m_record.GetColumnSeparator();
        // The duration is stop minus start in seconds: a start at 1000 and a stop at 1090 give 90,
        // formatted by FormatSecondsAsTime.
        m_strMeasureInfo = le + le + Label(5252, languageOffset) + ":" + sep +
                           DocumentDateText(languageOffset, m_tStopTime) + sep +
                           DocumentTimeText(languageOffset, m_tStopTime) + sep + "(" +
                           Trimmed(FormatSecondsAsTime(languageOffset, m_tStopTime - m_tStartTime)) + ")" +
                           le + le + le;
    }
    return m_strMeasureInfo;
}
