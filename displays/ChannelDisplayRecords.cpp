/*
 * Keeps the per-channel display records (units, decimals, averaging, sign, display switch) and
 * fills them from a sensor record, then writes their settings back into the sensor's
 * software-config block. UpdateChannelTables is the way in: mode 0 resets everything, mode 1 sets
 * the calibration divisor and then fills the records. With one sensor, records 0 and 1 take its
 * channels A and B; while sensors are reactivated, each sensor fills only the record of its own
 * index, from its channel A. The reduction factor and rate index are shared by all records and
 * come from the record filled last.
 */
#include "displays/ChannelDisplayRecords.h"

#include <algorithm>

#include "displays/DisplayFrame.h"
#include "displays/DisplayHelper.h"
#include "displays/UnitTable.h"
#include "platform/StringTable.h"
#include "sensorlink/Talvik_Send.h"

namespace {

constexpr const char* kNotAvailable = "n.a.";
constexpr const char* kInputUnit = "IN";
constexpr int kFirstText = 5000;
constexpr int kDefaultRateIndex = 11;
constexpr int kRateIndexWithoutSettings = 6;
constexpr int kAveragingWithoutSettings = 2;  // four values
constexpr int kStatorInterface = 5;

enum DisplaySwitch : std::uint8_t { SHOWN = 1, NOT_AVAILABLE = 2, NO_CHANNEL = 3 };

// An amplifier of stator type 5 without digital input measures on channel A only.
bool IsSingleChannelAmplifier(const SENSORRECORD& s) {
    return s.bAmxUsb && s.bNoDigitalInput && s.byStatorId == kStatorInterface;
}

// Works on a copy, so the caller's sensor record keeps its block as stored.
SENSORRECORD ClearInvalidSoftwareConfig(SENSORRECORD s) {
    // Settings of a block that was never read mean nothing; the reduction factor stays.
    StatorSoftwareConfigContent& c = s.sStatorSoftwareConfig;
    if (c.bBlockRead) return s;
    c.byUnitIndexA = c.byUnitIndexB = 0;
    c.byDecimalsA = c.byDecimalsB = 0;
    c.byAveragingA = c.byAveragingB = 0;
    c.bSignA = c.bSignB = false;
    c.nRateIndex = 0;
    c.byDisplaySwitchA = c.byDisplaySwitchB = 0;
    return s;
}

}  // namespace

// The fields of one channel of a sensor record.
struct CChannelDisplayRecords::ChannelFields {
    char letter;
    std::uint32_t nRangeCode;
    const std::string* pScalingUnit;
    double dScalingFactor;
    bool bScalingOn;
    int nDecimals;
    int nUnitIndex;
    int nAveraging;
    bool bSign;
    std::uint8_t bySwitchA;
    std::uint8_t bySwitchB;
};

CChannelDisplayRecords::CChannelDisplayRecords() {
    ResetAllChannelRecords();
    // The tare state is set only here; resets of the records leave it.
    for (ChannelDisplayRecord& r : m_aRecord) r.byTareState = 1;
}

ChannelDisplayRecord& CChannelDisplayRecords::Record(int record) {
    // An index out of range goes to the nearest record, e.g. -1 to record 0.
    return m_aRecord[static_cast<std::size_t>(std::clamp(record, 0, RECORDS - 1))];
}

const ChannelDisplayRecord& CChannelDisplayRecords::Record(int record) const {
    return m_aRecord[static_cast<std::size_t>(std::clamp(record, 0, RECORDS - 1))];
}

