/*
 * Adapts the main frame, its link and the displays to the measurement settings pane and to the
 * scaling dialog, and owns the one measurement settings record. Install gives the view a factory
 * that enters the built pane with the link, the frame and the language handling, and it also
 * registers this object with the frame's stored settings right away. The record follows the stored
 * settings: the frame's check calls OnRecordChecked to load it or fall back to defaults, every
 * edit saves it through m_kept, and AddToSnapshot copies it out. Channel queries separate one
 * sensor with channels A and B from several sensors mapped through COM_GetSensorIndex, and clamp
 * display indices into 0..3.
 */
#include "program/ProgramSettingsPane.h"

#include <algorithm>
#include <cstdio>

#include "app/MainFrame.h"
#include "app/TrqView.h"
#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "displays/AFormChannelX.h"
#include "measurement/DlgMeasureAdjust.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "program/ProgramDisplays.h"
#include "program/ProgramSensorInfo.h"
#include "sensorlink/LinkTimers.h"
#include "sensorlink/Talvik_Send.h"
#include "setup/DlgSoftwareConfig.h"

namespace {

// Stator id that, together with bAmxUsb and bNoDigitalInput on a lone sensor, makes
// SingleChannelAmplifier true.
constexpr int kStatorInterface = 5;
// Delay handed to the frame timer that ArmSoftwareConfigWrite sets.
constexpr UINT kSwConfigWriteDelayMs = 1000;
// View states of the pass/fail light (the tree's check states).
constexpr int kLightShown = 1;
constexpr int kLightUnavailable = 2;

}  // namespace

CProgramSettingsPane::CProgramSettingsPane(CMainFrame& frame, CProgramDisplays& displays)
    : m_frame(frame), m_displays(displays) {
    // The run can read the record before any stored record has been checked, so it starts out with
    // defaults.
    m_record.SetDefaults(*this);
}

CProgramSettingsPane::~CProgramSettingsPane() = default;

void CProgramSettingsPane::Install() {
    CTrqView::SetPaneFactory(kPaneId, [this](CWnd& view) -> std::unique_ptr<CWnd> {
        auto pane = std::make_unique<CDlgMeasureAdjust>(*this);
        if (!pane->CreatePane(&view)) return nullptr;
        m_pPane = pane.get();
        CLinkServices services = m_frame.Link().COM_GetServices();
        services.pMeasureSettings = m_pPane;
        m_frame.Link().COM_SetServices(services);
        // Unlike the sensor information page, the settings pane itself is handed to the frame as
        // settings pane and as language handler.
        m_frame.SetSettingsPane(m_pPane);
        m_frame.SetPaneLanguage(CTrqView::IndexOfPane(kPaneId), m_pPane);
        return pane;
    });
    // This registration does not wait for the pane to be built, so the record check and snapshots
    // reach this object even when no pane exists. OnRecordChecked then falls back to
    // m_record.SetDefaults.
    m_frame.AddPaneSettings(this);
}

// --- The connected sensors -------------------------------------------------------------------------

