/*
 * Moves the measurement record between the profile's DespiteReset section and memory: the block,
 * plus separate texts for the start and stop programs, the limited measurands and their limit
 * texts. A missing, wrongly sized or other-version block leads to SetDefaults, which rebuilds the
 * channels, diagram axes and trigger fields from what m_s holds. CheckSensorChanged sets which
 * trigger sources are offered and when trigger choices are cleared. In the axis layouts an offered
 * index is a source number: 0 off, 1 time, 2 to 5 the channels in order.
 */
#include "measurement/MeasureAdjustRecord.h"

#include <charconv>

#include "platform/Profile.h"

namespace {

constexpr const char* kStartAddProg = "PartOfMeasureStartAddProg";
constexpr const char* kStopAddProg = "PartOfMeasureStopAddProg";
constexpr std::array<const char*, 2> kMeasurandIndex{"IndexOfLimitedMeasurand_1",
                                                     "IndexOfLimitedMeasurand_2"};
constexpr std::array<const char*, 4> kLimitText{"IOLowerLimitOfMeasurand_1", "IOUpperLimitOfMeasurand_1",
                                                "IOLowerLimitOfMeasurand_2", "IOUpperLimitOfMeasurand_2"};
constexpr const char* kNotAvailable = "n.a.";

// A missing value reads "n.a."; it names no program.
std::string ProgramPath(const CProfile& profile, const char* name) {
    std::string path = profile.GetString(CMeasureAdjustRecord::SECTION, name, kNotAvailable);
    return path == kNotAvailable ? std::string() : path;
}

// The list position of a condition's measurand, stored as decimal text ("-1": none). A missing
// value reads "n.a.", which is the first position, channel A: the pane then shows that condition
// on channel A, where the user sees it and can switch it off.
int MeasurandIndex(const CProfile& profile, const char* name) {
    const std::string text = profile.GetString(CMeasureAdjustRecord::SECTION, name, kNotAvailable);
    if (text == kNotAvailable) return 0;
    int value = 0;
    // Text that does not start with a number, and any value below -1, reads as none: "abc" and
    // "-3" both give -1, while "2" gives 2.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || value < CMeasureAdjustRecord::MEASURAND_NONE)
        return CMeasureAdjustRecord::MEASURAND_NONE;
    return value;
}

std::uint8_t Flag(bool on) {
    return on ? 1 : 0;
}

}  // namespace

int CMeasureAdjustRecord::LoadSettings(const CProfile& profile, bool versionMatches,
                                       const IMeasureAdjustEnvironment& env) {
    const auto stored = profile.GetBinary(SECTION, "MeasureAdjustStruct");
    const auto record = stored && versionMatches ? MeasureAdjustStruct::FromBytes(*stored) : std::nullopt;
    // Without a matching version and an accepted size the defaults are built and nothing beside
    // the block is read, so the measurand indices keep what they held (-2 on a new object).
    if (!record) {
        SetDefaults(env, &profile);
        return 1;
    }
    m_s = *record;
    m_strStartAddProg = ProgramPath(profile, kStartAddProg);
    m_strStopAddProg = ProgramPath(profile, kStopAddProg);
    for (std::size_t i = 0; i < 2; ++i)
        m_iIndexOfLimitedMeasurand[i] = MeasurandIndex(profile, kMeasurandIndex[i]);
    for (std::size_t i = 0; i < 4; ++i) m_strLimitText[i] = profile.GetString(SECTION, kLimitText[i], "");
    return 1;
}

