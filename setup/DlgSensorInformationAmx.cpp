/*
 * Shows the connected sensors' data on a settings page in one of two layouts: a single sensor with
 * its channels A and B and its adjustment groups, or several sensors in four lists with up to four
 * serial number fields. Layout builds the controls of both layouts in the same area. UpdateAll
 * picks the layout from the link's count of active ports and the state of its active entry, shows
 * that layout's controls, then fills them. Typing in a serial number field runs
 * OnSerialNumberChanged, which asks once for confirmation, stores the text in the link and arms a
 * delayed write; OnSerialNumberWriteEnded then refills the fields of that sensor. Timers show
 * channel A's serial field once the link has stopped and check the layout once a second while the
 * page is shown; FitToView sizes the page and its frame group to the parent view.
 */
#include "setup/DlgSensorInformationAmx.h"

#include <algorithm>

#include "platform/DialogService.h"
#include "platform/StringTable.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/ui/DialogItemState.h"
#include "sensorlink/PortEntry.h"
#include "sensorlink/Talvik_Send.h"
#include "setup/SensorInfoFrame.h"
#include "setup/SensorInfoLink.h"

namespace {

using C = CDlgSensorInformationAmx;

// Shown in every value field when no sensor is active, and for a stator serial number of 0.
constexpr const char* kNotAvailable = "n.a.";
// The frame of the whole page, in the layout, with 3 dialog units around it; the groups inside end
// 5 units before its right edge. The page fits a view as narrow as the one the main window leaves
// beside the navigation bar on a screen 1280 pixels wide.
constexpr int kFrameWidthDlu = 440;
// The frame's top-left corner is at 3, 2 in the layout, so its bottom edge lies at 298 units.
constexpr int kFrameHeightDlu = 296;
// 3 + 440 - 5 = 438: the right edge, in dialog units, where the channel groups and the
// multi-sensor groups end.
constexpr int kContentRightDlu = 3 + kFrameWidthDlu - 5;
// 446 units leaves 3 units of page on each side of the 440-unit frame.
constexpr int kPaneWidthDlu = kFrameWidthDlu + 6;
constexpr int kPaneHeightDlu = 300;
// The frame group keeps at least this size when the view is smaller.
constexpr int kMinFrameWidth = 475;
// In pixels, not dialog units: FitToView compares them with sizes taken from the view's client
// area.
constexpr int kMinFrameHeight = 437;
// Delay after a one-sensor refresh before channel A's serial field is shown; the second value is
// the retry interval while the link has not stopped.
constexpr UINT kShowSerialFirstMs = 500;
constexpr UINT kShowSerialAgainMs = 250;
// Interval of CheckLayout while the page is on show.
constexpr UINT kLayoutCheckMs = 1000;
// At most this many sensors get a serial number field and a row in each list; FillLists drops any
// further active ports.
constexpr int kSensorSlots = 4;

// Text numbers passed to CSensorInfoTexts::Text, for the caption of the sensor group when no
// sensor is active and for the list headings.
constexpr int kTextSensor = 5111;
constexpr int kTextNo = 5541;
constexpr int kTextInterface = 5542;
constexpr int kTextSensorType = 5112;
constexpr int kTextListSerialNumber = 5135;
constexpr int kTextId = 5134;
constexpr int kTextRevision = 5117;
constexpr int kTextDate = 5470;
constexpr int kTextState = 5128;
constexpr int kTextUpperRange = 5118;
constexpr int kTextAccuracy = 5119;
constexpr int kTextUncertainty = 5358;

// Captions set by every refresh: control, German text number, suffix.
struct Caption {
    UINT id;
    // SetCaptions adds m_iLanguageOffset to this number to get the string resource it loads.
    int text;
    // Appended after the loaded text: ":" for labels, nothing for group boxes.
    const char* suffix;
};
// Both channels' captions are set on every refresh, whether or not channel B is shown.
constexpr std::array<Caption, 20> kCaptions{{
    {C::IDC_FRAME, 5022, ""},
    {C::IDC_GROUP_COMMON, 5110, ""},
    {C::IDC_TYPE_LABEL, 5112, ":"},
    {C::IDC_STATOR_SERIAL_LABEL, 5113, ":"},
    {C::IDC_ID_LABEL, 5134, ":"},
    {C::IDC_REVISION_LABEL, 5117, ":"},
    {C::IDC_GROUP_CHANNEL_A, 5323, ""},
    {C::IDC_GROUP_CHANNEL_B, 5324, ""},
    {C::IDC_GROUP_SERIAL_A, 5113, ""},
    {C::IDC_GROUP_SERIAL_B, 5113, ""},
    {C::IDC_GROUP_RANGE_A, 5118, ""},
    {C::IDC_GROUP_RANGE_B, 5118, ""},
    {C::IDC_GROUP_ACCURACY_A, 5119, ""},
    {C::IDC_GROUP_ACCURACY_B, 5119, ""},
    {C::IDC_GROUP_UNCERTAINTY_A, 5358, ""},
    {C::IDC_GROUP_UNCERTAINTY_B, 5358, ""},
    {C::IDC_GROUP_FACTORY, 5120, ""},
    {C::IDC_FACTORY_LABEL, 5122, ":"},
    {C::IDC_GROUP_USER, 5121, ""},
    {C::IDC_USER_LABEL, 5122, ":"},
}};

// The captions of the multi-sensor layout's groups.
constexpr std::array<std::pair<UINT, int>, 5> kMultiCaptions{{{C::IDC_GROUP_IDENTIFICATION, 5543},
                                                              {C::IDC_GROUP_FACTORY_LIST, 5120},
                                                              {C::IDC_GROUP_USER_LIST, 5121},
                                                              {C::IDC_GROUP_PROPERTIES, 5544},
                                                              {C::IDC_GROUP_SERIALS, 5113}}};

// The controls of the one-sensor layout, and the channel-B controls among them.
constexpr std::array<UINT, 25> kSingleControls{C::IDC_GROUP_COMMON,
                                               C::IDC_TYPE_LABEL,
                                               C::IDC_TYPE,
                                               C::IDC_GROUP_SENSOR,
                                               C::IDC_ID_LABEL,
                                               C::IDC_ID,
                                               C::IDC_REVISION_LABEL,
                                               C::IDC_REVISION,
                                               C::IDC_GROUP_CHANNEL_A,
                                               C::IDC_GROUP_SERIAL_A,
                                               C::IDC_SERIAL_A,
                                               C::IDC_GROUP_RANGE_A,
                                               C::IDC_RANGE_A,
                                               C::IDC_GROUP_ACCURACY_A,
                                               C::IDC_ACCURACY_A,
                                               C::IDC_GROUP_UNCERTAINTY_A,
                                               C::IDC_UNCERTAINTY_A,
                                               C::IDC_GROUP_FACTORY,
                                               C::IDC_FACTORY_LABEL,
                                               C::IDC_FACTORY_DATE,
                                               C::IDC_FACTORY_STATE,
                                               C::IDC_GROUP_USER,
                                               C::IDC_USER_LABEL,
                                               C::IDC_USER_DATE,
                                               C::IDC_USER_STATE};
// Left out of kSingleControls because ShowLayout shows them by ChannelBShown in either layout, not
// by the chosen layout.
constexpr std::array<UINT, 9> kChannelBControls{
    C::IDC_GROUP_CHANNEL_B,  C::IDC_GROUP_SERIAL_B,      C::IDC_GROUP_RANGE_B,
    C::IDC_GROUP_ACCURACY_B, C::IDC_GROUP_UNCERTAINTY_B, C::IDC_SERIAL_B,
    C::IDC_RANGE_B,          C::IDC_ACCURACY_B,          C::IDC_UNCERTAINTY_B};
// Shown only in the multi-sensor layout; the four serial fields and their group are shown
// separately by ShowLayout, which also enables them by the number of active ports.
constexpr std::array<UINT, 8> kMultiControls{
    C::IDC_IDENTIFICATION,       C::IDC_FACTORY_LIST,       C::IDC_USER_LIST,       C::IDC_PROPERTIES,
    C::IDC_GROUP_IDENTIFICATION, C::IDC_GROUP_FACTORY_LIST, C::IDC_GROUP_USER_LIST, C::IDC_GROUP_PROPERTIES};

// Room beside a heading's and a cell's text in a list column, in pixels.
constexpr int kHeadingMargin = 16;
// Added to the measured text width; headings are measured with the screen DC's own font, cells
// with ListCellFont.
constexpr int kCellMargin = 14;

std::string Number(std::uint32_t value) {
    return std::to_string(value);
}

// A serial number of 0 shows as "n.a.": 0 gives "n.a.", 1234 gives "1234".
std::string StatorSerialText(std::uint32_t serial) {
    return serial != 0 ? Number(serial) : kNotAvailable;
}

// What a list's cells draw with, for the room their texts take.
CFont ListCellFont() {
    CFont font;
    // CreatePointFont takes tenths of a point, so 90 means 9-point Arial.
    font.CreatePointFont(90, "Arial");
    return font;
}

}  // namespace