void CChannelDisplayRecords::ResetChannelDisplayRecord(int record) {
    // Unlike Record, an index out of range is ignored here.
    if (record < 0 || record >= RECORDS) return;
    ChannelDisplayRecord& r = Record(record);
    r.anUnitStringId.fill(0);
    r.astrUnitText.fill(kNotAvailable);
    r.adUnitFactor.fill(0.0);
    r.nStandardUnitCount = 0;
    r.byQuantity = 0;
    r.nSelectedUnit = 0;
    r.dStandardUnitFactor = 1.0;
    r.nDecimals = 0;
    r.nAveragingIndex = 0;
    r.bSignInverted = false;
    r.bSettingsEditable = false;
    // The reset layout is one sensor with two channels: records 0 and 1 shown, the rest without a
    // channel.
    r.byDisplaySwitch = record < 2 ? SHOWN : NO_CHANNEL;
}

void CChannelDisplayRecords::ResetAllChannelRecords() {
    for (int r = 0; r < RECORDS; ++r) ResetChannelDisplayRecord(r);
    m_nReductionFactor = 1;
    m_nMeasuringRateIndex = kDefaultRateIndex;
}

void CChannelDisplayRecords::UpdateChannelTables(IDisplayFrame& frame, int sensor, int mode,
                                                 const SENSORRECORD* source) {
    sensor = std::clamp(sensor, 0, RECORDS - 1);
    // A mode other than 0 or 1 does nothing; without a source the frame's own record of the sensor
    // is used.
    if (mode == 0) {
        ResetAllChannelRecords();
    } else if (mode == 1) {
        const SENSORRECORD& record = source ? *source : frame.SensorRecord(sensor);
        SetCalibrationDivisor(frame, sensor, record);
        FillChannelRecordsFromSensor(frame, sensor, record);
    }
}

void CChannelDisplayRecords::SetCalibrationDivisor(IDisplayFrame& frame, int sensor,
                                                   const SENSORRECORD& source) {
    const bool reactivating = frame.IsReactivatingSensors();
    sensor = std::clamp(sensor, 0, RECORDS - 1);
    // While reactivating, only this sensor's divisor is cleared; otherwise all are cleared and the
    // calibration comes from sensor 0, with channels A and B going to records 0 and 1.
    if (reactivating) {
        Record(sensor).nNominalCount = 0;
    } else {
        for (ChannelDisplayRecord& r : m_aRecord) r.nNominalCount = 0;
        sensor = 0;
    }
    const RotorCalibContent* calib = nullptr;
    // The calibration state is read from the frame's record of the sensor, the nominal counts from
    // the source record.
    switch (frame.SensorRecord(sensor).byCalibState) {
        case 1:  // no calibration: the converter's own divisor
            Record(sensor).nNominalCount = 2;
            if (!reactivating) Record(1).nNominalCount = 2;
            return;
        case 2:
            calib = &source.sRotorFactoryCalib;
            break;
        case 3:
            calib = &source.sRotorUserCalib;
            break;
        // An unknown calibration state leaves the divisors at 0.
        default:
            return;
    }
    Record(sensor).nNominalCount = static_cast<int>(calib->nNominalCountA);
    if (!reactivating) Record(1).nNominalCount = static_cast<int>(calib->nNominalCountB);
}

void CChannelDisplayRecords::FillChannelRecordsFromSensor(IDisplayFrame& frame, int sensor,
                                                          const SENSORRECORD& source) {
    const SENSORRECORD s = ClearInvalidSoftwareConfig(source);
    const StatorSoftwareConfigContent& c = s.sStatorSoftwareConfig;
    const RotorHeaderContent& h = s.sRotorHeader;
    const ChannelFields a = {static_cast<char>(h.byQuantityA),
                             h.nRangeCodeA,
                             &c.strUnitA,
                             c.dScaleFactorA,
                             c.bScalingOnA,
                             c.byDecimalsA,
                             c.byUnitIndexA,
                             c.byAveragingA,
                             c.bSignA,
                             c.byDisplaySwitchA,
                             c.byDisplaySwitchB};
    const bool reactivating = frame.IsReactivatingSensors();
    // One sensor: its channels A and B fill records 0 and 1, whatever the sensor index.
    if (!reactivating) {
        const ChannelFields b = {static_cast<char>(h.byQuantityB),
                                 h.nRangeCodeB,
                                 &c.strUnitB,
                                 c.dScaleFactorB,
                                 c.bScalingOnB,
                                 c.byDecimalsB,
                                 c.byUnitIndexB,
                                 c.byAveragingB,
                                 c.bSignB,
                                 c.byDisplaySwitchA,
                                 c.byDisplaySwitchB};
        FillChannelRecord(frame, 0, 0, a, s);
        FillChannelRecord(frame, 0, 1, b, s);
    } else {
        ChannelFields one = a;
        // Channel B's switch is made A's, so each place that reads the B switch gets channel A's.
        one.bySwitchB = one.bySwitchA;
        FillChannelRecord(frame, std::clamp(sensor, 0, RECORDS - 1), -1, one, s);
    }
    // Only the first sensor outside a reactivation can set the flag.
    m_bSpecialStatorFlag = sensor == 0 && !reactivating && IsSingleChannelAmplifier(s);
}