void CMeasureAdjustRecord::LoadStoredSeparateValues(const CProfile& profile) {
    const auto stored = [&profile](const char* name) { return profile.HasValue(SECTION, name); };
    // A value missing from the store leaves its field as it is; a stored "n.a." program path still
    // clears it.
    if (stored(kStartAddProg)) m_strStartAddProg = ProgramPath(profile, kStartAddProg);
    if (stored(kStopAddProg)) m_strStopAddProg = ProgramPath(profile, kStopAddProg);
    for (std::size_t i = 0; i < 2; ++i)
        if (stored(kMeasurandIndex[i]))
            m_iIndexOfLimitedMeasurand[i] = MeasurandIndex(profile, kMeasurandIndex[i]);
    for (std::size_t i = 0; i < 4; ++i)
        if (stored(kLimitText[i])) m_strLimitText[i] = profile.GetString(SECTION, kLimitText[i], "");
}

void CMeasureAdjustRecord::ResetChannelRecords() {
    for (auto& channel : m_s.sChannel) channel = {1, 1, 0, 1, 0};
}

int CMeasureAdjustRecord::SetDefaults(const IMeasureAdjustEnvironment& env, const CProfile* profile) {
    ResetChannelRecords();
    // The old X source picks the diagram: 2 to 5 keeps an X-Y diagram over channel index source
    // minus 2 (3 gives 1), and anything else becomes a time diagram.
    const int xSource = m_s.sAxis[0].iSource;
    if (xSource >= 2 && xSource <= 5) {
        LayoutXYAxes(xSource - 2, env.SeveralSensors());
    } else {
        m_s.sAxis[0].iSource = 1;
        LayoutTimeAxes(env.SeveralSensors());
    }
    CheckSensorChanged(0, env, profile);
    m_s.iTimeUnit = 5190;
    m_s.dMeasurePeriod = 0.001;
    m_s.dTrggrStartValue = 0.0;
    m_s.dTrggrStopValue = 0.0;
    m_s.dMeasureDuration = 1.0;
    m_s.dMeasureCount = 1.0;
    return 1;
}