// True for any text of at most kSerialLength characters that are all in kSerialCharacters, the
// empty text included.
bool CDlgSensorInformationAmx::IsSerialNumberText(const std::string& text) {
    if (text.size() > kSerialLength) return false;
    const std::string_view allowed = kSerialCharacters;
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

// The dialog is built from Layout with an empty title and a size of 446 by 300 dialog units.
CDlgSensorInformationAmx::CDlgSensorInformationAmx(ISensorInfoFrame& frame)
    : CDialog("", kPaneWidthDlu, kPaneHeightDlu), m_frame(frame) {
    // The first showing fills the page whatever the link reported before.
    m_bRefreshPending = true;
}

CDlgSensorInformationAmx::~CDlgSensorInformationAmx() {
    // The watch set up by InitControls calls back into this object, so it is ended before the
    // window handle goes.
    plat::StopWatchingShowState(*this);
    ReleaseHandle();
}

BOOL CDlgSensorInformationAmx::CreatePane(CWnd* view) {
    return CreateDlg(view, true, true);
}

// Returns the controls of both layouts together: the one-sensor controls, then channels A and B,
// then the multi-sensor controls over the same area; ShowLayout decides which are visible. The
// type label and the stator serial label share one place.
std::vector<DlgControl> CDlgSensorInformationAmx::Layout() const {
    using D = DlgControl;
    std::vector<DlgControl> c{
        {D::GroupBox, IDC_FRAME, "", 3, 2, kFrameWidthDlu, kFrameHeightDlu},
        // One sensor: the sensor and its adjustments on the left, its channels on the right.
        {D::GroupBox, IDC_GROUP_COMMON, "", 10, 12, 220, 30},
        {D::Static, IDC_TYPE_LABEL, "", 16, 25, 70, 10},
        {D::Static, IDC_TYPE, "", 90, 25, 134, 10},
        {D::Static, IDC_STATOR_SERIAL_LABEL, "", 16, 25, 70, 10},
        {D::Static, IDC_STATOR_SERIAL, "", 90, 25, 134, 10},
        {D::GroupBox, IDC_GROUP_SENSOR, "", 10, 48, 220, 30},
        {D::Static, IDC_ID_LABEL, "", 16, 61, 40, 10},
        {D::Static, IDC_ID, "", 60, 61, 40, 10},
        {D::Static, IDC_REVISION_LABEL, "", 110, 61, 60, 10},
        {D::Static, IDC_REVISION, "", 174, 61, 50, 10},
        {D::GroupBox, IDC_GROUP_FACTORY, "", 10, 84, 220, 44},
        {D::Static, IDC_FACTORY_LABEL, "", 16, 97, 100, 10},
        {D::Static, IDC_FACTORY_DATE, "", 120, 97, 104, 10},
        {D::Static, IDC_FACTORY_STATE, "", 120, 111, 104, 10},
        {D::GroupBox, IDC_GROUP_USER, "", 10, 134, 220, 44},
        {D::Static, IDC_USER_LABEL, "", 16, 147, 100, 10},
        {D::Static, IDC_USER_DATE, "", 120, 147, 104, 10},
        {D::Static, IDC_USER_STATE, "", 120, 161, 104, 10},
    };
    // A channel: its serial number, upper range value, accuracy class and uncertainty.
    const auto channel = [&c](int top, UINT group, std::array<UINT, 8> ids) {
        constexpr int right = kContentRightDlu;
        // The channel group runs from 236 units to the content's right edge, 438 - 236 = 202 units
        // wide and 78 high.
        c.push_back({D::GroupBox, group, "", 236, top, right - 236, 78});
        // Serial number and accuracy class in a left column 94 units wide; upper range value and
        // uncertainty in a right column from 340 units.
        c.push_back({D::GroupBox, ids[0], "", 242, top + 12, 94, 30});
        c.push_back({D::Custom, ids[1], "", 248, top + 24, 60, 13});
        // The right column ends 6 units before the channel group's edge: 438 - 6 - 340 = 92 units
        // wide.
        c.push_back({D::GroupBox, ids[2], "", 340, top + 12, right - 6 - 340, 30});
        c.push_back({D::Static, ids[3], "", 346, top + 26, right - 12 - 346, 10});
        c.push_back({D::GroupBox, ids[4], "", 242, top + 44, 94, 30});
        c.push_back({D::Static, ids[5], "", 248, top + 58, 82, 10});
        c.push_back({D::GroupBox, ids[6], "", 340, top + 44, right - 6 - 340, 30});
        c.push_back({D::Static, ids[7], "", 346, top + 58, right - 12 - 346, 10});
    };
    // Channel A at the top; channel B starts at 100, 10 units below channel A's bottom at 90.
    channel(12, IDC_GROUP_CHANNEL_A,
            {IDC_GROUP_SERIAL_A, IDC_SERIAL_A, IDC_GROUP_RANGE_A, IDC_RANGE_A, IDC_GROUP_ACCURACY_A,
             IDC_ACCURACY_A, IDC_GROUP_UNCERTAINTY_A, IDC_UNCERTAINTY_A});
    channel(100, IDC_GROUP_CHANNEL_B,
            {IDC_GROUP_SERIAL_B, IDC_SERIAL_B, IDC_GROUP_RANGE_B, IDC_RANGE_B, IDC_GROUP_ACCURACY_B,
             IDC_ACCURACY_B, IDC_GROUP_UNCERTAINTY_B, IDC_UNCERTAINTY_B});
    // Several sensors, in the same place: a row per sensor in each list, a serial number field per
    // sensor beside the identification. The lists leave the place of channel B free, which the
    // first sensor's second channel shows in this layout too.
    constexpr int right = kContentRightDlu;
    // The serial fields are 16 units apart, from 24 to 72; the properties group starts at 192,
    // below channel B's bottom at 178, and the factory list ends at x 150, left of channel B's
    // 236.
    const std::vector<DlgControl> multi{
        {D::GroupBox, IDC_GROUP_IDENTIFICATION, "", 10, 12, 330, 82},
        {D::Custom, IDC_IDENTIFICATION, "", 16, 24, 318, 64},
        {D::GroupBox, IDC_GROUP_SERIALS, "", 346, 12, right - 346, 82},
        {D::Custom, IDC_SERIAL[0], "", 352, 24, 60, 13},
        {D::Custom, IDC_SERIAL[1], "", 352, 40, 60, 13},
        {D::Custom, IDC_SERIAL[2], "", 352, 56, 60, 13},
        {D::Custom, IDC_SERIAL[3], "", 352, 72, 60, 13},
        {D::GroupBox, IDC_GROUP_FACTORY_LIST, "", 10, 100, 140, 86},
        {D::Custom, IDC_FACTORY_LIST, "", 16, 112, 128, 68},
        {D::GroupBox, IDC_GROUP_USER_LIST, "", 10, 192, 140, 96},
        {D::Custom, IDC_USER_LIST, "", 16, 204, 128, 78},
        {D::GroupBox, IDC_GROUP_PROPERTIES, "", 156, 192, right - 156, 96},
        {D::Custom, IDC_PROPERTIES, "", 162, 204, right - 6 - 162, 78},
    };
    // Appended after the one-sensor controls, so they come later in the returned list.
    c.insert(c.end(), multi.begin(), multi.end());
    return c;
}

// Creates the window for a Custom entry of the layout by its id: an edit field for each serial
// number, a list control for each of the four lists; any other id creates nothing.
void CDlgSensorInformationAmx::CreateCustom(UINT id, const CRect& rect) {
    for (std::size_t k = 0; k < IDC_SERIAL.size(); ++k)
        if (id == IDC_SERIAL[k]) m_aSerialMulti[k].Create(WS_VISIBLE, rect, this, id);
    if (id == IDC_SERIAL_A) m_serialA.Create(WS_VISIBLE, rect, this, id);
    if (id == IDC_SERIAL_B) m_serialB.Create(WS_VISIBLE, rect, this, id);
    if (id == IDC_IDENTIFICATION || id == IDC_FACTORY_LIST || id == IDC_USER_LIST || id == IDC_PROPERTIES)
        List(id).Create(this, rect, WS_CHILD | WS_VISIBLE, id);
}

// Any id that is not one of the other three lists maps to the identification list, so callers
// check the id first, as CreateCustom and ShowControl do.
CEditListCtrl& CDlgSensorInformationAmx::List(UINT id) {
    switch (id) {
        case IDC_FACTORY_LIST:
            return m_factory;
        case IDC_USER_LIST:
            return m_user;
        case IDC_PROPERTIES:
            return m_properties;
        default:
            return m_identification;
    }
}

BOOL CDlgSensorInformationAmx::OnInitDialog() {
    CDialog::OnInitDialog();
    // Controls are set up only on the first initialisation; later ones leave their state as it is.
    if (m_bFirstInit) InitControls();
    return TRUE;
}

void CDlgSensorInformationAmx::InitControls() {
    m_iLanguageOffset = m_frame.GetLanguageOffset();
    // The three lists of rows get full-row selection; the properties list only grid lines.
    for (CEditListCtrl* list : {&m_identification, &m_factory, &m_user}) {
        list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        list->ModifyStyle(0, LVS_SHOWSELALWAYS);
    }
    m_properties.SetExtendedStyle(LVS_EX_GRIDLINES);
    for (CMyEdit* field : {&m_aSerialMulti[0], &m_aSerialMulti[1], &m_aSerialMulti[2], &m_aSerialMulti[3],
                           &m_serialA, &m_serialB}) {
        field->SetLimitText(kSerialLength);
        field->Init(kSerialCharacters, 0, 1000, 2000, 3000, &m_iLanguageOffset, false, nullptr, false);
        // The first filling is no change of the user's.
        field->BeginUpdate();
    }
    // No field asks for confirmation until a fill has armed it.
    m_abArmed.fill(false);
    plat::WatchShowState(*this, [this](bool shown) { OnShowPane(shown); });
    // During start-up the page is not fitted here; OnShowPane and OnPaint fit it later.
    if (!m_frame.IsStartUpPending()) FitToView();
    m_bFirstInit = false;
}

CSensorInfoTexts CDlgSensorInformationAmx::Texts() const {
    // Built anew on each call with the frame's current language offset, so a language change shows
    // in the next fill.
    return CSensorInfoTexts(m_frame.Link(), m_frame.GetLanguageOffset());
}

std::string CDlgSensorInformationAmx::SensorTypeText(int sensor, bool withMeasurand, std::uint32_t typeNumber,
                                                     char quantityLetter, std::string* measurandName,
                                                     std::string* statorTypeName) const {
    return Texts().SensorTypeText(sensor, withMeasurand, typeNumber, quantityLetter, measurandName,
                                  statorTypeName);
}

std::string CDlgSensorInformationAmx::ChannelMeasurandLabel(bool withMeasurand, int channel,
                                                            std::string* measurandName,
                                                            std::string* statorTypeName) const {
    return Texts().ChannelMeasurandLabel(withMeasurand, channel, measurandName, statorTypeName);
}

bool CDlgSensorInformationAmx::SeveralSensors() const {
    // Decides where each serial number comes from and which field stands for which slot.
    return m_frame.Link().CountActivePorts() > 1;
}

// --- Refresh --------------------------------------------------------------------------------------------

bool CDlgSensorInformationAmx::SetCaptions() {
    // Taken again so that captions follow a language change.
    m_iLanguageOffset = m_frame.GetLanguageOffset();
    bool ok = true;
    for (const Caption& caption : kCaptions) {
        std::string text;
        if (!plat::LoadString(static_cast<UINT>(caption.text + m_iLanguageOffset), text)) {
            ok = false;  // the caption keeps what it showed
            continue;
        }
        SetDlgItemText(caption.id, text + caption.suffix);
    }
    return ok;
}

// Captions are set on every call; the return value reports only whether all captions loaded. With
// three active ports and an active entry the multi layout is filled; with one port and an active
// entry FillSingle; whenever the active entry is not active, FillNotAvailable in the one-sensor
// layout, even with two ports.
BOOL CDlgSensorInformationAmx::UpdateAll(bool force) {
    const bool ok = SetCaptions();
    // A hidden page gets only its captions unless forced; UpdateLanguage marks a refresh as
    // pending, which OnShowPane carries out when the page is shown.
    if (!force && !IsWindowVisible()) return ok ? TRUE : FALSE;
    ISensorInfoLink& link = m_frame.Link();
    const int count = link.CountActivePorts();
    const bool several = count > 1;
    // The state of the entry the link names as active, taken apart from the count of active ports.
    const bool active = link.PortEntry(link.ActiveEntry()).nState == PORT_STATE_ACTIVE;
    const bool multi = several && active;
    m_bMultiLayout = multi;
    // The layout first: what a fill shows or hides of a field stands.
    ShowLayout(multi);
    if (active && !several)
        FillSingle();
    else if (!active)
        FillNotAvailable();
    if (multi) {
        const CSensorInfoTexts texts = Texts();
        for (const auto& [id, text] : kMultiCaptions) SetDlgItemText(id, texts.Text(text));
        FillLists();
        // Channel B of the first sensor is shown in the multi-sensor layout too, in the place the
        // lists leave free.
        if (ChannelBShown()) FillChannelBOfSeveral(texts);
        // With two sensors, slots 0 and 1 are filled and armed, slots 2 and 3 disarmed and
        // emptied.
        for (int k = 0; k < kSensorSlots; ++k) {
            // FillSerialNumberEdit fails only when SerialField has no field for the slot, which
            // with several sensors is each slot from min(count, 4) on.
            const bool filled = k < count && FillSerialNumberEdit(k);
            m_abArmed[static_cast<std::size_t>(k)] = filled;
            if (filled) continue;
            CMyEdit& field = m_aSerialMulti[static_cast<std::size_t>(k)];
            // While updating, OnSerialNumberChanged ignores the field's notifications, so emptying
            // it is not taken for a user's edit.
            field.BeginUpdate();
            field.SetText("");
            field.EndUpdate();
        }
    }
    // Channel A's serial field is shown later by TIMER_SHOW_SERIAL, once the link has stopped.
    if (!multi && active) SetTimer(TIMER_SHOW_SERIAL, kShowSerialFirstMs);
    return ok ? TRUE : FALSE;
}

// The custom windows are separate objects and are shown or hidden themselves; the dialog item of
// the same id is handled as well.
void CDlgSensorInformationAmx::ShowControl(UINT id, bool show) {
    for (std::size_t k = 0; k < IDC_SERIAL.size(); ++k)
        if (id == IDC_SERIAL[k]) m_aSerialMulti[k].ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (id == IDC_SERIAL_A) m_serialA.ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (id == IDC_SERIAL_B) m_serialB.ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (id == IDC_IDENTIFICATION || id == IDC_FACTORY_LIST || id == IDC_USER_LIST || id == IDC_PROPERTIES)
        List(id).ShowWindow(show ? SW_SHOW : SW_HIDE);
    ShowDlgItem(id, show ? TRUE : FALSE);
}

// Sensor 0 has a channel B: stator types 4 and 6, and type 5 unless it is the single-channel
// amplifier.
bool CDlgSensorInformationAmx::ChannelBShown() const {
    const SENSORRECORD& record = m_frame.Link().Sensor(0);
    switch (record.byStatorId) {
        case 4:
        case 6:
            return true;
        case 5:
            return !record.bAmxUsb;
        default:
            return false;
    }
}

void CDlgSensorInformationAmx::ShowLayout(bool multi) {
    // The order counts: a control listed in more than one step keeps what the last step set.
    for (UINT id : kMultiControls) ShowControl(id, multi);
    // Channel B of the first sensor in either layout: the lists of several sensors keep its place.
    const bool channelB = ChannelBShown();
    for (UINT id : kChannelBControls) ShowControl(id, channelB);
    const int count = m_frame.Link().CountActivePorts();
    for (std::size_t k = 0; k < IDC_SERIAL.size(); ++k) {
        ShowControl(IDC_SERIAL[k], multi);
        // In the multi layout every slot's field is shown, but only slots below the count of
        // active ports are enabled: with two ports, fields 2 and 3 stay disabled.
        m_aSerialMulti[k].EnableWindow(static_cast<int>(k) < count ? TRUE : FALSE);
    }
    ShowControl(IDC_GROUP_SERIALS, multi);
    for (UINT id : kSingleControls) ShowControl(id, !multi);
    // Hidden in both layouts, though FillSingle and FillNotAvailable still set its value.
    ShowControl(IDC_STATOR_SERIAL_LABEL, false);
    ShowControl(IDC_STATOR_SERIAL, false);
}

// Reads only the record of sensor 0.
void CDlgSensorInformationAmx::FillSingle() {
    const CSensorInfoTexts texts = Texts();
    const SENSORRECORD& record = m_frame.Link().Sensor(0);
    const RotorHeaderContent& rotor = record.sRotorHeader;
    SetValue(IDC_TYPE, texts.SensorTypeText(0, false, record.sStatorHeader.nTypeNumber,
                                            static_cast<char>(rotor.byQuantityA), nullptr, nullptr));
    SetDlgItemText(IDC_GROUP_SENSOR, texts.SensorTypeLine());
    SetValue(IDC_STATOR_SERIAL, StatorSerialText(record.sStatorHeader.nSerialNumber));
    SetValue(IDC_ID, Number(record.byStatorId));
    SetValue(IDC_REVISION, Number(record.byStatorRev));

    m_serialA.EnableWindow(TRUE);
    // Slots 0 and 1 are channels A and B of sensor 0 here; both are armed, so the first edit of
    // each asks for confirmation.
    for (int k = 0; k < 2; ++k) m_abArmed[static_cast<std::size_t>(k)] = FillSerialNumberEdit(k);

    // The upper range value is formatted from the range code's text and channel A's quantity
    // letter.
    SetValue(IDC_RANGE_A, m_frame.FormatUpperRangeValue(0, CTalvik_Send::VersionText(rotor.nRangeCodeA),
                                                        static_cast<char>(rotor.byQuantityA)));
    SetValue(IDC_ACCURACY_A, texts.AccuracyText(rotor.byAccuracyCodeA));
    // UncertaintyText is given 1 for channel A and 0 for channel B.
    SetValue(IDC_UNCERTAINTY_A, texts.UncertaintyText(0, 1));
    FillChannelB(texts);

    const BlockCalendar& factory = record.sRotorFactoryCalib.tmDate;
    // Calibration state 2 reports the factory adjustment, state 3 the user adjustment.
    SetValue(IDC_FACTORY_STATE, texts.StateText(record.byCalibState == 2));
    SetValue(IDC_FACTORY_DATE, texts.DateText(factory.nDay, factory.nMonth, factory.nYear));
    const bool user = record.byCalibState == 3;
    const BlockCalendar& userDate = record.sRotorUserCalib.tmDate;
    // Whether the user adjustment equals the factory one is asked of the link only when the state
    // is 3.
    SetValue(IDC_USER_STATE, texts.StateText(user, user && m_frame.Link().COM_IsUserCalibEqualFactory(0)));
    // The user date shows "n.a." unless the state is 3; the factory date is always shown.
    SetValue(IDC_USER_DATE,
             user ? texts.DateText(userDate.nDay, userDate.nMonth, userDate.nYear) : kNotAvailable);
}

// Shared by both layouts; channel B's serial field is filled elsewhere, by FillSerialNumberEdit in
// one layout and FillChannelBOfSeveral in the other.
void CDlgSensorInformationAmx::FillChannelB(const CSensorInfoTexts& texts) {
    const RotorHeaderContent& rotor = m_frame.Link().Sensor(0).sRotorHeader;
    SetValue(IDC_RANGE_B, m_frame.FormatUpperRangeValue(1, CTalvik_Send::VersionText(rotor.nRangeCodeB),
                                                        static_cast<char>(rotor.byQuantityB)));
    SetValue(IDC_ACCURACY_B, texts.AccuracyText(rotor.byAccuracyCodeB));
    SetValue(IDC_UNCERTAINTY_B, texts.UncertaintyText(0, 0));
}

void CDlgSensorInformationAmx::FillChannelBOfSeveral(const CSensorInfoTexts& texts) {
    // What the first sensor's channel B holds now, not what the page last showed of a single sensor.
    FillChannelB(texts);
    m_serialB.BeginUpdate();
    // Taken straight from the record, not from a pending serial number as SerialText would.
    m_serialB.SetText(m_frame.Link().Sensor(0).sRotorOperation.strSerialB);
    m_serialB.EndUpdate();
    // Only the fields of the sensors' channels A take a new serial number here.
    m_serialB.EnableWindow(FALSE);
}

void CDlgSensorInformationAmx::FillNotAvailable() {
    SetDlgItemText(IDC_GROUP_SENSOR, Texts().Text(kTextSensor));
    for (UINT id : {IDC_TYPE, IDC_STATOR_SERIAL, IDC_ID, IDC_REVISION, IDC_RANGE_A, IDC_ACCURACY_A,
                    IDC_UNCERTAINTY_A, IDC_RANGE_B, IDC_ACCURACY_B, IDC_UNCERTAINTY_B, IDC_FACTORY_DATE,
                    IDC_FACTORY_STATE, IDC_USER_DATE, IDC_USER_STATE})
        SetValue(id, kNotAvailable);
    // While updating, OnSerialNumberChanged ignores these fields' notifications.
    for (CMyEdit& field : m_aSerialMulti) field.BeginUpdate();
    m_serialB.BeginUpdate();
    m_serialB.SetText(kNotAvailable);
    m_serialB.EndUpdate();
    // "n.a." is no serial number of a sensor, and there is none to write it to.
    m_serialB.EnableWindow(FALSE);
    // Without a sensor there is no serial number to edit.
    m_serialA.BeginUpdate();
    m_serialA.SetText("");
    m_serialA.EndUpdate();
    m_serialA.ShowWindow(SW_HIDE);
    // No field asks for confirmation until the next fill arms it.
    m_abArmed.fill(false);
}

// --- The lists of several sensors ---------------------------------------------------------------------

void CDlgSensorInformationAmx::FillLists() {
    const CSensorInfoTexts texts = Texts();
    ISensorInfoLink& link = m_frame.Link();
    // Six active ports give four rows per list.
    const int count = std::min(link.CountActivePorts(), kSensorSlots);
    std::vector<CSensorInfoTexts::Row> identification, factory, user, properties;
    for (int i = 0; i < count; ++i) {
        const SENSORRECORD& record = link.Sensor(i);
        const RotorHeaderContent& rotor = record.sRotorHeader;
        // The position orders the rows and formats the range value; the sensor index i selects the
        // record and the uncertainty text.
        const int position = texts.SensorPosition(i);
        // A single character: position 0 gives "1", position 2 gives "3".
        const std::string no(1, static_cast<char>('1' + position));
        std::string measurand, stator;
        const std::string type =
            texts.SensorTypeText(i, false, record.sStatorHeader.nTypeNumber,
                                 static_cast<char>(rotor.byQuantityA), &measurand, &stator);
        // Six cells, one for each identification column below.
        identification.push_back({no, stator + ": " + measurand, type,
                                  StatorSerialText(record.sStatorHeader.nSerialNumber),
                                  Number(record.byStatorId), Number(record.byStatorRev)});
        const BlockCalendar& f = record.sRotorFactoryCalib.tmDate;
        const BlockCalendar& u = record.sRotorUserCalib.tmDate;
        // The empty fourth cell belongs to the 2-pixel column that ends both adjustment lists.
        factory.push_back(
            {no, texts.DateText(f.nDay, f.nMonth, f.nYear), texts.StateText(record.byCalibState == 2), ""});
        user.push_back(
            {no, texts.DateText(u.nDay, u.nMonth, u.nYear), texts.StateText(record.byCalibState == 3), ""});
        // The second cell, channel A's serial number, goes in the column of width 0, so it is not
        // seen in the list.
        properties.push_back(
            {no, record.sRotorOperation.strSerialA,
             m_frame.FormatUpperRangeValue(position, CTalvik_Send::VersionText(rotor.nRangeCodeA),
                                           static_cast<char>(rotor.byQuantityA)),
             texts.AccuracyText(rotor.byAccuracyCodeA), texts.UncertaintyText(i, 1)});
    }
    auto heading = [&](int text) { return texts.Text(text); };
    SetListColumns(m_identification,
                   {{heading(kTextNo), LVCFMT_CENTER, 32},
                    {heading(kTextInterface), LVCFMT_LEFT, 180},
                    {heading(kTextSensorType), LVCFMT_CENTER, 64},
                    {heading(kTextListSerialNumber), LVCFMT_CENTER, 80},
                    {heading(kTextId), LVCFMT_CENTER, 24},
                    {heading(kTextRevision), LVCFMT_CENTER, 54}},
                   identification);
    // The factory and the user list share these columns.
    const std::vector<ListColumn> adjustment{{heading(kTextNo), LVCFMT_CENTER, 32},
                                             {heading(kTextDate), LVCFMT_CENTER, 80},
                                             {heading(kTextState), LVCFMT_CENTER, 80},
                                             {"", LVCFMT_CENTER, 2}};
    SetListColumns(m_factory, adjustment, factory);
    SetListColumns(m_user, adjustment, user);
    SetListColumns(m_properties,
                   {{heading(kTextNo), LVCFMT_CENTER, 32},
                    {" - ", LVCFMT_CENTER, 0},
                    {heading(kTextUpperRange), LVCFMT_CENTER, 112},
                    {heading(kTextAccuracy), LVCFMT_CENTER, 110},
                    {heading(kTextUncertainty), LVCFMT_CENTER, 105}},
                   properties);
}

// The list's columns built anew and its rows in the order of their numbers. A column is at least
// as wide as its heading and its texts take; one of width 0 stays out of sight.
void CDlgSensorInformationAmx::SetListColumns(CEditListCtrl& list, const std::vector<ListColumn>& columns,
                                              std::vector<CSensorInfoTexts::Row> rows) {
    CSensorInfoTexts::SortRows(rows);
    // Columns are deleted from the last, so the indices still to be deleted stay valid.
    for (int c = list.GetColumnCount() - 1; c >= 0; --c) list.DeleteColumn(c);
    list.DeleteAllItems();
    // A screen DC for measuring texts only; nothing is drawn with it.
    CScreenDC dc;
    const CFont cellFont = ListCellFont();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const ListColumn& column = columns[c];
        int width = column.width;
        if (width > 0) {
            // With the heading's width and the margin: a heading 60 pixels wide turns the 32 of
            // "No." into 76.
            width = std::max(width, dc.GetTextExtent(column.heading).cx + kHeadingMargin);
            // SelectObject returns the DC's previous font, which is put back once the cells are
            // measured.
            const CFont headingFont = dc.SelectObject(cellFont);
            for (const CSensorInfoTexts::Row& row : rows)
                if (c < row.size()) width = std::max(width, dc.GetTextExtent(row[c]).cx + kCellMargin);
            dc.SelectObject(headingFont);
        }
        list.InsertColumn(static_cast<int>(c), column.heading, column.format, width);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The first cell is the item's text, each later cell a subitem; an empty row still gets an
        // item.
        const int row = list.InsertItem(static_cast<int>(r), rows[r].empty() ? "" : rows[r][0]);
        for (std::size_t c = 1; c < rows[r].size(); ++c)
            list.SetItemText(row, static_cast<int>(c), rows[r][c]);
    }
    list.Invalidate();
}

