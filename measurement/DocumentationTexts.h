#pragma once
// The readable texts around the data of the ".csv" files: the header block before the rows, the
// column headings, the two heading lines of IO/NIO results and the end block after the rows. Built
// from the documentation settings and from what the link, the displays and the measurement
// settings report, passed in as plain values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measurement/ChannelCurves.h"

class CDocumentationRecord;

// One connected sensor as the header describes it; the texts come from the sensor information.
struct HeaderSensor {
    std::string statorName;
    std::string measurandA, measurandB;
    std::string typeText;  // the type number for stator types 4 to 7, else empty
    std::string serialA, serialB;
    std::string upperRangeA, upperRangeB;              // formatted with unit by the channel form
    std::string accuracyA, accuracyB;                  // accuracy class texts ("n.a." when unknown)
    std::optional<double> uncertaintyA, uncertaintyB;  // of the active calibration, when valid
    int averagingIndexA = 0, averagingIndexB = 0;
    struct Date {
        int day = 0, month = 0, year = 0;
    };
    Date factoryDate, userDate;
    int calibrationState = 0;  // 2 factory adjustment active, 3 user adjustment active
    bool userEqualsFactory = false;
};

struct HeaderInputs {
    int languageOffset = 1000;  // the UI language
    // The first sensor decides what the sensor line says.
    int statorType = 0;      // 5: an interface device
    int interfaceFlag = 0;   // 1: a multi-sensor interface
    std::string portDevice;  // device text of the sensor's port
    std::vector<HeaderSensor> sensors;
    std::string samplingRateText;
    int reductionFactor = 1;
    bool triggerActive = false;
    std::string startSourceText, stopSourceText;
    bool seriesStart = true;  // 0 for the repeated runs of a trigger series
    // Column headings: the run's columns, named by their channels.
    std::vector<ChannelCurves::Column> columns;
    std::array<std::string, 4> unitText;  // the selected unit of each channel's display record
};

class CDocumentationTexts {
public:
    enum Variant { VALUES = 0, IONIO = 1 };

    explicit CDocumentationTexts(const CDocumentationRecord& record) : m_record(record) {}

    // The header block; `now` becomes the start time when the date and time lines are on. The
    // values variant is kept for the save command.
    std::string BuildInfoHeader(int which, const HeaderInputs& in, std::int64_t now);
    void BuildColumnHeadings(std::string& text, const HeaderInputs& in, int languageOffset) const;
    void BuildIoNioText(std::string& text, int languageOffset) const;
    // The end block: stop time and the run's duration; empty when the date and time lines are off.
    std::string BuildMeasureInfo(int languageOffset);

    std::string m_strInfoHeader;
    std::string m_strMeasureInfo;
    std::int64_t m_tStartTime = 0;
    std::int64_t m_tStopTime = 0;

private:
    const CDocumentationRecord& m_record;
};

// Helpers shared with the result line: the date and the time of day of a time in the UI language,
// blanks trimmed.
std::string DocumentDateText(int languageOffset, std::int64_t time);
std::string DocumentTimeText(int languageOffset, std::int64_t time);