void CChannelDisplayRecords::FillChannelRecord(IDisplayFrame& frame, int sensor, int channel,
                                               const ChannelFields& fields, const SENSORRECORD& s) {
    const bool reactivating = frame.IsReactivatingSensors();
    const int offset = frame.GetLanguageOffset();
    // While reactivating, the record is the sensor's own index.
    if (reactivating) channel = sensor;
    channel = std::clamp(channel, 0, RECORDS - 1);
    ChannelDisplayRecord& r = Record(channel);
    r.byQuantity = static_cast<std::uint8_t>(fields.letter);

    // The standard units of the quantity, then the sensor's own scaling unit.
    int count = 0;
    // count ends one past the last unit found, so a gap inside the table still counts, with
    // UNIT_NONE: units at 0, 1 and 3 give a count of 4, and the scaling unit then goes into entry
    // 4.
    for (int i = 0; i < ChannelDisplayRecord::UNITS; ++i) {
        const auto entry = static_cast<std::size_t>(i);
        double factor = 1.0;
        const int id = UnitTable::UnitByLetter(fields.letter, i, &factor);
        r.adUnitFactor[entry] = factor;
        if (id >= 0) {
            r.anUnitStringId[entry] = id - kFirstText;
            // The language offset picks the text; the kept id is relative to kFirstText.
            plat::LoadString(static_cast<UINT>(id + offset), r.astrUnitText[entry]);
            count = i + 1;
        } else {
            r.anUnitStringId[entry] = ChannelDisplayRecord::UNIT_NONE;
            r.astrUnitText[entry] = kNotAvailable;
        }
    }
    r.nStandardUnitCount = count;
    const auto scaling = static_cast<std::size_t>(count);
    r.anUnitStringId[scaling] = ChannelDisplayRecord::UNIT_SOFTWARE_SCALING;
    // Scaling off gives "n.a." and factor 0; factor 0 is also how ApplySoftwareScalingUnit marks
    // it off.
    r.astrUnitText[scaling] = fields.bScalingOn ? *fields.pScalingUnit : kNotAvailable;
    r.adUnitFactor[scaling] = fields.bScalingOn ? fields.dScalingFactor : 0.0;

    r.bSettingsEditable = true;
    // Channel B of a stator-5 interface is editable only when it is not an AMX USB.
    if (channel == 1 && !reactivating && s.byStatorId == kStatorInterface) r.bSettingsEditable = !s.bAmxUsb;

    const bool singleChannel = IsSingleChannelAmplifier(s);
    // A valid block supplies the channel's settings and the shared reduction and rate; records 2
    // and 3 then have no channel.
    if (s.sStatorSoftwareConfig.bBlockValid) {
        r.nDecimals = fields.nDecimals;
        r.nSelectedUnit = fields.nUnitIndex;
        r.nAveragingIndex = fields.nAveraging;
        r.bSignInverted = fields.bSign;
        m_nReductionFactor = static_cast<int>(s.sStatorSoftwareConfig.nReduceCount);
        m_nMeasuringRateIndex = static_cast<int>(s.sStatorSoftwareConfig.nRateIndex);
        if (!reactivating) Record(2).byDisplaySwitch = Record(3).byDisplaySwitch = NO_CHANNEL;
        if (singleChannel) {
            r.byDisplaySwitch = fields.bySwitchA;
            if (!reactivating) Record(1).byDisplaySwitch = NOT_AVAILABLE;
        } else {
            Record(0).byDisplaySwitch = fields.bySwitchA;
            Record(1).byDisplaySwitch = fields.bySwitchB;
        }
    } else {
        // Unit and decimals from the channel's upper range value.
        CDisplayHelper helper;
        helper.m_pMainFrame = &frame;
        int unitIndex = 0;
        int decimals = 0;
        // The range code's text is formatted with the quantity letter only to read back the unit
        // index and decimals that fit it.
        helper.FormatValue(channel, CTalvik_Send::VersionText(fields.nRangeCode), &fields.letter, 1, nullptr,
                           nullptr, nullptr, &unitIndex, &decimals, nullptr);
        // A range beyond the table's largest unit shows in that largest unit.
        r.nSelectedUnit = std::max(unitIndex, 0);
        r.nDecimals = decimals;
        r.nAveragingIndex = kAveragingWithoutSettings;
        r.bSignInverted = false;
        m_nReductionFactor = 1;
        m_nMeasuringRateIndex = kRateIndexWithoutSettings;
        if (singleChannel) {
            r.byDisplaySwitch = SHOWN;
            if (!reactivating) Record(1).byDisplaySwitch = NOT_AVAILABLE;
        } else {
            Record(0).byDisplaySwitch = Record(1).byDisplaySwitch = SHOWN;
        }
    }

    // Channel B of an interface with a digital input is that input.
    if (!reactivating && channel == 1 && !s.bNoDigitalInput && s.byStatorId == kStatorInterface) {
        r.astrUnitText[0] = kInputUnit;
        r.anUnitStringId[0] = ChannelDisplayRecord::UNIT_SOFTWARE_SCALING;
        r.adUnitFactor[0] = 1.0;
        r.anUnitStringId[1] = ChannelDisplayRecord::UNIT_INPUT_END;
        // Entry 0, the input at factor 1, becomes the only unit and entry 1 ends the list;
        // decimals, unit and averaging drop to 0.
        r.nStandardUnitCount = 0;
        r.nDecimals = r.nSelectedUnit = r.nAveragingIndex = 0;
        r.bSignInverted = false;
    }

    // The digital display of the position in the measurement settings and the view state: the
    // record's own. A sensor of an interface takes the record of its slot, which is its place among
    // the interface's sensors found (slots go in the order of the sensors' indexes); its index
    // itself would leave a gap where a sensor of the interface is missing, and put the sensor on a
    // display whose record and scaling are another slot's.
    const int position = std::clamp(channel, 0, RECORDS - 1);
    std::array<std::uint8_t, 4> entry{};
    // Switch 0 or SHOWN gives entry {1,1,1,0}; NOT_AVAILABLE gives all zeros but the second, which
    // is 1 while reactivating; any other value gives {1,1,1,1} and is rewritten to SHOWN, so the
    // view flag and the config below get SHOWN.
    switch (r.byDisplaySwitch) {
        case 0:
        case SHOWN:
            entry = {1, 1, 1, 0};
            break;
        case NOT_AVAILABLE:
            entry = {0, static_cast<std::uint8_t>(reactivating ? 1 : 0), 0, 0};
            break;
        default:
            entry = {1, 1, 1, 1};
            Record(position).byDisplaySwitch = SHOWN;
            break;
    }
    frame.SetDisplayEntry(position, entry);
    frame.SetDigitalViewFlag(position, r.byDisplaySwitch);
    // A sensor of a multi-sensor interface has one channel: its channel A.
    StatorSoftwareConfigContent target = frame.SensorRecord(position).sStatorSoftwareConfig;
    // Channel B goes to switch B only outside a reactivation.
    if (reactivating || channel == 0)
        target.byDisplaySwitchA = r.byDisplaySwitch;
    else
        target.byDisplaySwitchB = r.byDisplaySwitch;
    frame.SetSoftwareConfig(position, target);
}