// --- Serial numbers -----------------------------------------------------------------------------------

std::pair<int, int> CDlgSensorInformationAmx::SerialSource(int k) const {
    // With several sensors, slot k is channel A of the sensor the link gives for it; with one
    // sensor, slot k is channel k of sensor 0.
    if (SeveralSensors()) return {m_frame.Link().COM_GetSensorIndex(k), 0};
    return {0, k};
}

std::string CDlgSensorInformationAmx::SerialText(int k) const {
    const auto [sensor, channel] = SerialSource(k);
    const ISensorInfoLink& link = m_frame.Link();
    // A serial number stored but not yet written comes first, so the field keeps what was typed
    // until the write ends.
    if (auto pending = link.COM_PendingRotorSerialNumber(sensor, channel)) return *pending;
    const RotorOperationContent& operation = link.Sensor(sensor).sRotorOperation;
    return channel == 0 ? operation.strSerialA : operation.strSerialB;
}

// With three active ports slots 0 to 2 give multi-sensor fields and slot 3 gives null; with one
// port, slot 0 is channel A's field, slot 1 channel B's, any other null.
CMyEdit* CDlgSensorInformationAmx::SerialField(int k) {
    const int count = m_frame.Link().CountActivePorts();
    if (count > 1)
        return k >= 0 && k < std::min(count, kSensorSlots) ? &m_aSerialMulti[static_cast<std::size_t>(k)]
                                                           : nullptr;
    if (k == 0) return &m_serialA;
    if (k == 1) return &m_serialB;
    return nullptr;
}