// A sensor that the measuring pane has let go is no sensor, though its port may stay open while it is
// looked for again: the settings keep what was set for it, and offer nothing of it meanwhile.
std::string CProgramSettingsPane::CurrentPortName() const {
    const std::string& port = m_frame.Link().ActivePort();
    // Without a measuring pane (m_pRun null), only an empty port name gives the status text.
    return port.empty() || (m_pRun && !m_pRun->IsSensorActivated()) ? EmptyPortText() : port;
}
std::string CProgramSettingsPane::EmptyPortText() const {
    // The link's status text doubles as the no-sensor name; IsSensorConnected compares against it.
    return m_frame.Link().PortStatus();
}
std::int32_t CProgramSettingsPane::SerialNumberOfSensor1() const {
    return static_cast<std::int32_t>(m_frame.Link().Sensor(0).sStatorHeader.nSerialNumber);
}
bool CProgramSettingsPane::SeveralSensors() const {
    return m_frame.Link().CountActivePorts() >= 2;
}
bool CProgramSettingsPane::SingleChannelAmplifier() const {
    const SENSORRECORD& s = m_frame.Link().Sensor(0);
    // All four tests must hold: one sensor, the stator id, an AMX USB amplifier and no digital
    // input.
    return !SeveralSensors() && s.byStatorId == kStatorInterface && s.bAmxUsb && s.bNoDigitalInput;
}
int CProgramSettingsPane::GetLanguageOffset() const {
    return m_frame.GetLanguageOffset();
}
bool CProgramSettingsPane::IsStartUpPending() const {
    return m_frame.IsSetUpPending();
}
bool CProgramSettingsPane::TakeTextsPending() {
    const int index = CTrqView::IndexOfPane(kPaneId);
    if (!m_frame.IsPaneTextsPending(index)) return false;
    m_frame.ClearPaneTextsPending(index);
    return true;
}
ISensorLink& CProgramSettingsPane::Link() {
    return m_frame.Link();
}
bool CProgramSettingsPane::IsSensorConnected() const {
    // A port name that happens to equal the status text also counts as not connected.
    return CurrentPortName() != EmptyPortText() && m_frame.Link().CountActivePorts() >= 1;
}
int CProgramSettingsPane::ConnectedSensorCount() const {
    if (!IsSensorConnected()) return 0;
    // Gives 0 when not connected, otherwise the active port count, which is at least 1 there.
    return std::max(m_frame.Link().CountActivePorts(), 1);
}
int CProgramSettingsPane::ActiveBaudrate() const {
    // Several sensors run at the link's multi-sensor baud rate, a single sensor at its plain one.
    return SeveralSensors() ? m_frame.Link().BaudrateMulti() : m_frame.Link().Baudrate();
}

// --- Displays ----------------------------------------------------------------------------------------

ChannelDisplayRecord& CProgramSettingsPane::ChannelDisplay(int record) {
    return m_displays.ChannelDisplay(std::clamp(record, 0, 3));
}
void CProgramSettingsPane::UpdateDisplays(int event) {
    m_frame.UpdateDisplays(event);
}
void CProgramSettingsPane::ResetTare(int channel) {
    // A channel with no display form is passed over without any effect.
    if (CAFormChannelX* form = m_displays.ChannelForm(std::clamp(channel, 0, 3))) form->ResetTara();
}
std::uint8_t CProgramSettingsPane::GetDisplayBarEntry(int channel) const {
    // The channel is not clamped here, unlike the display record methods.
    return m_displays.DisplayBarEntry(channel);
}
void CProgramSettingsPane::SetDisplayBarEntry(int channel, std::uint8_t entry) {
    m_displays.SetDisplayBarEntry(channel, entry);
}
// The light's view state: shown while an IO/NIO condition is on, unavailable while none is. The bar
// follows the state wherever the digital views are shown, now and at every later mode change.
void CProgramSettingsPane::SetLightBarShown(bool shown) {
    // The bars' check state lives at slot VIEW_BARS - 1 of the tree states.
    int& state = m_frame.GetTreeStates().checkState[CMainFrame::VIEW_BARS - 1];
    const int wanted = shown ? kLightShown : kLightUnavailable;
    // Returning when nothing changes spares a rebuild of the views for the mode.
    if (state == wanted) return;
    state = wanted;
    m_frame.UpdateViewsForMode(m_frame.IsDigitalViewsAvailable() ? 3 : 2);
}

// --- Rate, reduction and software configuration ----------------------------------------------------

