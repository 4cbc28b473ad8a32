#pragma once
// The texts the sensor information page makes of what the link read from the sensors: the type text
// and measurand name of a sensor channel, a channel's measurand label, the accuracy class, the
// measurement uncertainty, the sensor type line, the serial-number question and the order of the
// page's report lists. The displays, the scaling dialog and the file headers use the same texts.
// A small value over the link and a language: make one where it is needed.

#include <cstdint>
#include <string>
#include <vector>

class ISensorInfoLink;

class CSensorInfoTexts {
public:
    CSensorInfoTexts(const ISensorInfoLink& link, int languageOffset)
        : m_link(link), m_nLanguageOffset(languageOffset) {}

    // The type number for a sensor of stator type 4 to 7 (with " (measurand)" when asked), else
    // empty. measurandName receives the letter's measurand in the language and statorTypeName the
    // name of the sensor's stator type; "n.a." for a sensor outside types 4 to 7.
    std::string SensorTypeText(int sensor, bool withMeasurand, std::uint32_t typeNumber, char quantityLetter,
                               std::string* measurandName, std::string* statorTypeName) const;
    // The label of display channel 0 to 3: its measurand name and ":" (":" alone for a sensor
    // outside types 4 to 7, or without withMeasurand).
    std::string ChannelMeasurandLabel(bool withMeasurand, int channel, std::string* measurandName,
                                      std::string* statorTypeName) const;
    // "Sensor" and, in brackets, the stator or interface name with the measurands of sensor 0.
    std::string SensorTypeLine() const;
    // The accuracy class of a code as a percentage in the language; "n.a." texts as they are.
    std::string AccuracyText(std::uint8_t code) const;
    // The measurement uncertainty of channel A (channelSelector 1) or B (0) of the sensor's active
    // adjustment, " 0.05 %" in the language; "n.a." unless strictly between 0 and 5 %.
    std::string UncertaintyText(int sensor, int channelSelector) const;
    // The date of an adjustment in the language, "n.a." for an impossible one.
    std::string DateText(int day, int month, int year) const;
    // "active" (with "*" when starred) or "inactive".
    std::string StateText(bool active, bool starred = false) const;
    // The position (0 to 3) of the sensor on a multi-sensor interface; the sensor itself otherwise.
    int SensorPosition(int sensor) const;

    // The question before a rotor serial number is changed: of channel A or B of one sensor (field
    // 0 or 1), or of the sensor at position field with several sensors.
    static std::string SerialNumberQuestion(int languageOffset, int field, bool severalSensors);

    // The rows of a report list in the order of their first column: byte by byte, a text that
    // begins another before it, "n.a." after every other text.
    using Row = std::vector<std::string>;
    static bool FirstColumnLess(const Row& a, const Row& b);
    static void SortRows(std::vector<Row>& rows);

    std::string Text(int germanId) const;

private:
    const ISensorInfoLink& m_link;
    int m_nLanguageOffset;
};