void CChannelDisplayRecords::ApplySoftwareScalingUnit(IDisplayFrame& frame, int sensor) {
    sensor = std::clamp(sensor, 0, RECORDS - 1);
    // Fewer than 2 active ports: record 0 is the sensor's channel A and record 1 its channel B.
    const bool single = frame.GetCountActivePorts() < 2;
    // Each sensor of a multi-sensor interface has its own record.
    ChannelDisplayRecord& a = Record(single ? 0 : sensor);
    const StatorSoftwareConfigContent& ca = frame.SensorRecord(sensor).sStatorSoftwareConfig;
    // The scaling unit sits right after the standard units, clamped to the table.
    const auto entryA =
        static_cast<std::size_t>(std::clamp(a.nStandardUnitCount, 0, ChannelDisplayRecord::UNITS - 1));
    if (ca.bScalingOnA) {
        a.astrUnitText[entryA] = ca.strUnitA;
        a.adUnitFactor[entryA] = ca.dScaleFactorA;
    } else {
        // Factor 0 marks scaling off; the unit text stays as it was.
        a.adUnitFactor[entryA] = 0.0;
    }
    // With several sensors each has only channel A.
    if (!single) return;

    const SENSORRECORD& first = frame.SensorRecord(0);
    // On a stator-5 AMX USB with a digital input, channel B is that input and keeps its unit.
    if (first.byStatorId == kStatorInterface && first.bAmxUsb && !first.bNoDigitalInput) return;
    ChannelDisplayRecord& b = Record(1);
    const auto entryB =
        static_cast<std::size_t>(std::clamp(b.nStandardUnitCount, 0, ChannelDisplayRecord::UNITS - 1));
    const StatorSoftwareConfigContent& cb = first.sStatorSoftwareConfig;
    if (cb.bScalingOnB) {
        b.astrUnitText[entryB] = cb.strUnitB;
        b.adUnitFactor[entryB] = cb.dScaleFactorB;
    } else {
        b.adUnitFactor[entryB] = 0.0;
    }
}