int CProgramSettingsPane::GetMeasureRateIndex() const {
    return m_frame.GetMeasureRateIndex();
}
void CProgramSettingsPane::SetMeasureRateIndex(int index) {
    // The rate index is kept both in the frame and in the display records, so the two always agree
    // after a set.
    m_frame.SetMeasureRateIndex(index);
    m_displays.Records().m_nMeasuringRateIndex = index;
}
int CProgramSettingsPane::GetReductionFactor() const {
    return m_displays.Records().m_nReductionFactor;
}
void CProgramSettingsPane::SetReductionFactor(int factor) {
    m_displays.Records().m_nReductionFactor = factor;
}
void CProgramSettingsPane::PrepareSoftwareConfigBlock(int sensor) {
    m_displays.Records().PrepareSoftwareConfigBlock(m_displays, sensor);
}
void CProgramSettingsPane::ArmSoftwareConfigWrite() {
    m_frame.SetTimer(linktimer::FRAME_SW_CONFIG_WRITE, kSwConfigWriteDelayMs);
}
void CProgramSettingsPane::BeginWaitCursorOnce() {
    m_frame.BeginWaitCursorOnce();
}
void CProgramSettingsPane::EndWaitCursorOnce() {
    m_frame.EndWaitCursorOnce();
}
// The trigger test takes its thresholds from the settings record each time it is armed: the
// record is their one copy, and the pane has already written the values into it.
void CProgramSettingsPane::SetThresholds(double, double) {}
void CProgramSettingsPane::SetPlannedRunSeconds(std::int64_t seconds) {
    // Kept only for the run, which reads it through PlannedRunSeconds.
    m_nPlannedRunSeconds = seconds;
}
// The value distribution keeps which channels (one sensor) or sensors (several) are recorded; the
// link, the recording and the measuring pane's duration choices read it there.
void CProgramSettingsPane::SetActiveChannels(int, int, const std::array<bool, 4>& flags) {
    // The count and the stream mode are ignored; only the four flags reach the distribution.
    for (int c = 0; c < 4; ++c)
        m_displays.Distribution().SetChannelActive(c, flags[static_cast<std::size_t>(c)]);
}
int CProgramSettingsPane::ActiveChannelCount() const {
    int count = 0;
    // Counts the flags set in the distribution, 0 to 4.
    for (int c = 0; c < 4; ++c) count += m_displays.Distribution().IsChannelActive(c) ? 1 : 0;
    return count;
}
// In the current language, also while the settings pane still shows the texts of the last one.
std::string CProgramSettingsPane::PlannedDurationText() const {
    // Stays empty until the factory has built the pane.
    if (!m_pPane) return {};
    // The unit word's string id is the record's iTimeUnit plus the language offset, the same
    // offset the field text is asked for, so both parts come from one language.
    return m_pPane->DurationFieldText(GetLanguageOffset()) + " " +
           plat::LoadStringOrEmpty(static_cast<UINT>(m_record.m_s.iTimeUnit + GetLanguageOffset()));
}
std::string CProgramSettingsPane::PlannedTimeLabel() const {
    return m_pPane ? m_pPane->CountInfoLabel(GetLanguageOffset()) : std::string();
}
int CProgramSettingsPane::RunScalingDialog(SoftwareScalingEdit& edit, ISoftwareScalingDialog*& open) {
    // The dialog is shown modally through the lambda; Edit's result is passed straight back.
    return CDlgSoftwareConfig::Edit(*this, edit, open,
                                    [](CDlgSoftwareConfig& dialog) { return dialog.DoModal(); });
}
bool CProgramSettingsPane::IsMeasuringPaneCurrent() const {
    // True only while the frame shows pane 138.
    return m_frame.GetPaneId() == kMeasuringPaneId;
}
void CProgramSettingsPane::UpdateViewsForMode(int mode) {
    m_frame.UpdateViewsForMode(mode);
}
void CProgramSettingsPane::SetViewNeed(CSize need) {
    m_frame.SetClientMinimumSize(need);
}

// --- The scaling dialog ------------------------------------------------------------------------------