int CMeasureAdjustRecord::CheckSensorChanged(int mode, const IMeasureAdjustEnvironment& env,
                                             const CProfile* profile) {
    // The last sensor comes from the store on the first call that has a profile; later calls
    // compare against what mode 1 keeps in memory.
    if (!m_bLastSensorRead && profile) {
        m_strLastComPort = profile->GetString(SECTION, "LastUsedComPort", "");
        m_iLastSerialNo = profile->GetInt(SECTION, "LastUsedSerialNo", 0);
        m_bLastSensorRead = true;
    }
    const std::string port = env.CurrentPortName();
    const std::int32_t serial = env.SerialNumberOfSensor1();
    const bool connected = port != env.EmptyPortText();
    const bool several = env.SeveralSensors();
    const bool oneChannel = env.SingleChannelAmplifier();

    auto& ch = m_s.sChannel;
    // Whether each channel should be active, from its saved flag: channel A also on a one-channel
    // amplifier, which never has B, and C and D only with several sensors.
    const std::array<bool, 4> available{
        bool(ch[0].bActiveSaved) || oneChannel, bool(ch[1].bActiveSaved) && !oneChannel,
        bool(ch[2].bActiveSaved) && several, bool(ch[3].bActiveSaved) && several};
    // Start sources 0 and 5, stop sources 0, 5 and 6, and both directions depend only on whether a
    // sensor is there; the channel sources 1 to 4 are set further down.
    const auto offerSources = [&](bool withSensor) {
        m_s.bTrggrStartDirOffered = {1, 1};
        m_s.bTrggrStopDirOffered = {1, 1};
        m_s.bTrggrStartOffered[0] = m_s.bTrggrStartOffered[5] = Flag(withSensor);
        m_s.bTrggrStopOffered[0] = m_s.bTrggrStopOffered[5] = m_s.bTrggrStopOffered[6] = Flag(withSensor);
    };

    // A sensor that is gone (the start-up before the search has found it, an unplugged sensor) is no
    // other sensor: the remembered one stays, and so do the trigger settings made for it, while
    // nothing can be offered. Its channels go inactive meanwhile, so its return is judged by its port
    // and serial number alone.
    if (mode == 1 && !connected) {
        offerSources(false);
        for (std::size_t n = 1; n <= 4; ++n) m_s.bTrggrStartOffered[n] = m_s.bTrggrStopOffered[n] = 0;
        m_bSensorAbsent = true;
        return 1;
    }
    const bool returned = mode == 1 && m_bSensorAbsent;
    bool changed = port != m_strLastComPort || serial != m_iLastSerialNo;
    if (!returned) {
        // Example: one sensor, not a one-channel amplifier, A active and saved, B neither.
        // Available is then A on and B off, which matches, so with the same port and serial
        // nothing changed and mode 1 returns at once.
        changed = changed || bool(ch[0].bActive) != available[0] || bool(ch[1].bActive) != available[1];
        if (several)
            changed = changed || bool(ch[2].bActive) != available[2] || bool(ch[3].bActive) != available[3];
    }
    if (mode == 1) m_bSensorAbsent = false;
    if (mode == 1 && !changed && !returned) return 1;

    offerSources(connected);
    // A returned sensor with the same port and serial keeps its trigger sources, directions and
    // shown flags; only a change or mode 0 clears them.
    if (changed || mode == 0) {
        m_s.bStartTimeShown = m_s.bDurationShown = m_s.bCountShown = 0;
        m_s.bTrggrStartValueShown = m_s.bTrggrStopValueShown = 0;
        m_s.iTrggrStartSource = m_s.iTrggrStopSource = 0;
        m_s.iTrggrStartDirection = m_s.iTrggrStopDirection = 0;
    }

    // Mode 0 offers channels 1 and 2 always, and 3 and 4 with several sensors, whatever their
    // active flags, and leaves the remembered port and serial alone.
    if (mode == 0) {
        for (std::size_t n = 1; n <= 4; ++n) {
            const std::uint8_t offered = Flag(n <= 2 || several);
            m_s.bTrggrStartOffered[n] = offered;
            m_s.bTrggrStopOffered[n] = offered;
        }
    } else if (mode == 1) {
        m_strLastComPort = port;
        m_iLastSerialNo = serial;
        for (std::size_t n = 1; n <= 4; ++n) {
            // After a time without a sensor the channels come back as they were kept; they are not
            // active again yet.
            const bool active = returned ? available[n - 1] : bool(ch[n - 1].bActive);
            const std::uint8_t offered = Flag(active && (n <= 2 || several));
            m_s.bTrggrStartOffered[n] = offered;
            m_s.bTrggrStopOffered[n] = offered;
        }
    }
    return 1;
}

void CMeasureAdjustRecord::SaveSettings(CProfile& profile) {
    // ToCheckedBytes also writes the new check fields into m_s, so the record in memory matches
    // what is stored.
    const auto bytes = m_s.ToCheckedBytes();
    profile.WriteBinary(SECTION, "MeasureAdjustStruct", bytes);
    profile.WriteString(SECTION, kStartAddProg, m_strStartAddProg);
    profile.WriteString(SECTION, kStopAddProg, m_strStopAddProg);
    for (std::size_t i = 0; i < 2; ++i)
        profile.WriteString(
            SECTION, kMeasurandIndex[i],
            std::to_string(m_iIndexOfLimitedMeasurand[i] < 0 ? -1 : m_iIndexOfLimitedMeasurand[i]));
    for (std::size_t i = 0; i < 4; ++i) profile.WriteString(SECTION, kLimitText[i], m_strLimitText[i]);
}

bool CMeasureAdjustRecord::LayoutTimeAxes(bool severalSensors) {
    if (!severalSensors) {
        LayoutTimeAxesOneSensor();
        return true;
    }
    bool anyActive = false;
    for (const auto& channel : m_s.sChannel) anyActive = anyActive || channel.bActive;
    if (!anyActive) return false;
    LayoutTimeAxesSeveralSensors();
    return true;
}