void CChannelDisplayRecords::PrepareSoftwareConfigBlock(IDisplayFrame& frame, int sensor) {
    sensor = std::clamp(sensor, 0, RECORDS - 1);
    // With several ports, A and B both come from the sensor's own record; with one, from records 0
    // and 1.
    const bool multi = frame.GetCountActivePorts() >= 2;
    const ChannelDisplayRecord& a = Record(multi ? sensor : 0);
    const ChannelDisplayRecord& b = Record(multi ? sensor : 1);
    StatorSoftwareConfigContent c = frame.SensorRecord(sensor).sStatorSoftwareConfig;
    // The value is cut to one byte, so values above 255 keep only their low 8 bits.
    auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
    c.byDecimalsA = byte(a.nDecimals);
    c.byDecimalsB = byte(b.nDecimals);
    c.byUnitIndexA = byte(a.nSelectedUnit);
    c.byUnitIndexB = byte(b.nSelectedUnit);
    c.byAveragingA = byte(a.nAveragingIndex);
    c.byAveragingB = byte(b.nAveragingIndex);
    c.bSignA = a.bSignInverted;
    c.bSignB = b.bSignInverted;
    c.byDisplaySwitchA = a.byDisplaySwitch;
    c.byDisplaySwitchB = b.byDisplaySwitch;
    // A reduction factor below 1 is stored as 1.
    c.nReduceCount = static_cast<std::uint32_t>(std::max(m_nReductionFactor, 1));
    c.nRateIndex = static_cast<std::uint32_t>(m_nMeasuringRateIndex);
    // The rest of the block is written back as it was read.
    frame.SetSoftwareConfig(sensor, c);
}