int CProgramSettingsPane::ActiveSensorCount() const {
    // Reports at least 1 even when the link has no active port.
    return std::max(m_frame.Link().CountActivePorts(), 1);
}
int CProgramSettingsPane::SensorPosition(int channel) const {
    // A sensor index the link reports outside 0..3 is clamped into it.
    return std::clamp(m_frame.Link().COM_GetSensorIndex(channel), 0, 3);
}
std::string CProgramSettingsPane::MeasurandLabel(int channel) const {
    // Without the sensor information page, a fixed string offset by the language stands as label.
    if (!m_pSensorInfo) return plat::LoadStringOrEmpty(static_cast<UINT>(5149 + GetLanguageOffset()));
    // The texts are built anew on each call, so the label is always in the current language.
    return m_pSensorInfo->Texts().ChannelMeasurandLabel(true, channel, nullptr, nullptr);
}
double CProgramSettingsPane::UpperRange(int channel) const {
    const bool several = SeveralSensors();
    // With one sensor, channel 1 reads dUpperRangeB and any other channel dUpperRangeA. With
    // several sensors, the channel picks the sensor and its A range.
    const int sensor = several ? SensorPosition(channel) : 0;
    const RotorHeaderContent& header = m_frame.Link().Sensor(sensor).sRotorHeader;
    return (!several && channel == 1) ? header.dUpperRangeB : header.dUpperRangeA;
}
// The sensor's upper range value as the channel's display writes it, in the unit its size chooses,
// with that unit's factor: the factor of the scaling is reckoned in it.
ISoftwareConfigFrame::ShownRange CProgramSettingsPane::UpperRangeValue(int channel) {
    const bool several = SeveralSensors();
    const RotorHeaderContent& header =
        m_frame.Link().Sensor(several ? SensorPosition(channel) : 0).sRotorHeader;
    const bool channelB = !several && channel == 1;
    // The quantity letter as a one-character, null-terminated text for FormatDisplayValue.
    const char letter[2] = {static_cast<char>(channelB ? header.byQuantityB : header.byQuantityA), '\0'};
    ShownRange range;
    // The form is chosen by sensor position when there are several sensors, and by the clamped
    // channel when there is one.
    CAFormChannelX* form =
        m_displays.ChannelForm(several ? SensorPosition(channel) : std::clamp(channel, 0, 3));
    // Without a form, the default-built ShownRange is returned.
    if (!form) return range;
    // The range code becomes text through VersionText. The form fills only the number, the unit
    // and the unit factor; the other outputs are not asked for.
    form->FormatDisplayValue(CTalvik_Send::VersionText(channelB ? header.nRangeCodeB : header.nRangeCodeA),
                             letter, 1, &range.number, &range.unit, nullptr, nullptr, nullptr,
                             &range.unitFactor);
    return range;
}
int CProgramSettingsPane::FullScaleCount(int channel) const {
    return m_displays.ChannelDisplay(std::clamp(channel, 0, 3)).nNominalCount;
}
double CProgramSettingsPane::ValuePerCount(int channel) const {
    const int count = FullScaleCount(channel);
    // With an upper range of 200 and a nominal count of 10000, the result is 0.02 per count. A
    // count of 0 or less gives 0.0 instead of a division.
    return count > 0 ? UpperRange(channel) / count : 0.0;
}
double CProgramSettingsPane::SoftwareUnitFactor(int channel) const {
    const ChannelDisplayRecord& d = m_displays.ChannelDisplay(std::clamp(channel, 0, 3));
    // The standard unit index is clamped into 0..UNITS-1 before it indexes adUnitFactor.
    const auto entry =
        static_cast<std::size_t>(std::clamp(d.nStandardUnitCount, 0, ChannelDisplayRecord::UNITS - 1));
    return d.adUnitFactor[entry];
}
void CProgramSettingsPane::RequestReadingForScaling(int channel) {
    // Asks for one shot on the sensor that carries the channel.
    m_frame.Link().COM_SingleShotAll(true, SensorPosition(channel));
}
void CProgramSettingsPane::SetMeasureRunning(bool running) {
    // Without a registered measuring pane in the link's services, the call has no effect.
    if (ILinkMeasurePane* pane = m_frame.Link().COM_GetServices().pMeasurePane)
        pane->RunState().bRunning = running;
}
std::string CProgramSettingsPane::FormatDecimals(double value, int decimals) const {
    return CNumberText().FormatDecimals(value, -1, -1, decimals);
}

// --- The stored record -------------------------------------------------------------------------------