void CMeasureAdjustRecord::LayoutTimeAxesOneSensor() {
    const bool a = m_s.sChannel[0].bActive;
    const bool b = m_s.sChannel[1].bActive;
    auto& x = m_s.sAxis[0];
    auto& y1 = m_s.sAxis[1];
    auto& y2 = m_s.sAxis[2];
    x.bOn = y1.bOn = Flag(a || b);
    y2.bOn = Flag(a && b);
    x.iSource = (a || b) ? 1 : 0;
    y1.iSource = a ? 2 : (b ? 3 : 0);
    y2.iSource = (a && b) ? 3 : 0;
    x.bOffered[0] = 0;
    x.bOffered[1] = 1;
    x.bOffered[2] = Flag(a);
    x.bOffered[3] = Flag(b);
    // Each Y axis may be off and is never time; it is offered a channel only when that channel is
    // active and neither X nor the other Y shows it. Example: A and B both active gives X 1, Y1 2,
    // Y2 3; Y1 is then offered only 0 and 2, and Y2 only 0 and 3.
    for (auto* y : {&y1, &y2}) {
        const auto& other = (y == &y1) ? y2 : y1;
        y->bOffered[0] = 1;
        y->bOffered[1] = 0;
        y->bOffered[2] = Flag(a && x.iSource != 2 && other.iSource != 2);
        y->bOffered[3] = Flag(b && x.iSource != 3 && other.iSource != 3);
    }
    // One sensor has two channels: the Y3 and Y4 axes, which a multi-sensor interface may have left
    // on, show nothing.
    for (std::size_t k = 3; k <= 4; ++k) {
        m_s.sAxis[k].bOn = 0;
        m_s.sAxis[k].iSource = 0;
        m_s.sAxis[k].bOffered = {};
    }
}

void CMeasureAdjustRecord::LayoutTimeAxesSeveralSensors() {
    auto& x = m_s.sAxis[0];
    x.bOn = 1;
    x.iSource = 1;
    x.bOffered = {0, 1, 0, 0, 0, 0};
    // Axis k shows channel k-1 as source k+1 when that channel is active, and is off otherwise; X
    // offers time and each active channel, and each Y only off and its own channel.
    for (std::size_t k = 1; k <= 4; ++k) {
        const bool active = m_s.sChannel[k - 1].bActive;
        x.bOffered[k + 1] = Flag(active);
        auto& y = m_s.sAxis[k];
        y.bOn = Flag(active);
        y.iSource = active ? static_cast<std::int32_t>(k + 1) : 0;
        y.bOffered = {};
        if (active) {
            y.bOffered[0] = 1;
            y.bOffered[k + 1] = 1;
        }
    }
}

void CMeasureAdjustRecord::LayoutXYAxes(int channel, bool severalSensors) {
    const std::size_t channels = severalSensors ? 4 : 2;
    auto& x = m_s.sAxis[0];
    x.bOn = 1;
    x.iSource = channel + 2;
    x.bOffered = {0, 1, 0, 0, 0, 0};
    auto& y1 = m_s.sAxis[1];
    y1.bOn = 1;
    y1.iSource = 0;
    y1.bOffered = {};
    // Y1 takes the first active channel other than the X channel and is offered every such
    // channel; it stays at source 0 when there is none. Example: one sensor, channel 1, A and B
    // active: X is source 3 and offers 2 and 3, while Y1 is source 2 and offers 2.
    for (std::size_t c = 0; c < channels; ++c) {
        if (!m_s.sChannel[c].bActive) continue;
        x.bOffered[c + 2] = 1;
        if (static_cast<int>(c) == channel) continue;
        y1.bOffered[c + 2] = 1;
        if (y1.iSource == 0) y1.iSource = static_cast<std::int32_t>(c + 2);
    }
    for (std::size_t k = 2; k <= 4; ++k) {
        m_s.sAxis[k].bOn = 0;
        m_s.sAxis[k].iSource = 0;
        m_s.sAxis[k].bOffered = {};
    }
}