BOOL CDlgSensorInformationAmx::FillSerialNumberEdit(int k) {
    CMyEdit* field = SerialField(k);
    if (!field) return FALSE;
    field->BeginUpdate();
    const auto [sensor, channel] = SerialSource(k);
    // With one sensor the slot number is what IsChannelPresent is asked about.
    const int record = SeveralSensors() ? sensor : k;
    const bool hideUnavailable = m_frame.HideUnavailable();
    std::string text;
    if (m_frame.IsChannelPresent(record)) {
        if (!hideUnavailable) field->ShowWindow(SW_SHOW);
        field->EnableWindow(TRUE);
        text = SerialText(k);
    } else {
        // A missing channel leaves the field empty; it stays visible only for slots 0 and 1, when
        // unavailable fields are not hidden and sensor 0 is not the AMX USB type.
        const bool show = !hideUnavailable && (k == 0 || k == 1) && !m_frame.Link().Sensor(0).bAmxUsb;
        field->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    const auto i = static_cast<std::size_t>(k);
    // The selection saved for this slot is put back after the text changes; the function returns
    // TRUE whenever a field exists, even for a missing channel.
    field->SetTextKeepSelection(text, &m_anSelStart[i], &m_anSelEnd[i]);
    field->EndUpdate();
    return TRUE;
}

// A control maps to a slot only when it belongs to the current layout: with two sensors
// IDC_SERIAL_A gives -1, with one sensor IDC_SERIAL[0] gives -1.
int CDlgSensorInformationAmx::FieldOfControl(UINT id) const {
    const bool several = SeveralSensors();
    for (std::size_t k = 0; k < IDC_SERIAL.size(); ++k)
        if (id == IDC_SERIAL[k]) return several ? static_cast<int>(k) : -1;
    if (id == IDC_SERIAL_A) return several ? -1 : 0;
    if (id == IDC_SERIAL_B) return several ? -1 : 1;
    return -1;
}

void CDlgSensorInformationAmx::OnSerialNumberChanged(int k) {
    CMyEdit* field = SerialField(k);
    if (!field) return;
    const auto i = static_cast<std::size_t>(k);
    // Saved before any early return, so a refill puts the caret back even after a change made by
    // code.
    field->GetSel(m_anSelStart[i], m_anSelEnd[i]);
    if (!field->IsChanged() || field->IsUpdating()) return;
    // Without a sensor on the current port nothing typed can be written.
    const ISensorInfoLink& link = m_frame.Link();
    if (link.CountActivePorts() < 1 || link.PortEntry(link.ActiveEntry()).nState != PORT_STATE_ACTIVE) {
        // The field goes back to the text it held before the edit.
        field->RestoreText();
        return;
    }
    const std::string text = field->GetCurrentText();
    // A character the field refused leaves the text as it was.
    if (text == SerialText(k)) return;
    // A pasted text is not filtered as typed characters are: the sensor could not hold it.
    if (!IsSerialNumberText(text)) {
        field->RestoreText();
        return;
    }
    // An armed field asks before its change is taken; confirming disarms it until the field loses
    // focus or a write fails.
    if (m_abArmed[i]) {
        const std::string question =
            CSensorInfoTexts::SerialNumberQuestion(m_frame.GetLanguageOffset(), k, SeveralSensors());
        if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
            field->RestoreText();
            return;
        }
        m_abArmed[i] = false;
        // The message box took the focus, so the field and its saved selection are given it back.
        field->SetFocus();
        field->SetSel(m_anSelStart[i], m_anSelEnd[i]);
    }
    // The next showing of the page refills it with what the write left.
    m_bRefreshPending = true;
    const auto [sensor, channel] = SerialSource(k);
    // Stored in the link as pending; SerialText returns it until the write ends.
    m_frame.Link().COM_SetRotorSerialNumber(sensor, channel, text);
    // The write follows a second after the last change.
    m_frame.ArmSerialNumberWrite();
}