const CheckedRecordLayout& CProgramSettingsPane::RecordLayout() const {
    return kMeasureAdjustLayout;
}
std::vector<std::uint8_t>& CProgramSettingsPane::Record() {
    // Each call serialises the record again into a member buffer, so the returned reference
    // outlives the call. Later changes to m_record show in it only after the next call.
    const auto bytes = m_record.m_s.ToBytes();
    m_recordBytes.assign(bytes.begin(), bytes.end());
    return m_recordBytes;
}
std::string CProgramSettingsPane::State() const {
    MeasureAdjustStruct s = m_record.m_s;
    const auto bytes = s.ToCheckedBytes();
    std::string state(bytes.begin(), bytes.end());
    // Each text is prefixed by '\0', so ("ab","c") and ("a","bc") give different states.
    for (const std::string* text :
         {&m_record.m_strStartAddProg, &m_record.m_strStopAddProg, &m_record.m_strLimitText[0],
          &m_record.m_strLimitText[1], &m_record.m_strLimitText[2], &m_record.m_strLimitText[3]})
        state += '\0' + *text;
    // The limited measurand indices follow as decimal text, each with its own '\0'.
    for (const int index : m_record.m_iIndexOfLimitedMeasurand) state += '\0' + std::to_string(index);
    return state;
}
// A settings change is in the stored settings at once: a program that is killed keeps it.
void CProgramSettingsPane::OnSettingsRecordTouched() {
    // The current state goes with the save, so m_kept can tell whether the record changed.
    m_kept.Keep(State(), [this](CProfile& profile) { m_record.SaveSettings(profile); });
}
// A damaged or missing record takes only itself: the values stored beside it stay.
void CProgramSettingsPane::OnRecordChecked(RecordLoad result) {
    const bool stored = result == RecordLoad::Loaded;
    // Only a loaded record comes from the profile. Otherwise the pane's defaults are used if the
    // pane exists, and the record's own defaults if it does not.
    if (stored)
        m_record.LoadSettings(plat::AppProfile(), true, *this);
    else if (m_pPane)
        m_pPane->SetDefaults();
    else
        m_record.SetDefaults(*this);
    // Whether the separately stored values load depends on the check result alone, not on whether
    // the record itself loaded.
    if (KeepsValuesBesideRecord(result)) m_record.LoadStoredSeparateValues(plat::AppProfile());
    // The baseline is empty when nothing was stored, so the first edit always differs from it.
    m_kept.Stored(stored ? State() : std::string());
    if (!m_pPane) return;
    if (stored || KeepsValuesBesideRecord(result)) m_pPane->ShowStoredTexts();
    // Texts are marked dirty after every check, whatever the result.
    m_pPane->MarkTextsDirty();
}
void CProgramSettingsPane::AddToSnapshot(SettingsSnapshot& snapshot) {
    CMeasureAdjustRecord& record = m_record;
    const auto bytes = record.m_s.ToCheckedBytes();
    snapshot.measureAdjust.assign(bytes.begin(), bytes.end());
    snapshot.paneTexts.emplace_back("PartOfMeasureStartAddProg", record.m_strStartAddProg);
    snapshot.paneTexts.emplace_back("PartOfMeasureStopAddProg", record.m_strStopAddProg);
    // Both limited measurand indices are stored at MEASURAND_NONE or above; a lower value is
    // raised to it.
    for (std::size_t i = 0; i < 2; ++i)
        snapshot.paneTexts.emplace_back("IndexOfLimitedMeasurand_" + std::to_string(i + 1),
                                        std::to_string(std::max(record.m_iIndexOfLimitedMeasurand[i],
                                                                CMeasureAdjustRecord::MEASURAND_NONE)));
    // The four limit texts, a lower and an upper limit for each measurand, are stored in
    // m_strLimitText order.
    const char* names[4] = {"IOLowerLimitOfMeasurand_1", "IOUpperLimitOfMeasurand_1",
                            "IOLowerLimitOfMeasurand_2", "IOUpperLimitOfMeasurand_2"};
    for (std::size_t i = 0; i < 4; ++i) snapshot.paneTexts.emplace_back(names[i], record.m_strLimitText[i]);
    // What the snapshot now holds becomes m_kept's stored baseline.
    m_kept.Stored(State());
}