// The record holds what the sensor holds now: the new text once it was written, its own when the
// sensor refused the write or did not answer. A field whose change failed asks again.
void CDlgSensorInformationAmx::OnSerialNumberWriteEnded(int sensor, bool written) {
    // In the one-sensor layout both slots have sensor 0 as their source, so both fields are
    // refilled.
    for (int k = 0; k < kSensorSlots; ++k) {
        if (!SerialField(k) || SerialSource(k).first != sensor) continue;
        FillSerialNumberEdit(k);
        if (!written) m_abArmed[static_cast<std::size_t>(k)] = true;
    }
}

BOOL CDlgSensorInformationAmx::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Change and focus-loss notifications are consumed here, even from a field of the other
    // layout, which gives -1 and ends the handling.
    if (code == EN_CHANGE || code == EN_KILLFOCUS) {
        const int k = FieldOfControl(id);
        if (k < 0) return TRUE;
        if (code == EN_KILLFOCUS) {
            // Leaving a field arms it again, so the next edit after returning asks once more.
            m_abArmed[static_cast<std::size_t>(k)] = true;
            return TRUE;
        }
        // A field beyond the sensors now connected is emptied when the interface lost one: its
        // notification comes while the field is no longer one of the layout's.
        if (const CMyEdit* field = SerialField(k); field && field->IsCreated()) OnSerialNumberChanged(k);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// --- Showing, timers and layout ----------------------------------------------------------------------

void CDlgSensorInformationAmx::UpdateLanguage() {
    // A hidden page refreshes when next shown; a visible one is refreshed by this call.
    m_bRefreshPending = true;
    UpdateAll(false);
}

void CDlgSensorInformationAmx::OnShowPane(bool shown) {
    if (!shown) {
        // A hidden page stops its layout check and asks the frame for no room, with an empty size.
        KillTimer(TIMER_CHECK_LAYOUT);
        m_frame.SetViewNeed(CSize());
        return;
    }
    if (m_frame.IsStartUpPending()) return;
    // Measurement is stopped whenever the page is shown after start-up.
    m_frame.StopMeasurement();
    if (m_frame.TakeTextsPending()) m_bRefreshPending = true;
    if (m_bRefreshPending) {
        m_bRefreshPending = false;
        // Forced, because the page may not count as visible yet while it is being shown.
        UpdateAll(true);
    }
    // The check runs while the page is on show, so that a layout that changed is soon shown.
    SetTimer(TIMER_CHECK_LAYOUT, kLayoutCheckMs);
    FitToView();
}

void CDlgSensorInformationAmx::OnTimer(UINT_PTR id) {
    switch (id) {
        case TIMER_UPDATE_ALL:
            // Each timer here is killed first, so each run is one-shot and set again only where
            // needed.
            KillTimer(id);
            UpdateAll(true);
            return;
        case TIMER_SHOW_SERIAL:
            KillTimer(id);
            if (!m_frame.Link().IsStopped()) {
                // Retried every 250 ms until the link has stopped.
                SetTimer(TIMER_SHOW_SERIAL, kShowSerialAgainMs);
                return;
            }
            // Not while the layout for several sensors has come meanwhile.
            if (!m_bMultiLayout) m_serialA.ShowWindow(SW_SHOW);
            return;
        case TIMER_CHECK_LAYOUT:
            KillTimer(id);
            CheckLayout();
            SetTimer(TIMER_CHECK_LAYOUT, kLayoutCheckMs);
            return;
        default:
            CDialog::OnTimer(id);
            return;
    }
}

// Due with two or more active ports when the identification group is hidden or the active entry is
// not active; otherwise when channel B's group is shown other than ChannelBShown says. With two
// ports and an inactive entry it is due every second.
void CDlgSensorInformationAmx::CheckLayout() {
    const ISensorInfoLink& link = m_frame.Link();
    const bool active = link.PortEntry(link.ActiveEntry()).nState == PORT_STATE_ACTIVE;
    const bool due = link.CountActivePorts() >= 2
                         ? !(plat::IsDlgItemShown(*this, IDC_GROUP_IDENTIFICATION) && active)
                         : plat::IsDlgItemShown(*this, IDC_GROUP_CHANNEL_B) != ChannelBShown();
    if (!due) return;
    // The fields are put into their updating state first, so the refill is not taken for edits.
    for (CMyEdit& field : m_aSerialMulti) field.BeginUpdate();
    m_serialA.BeginUpdate();
    m_serialB.BeginUpdate();
    UpdateAll(false);
}

void CDlgSensorInformationAmx::OnPaint(CDC& dc) {
    CDialog::OnPaint(dc);
    // Every paint after the first initialisation fits a visible page to its view.
    if (!m_bFirstInit && !m_frame.IsStartUpPending() && IsWindowVisible()) FitToView();
}

CSize CDlgSensorInformationAmx::ViewNeed() const {
    // The pane's 446 by 300 dialog units in pixels.
    const CRect layout = DluToPixels(0, 0, kPaneWidthDlu, kPaneHeightDlu);
    return {layout.Width(), layout.Height()};
}

void CDlgSensorInformationAmx::FitToView() {
    CWnd* view = GetParent();
    if (!view) return;
    const CRect client = view->GetClientRect();
    // The page's controls need their layout's room; the frame group never cuts through them, and
    // where the main window leaves the view less, the view scrolls.
    const CSize need = ViewNeed();
    // Reported only while visible; OnShowPane clears it when the page is hidden.
    if (IsWindowVisible()) m_frame.SetViewNeed(need);
    // The page is never smaller than its layout's need; a larger view stretches it.
    const int width = std::max(client.Width(), need.cx);
    const int height = std::max(client.Height(), need.cy);
    const CRect current = GetClientRect();
    // Moved only when its size differs, so the FitToView that OnPaint calls does not move it again
    // on every paint.
    if (current.Width() != width || current.Height() != height) MoveWindow(0, 0, width, height, TRUE);
    // From the page size: left 10, top 5, width less 19 but at least 475, height less 15 but at
    // least 437; a 900 by 700 page gives 10, 5, 891, 690.
    CRect group(10, 5, 10 + std::max(width - 19, kMinFrameWidth), 5 + std::max(height - 15, kMinFrameHeight));
    // Grown to contain the frame's own rectangle from the layout, in pixels.
    const CRect own = DluToPixels(3, 2, kFrameWidthDlu, kFrameHeightDlu);
    group.right = std::max(group.right, own.right);
    group.bottom = std::max(group.bottom, own.bottom);
    group.left = std::min(group.left, own.left);
    group.top = std::min(group.top, own.top);
    // Moved only when it differs, for the same reason as the page.
    if (plat::GetDlgItemRect(*this, IDC_FRAME) != group) plat::MoveDlgItem(*this, IDC_FRAME, group);
}
