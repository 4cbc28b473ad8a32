// The sensor information page in the running program, reached through the mode menu: its values
// and lists as the simulated sensor or sensors were configured, and a rotor serial number typed in
// it, confirmed and written to the sensor, there after a restart of the program; the same refused
// and not acknowledged by the sensor.
#include <map>

#include "app/MenuCommands.h"
#include "measurement/DlgMeasureAdjust.h"
#include "platform/ui/DialogItemState.h"
#include "program/ProgramSensorInfo.h"
#include "program/ProgramSettingsPane.h"
#include "setup/DlgSensorInformationAmx.h"
#include "setup/DlgSoftwareConfig.h"
#include "tests/program/ProgramFixture.h"

namespace {

using programtest::kLongWaitMs;
using testsupport::PumpUntil;
using P = CDlgSensorInformationAmx;
namespace wire = sensorsim::wire;

constexpr std::uint8_t kStatorHeader = 0x00;
constexpr std::uint8_t kRotorHeader = 0x80;
constexpr std::uint8_t kUserCalibration = 0x82;
constexpr std::uint8_t kRotorOperation = 0x83;
// The nine bytes of the two serial numbers in the rotor operation block.
constexpr std::size_t kSerialOffset = 17;

void SetTypeNumber(sensorsim::SensorProfile& p, std::uint32_t type) {
    sensorsim::Block& header = p.BlockByNumber(kStatorHeader);
    header[1] = static_cast<std::uint8_t>(type >> 16);
    header[2] = static_cast<std::uint8_t>(type >> 8);
    header[3] = static_cast<std::uint8_t>(type);
    wire::SealBlock(header);
}

// Uncertainties of the user adjustment (the active one) in ten-thousandths of a percent.
void SetUncertainties(sensorsim::SensorProfile& p, std::uint16_t a, std::uint16_t b) {
    sensorsim::Block& user = p.BlockByNumber(kUserCalibration);
    wire::PutU16(std::span(user).subspan(21), a);
    wire::PutU16(std::span(user).subspan(23), b);
    wire::SealBlock(user);
}

void SetAccuracyCodeA(sensorsim::SensorProfile& p, std::uint8_t code) {
    sensorsim::Block& rotor = p.BlockByNumber(kRotorHeader);
    rotor[12] = code;
    wire::SealBlock(rotor);
}

std::vector<std::uint8_t> SerialBytes(const sensorsim::Block& block) {
    return {block.begin() + kSerialOffset, block.begin() + kSerialOffset + 9};
}

std::vector<std::uint8_t> Packed(std::string_view a, std::string_view b) {
    const auto packed = wire::PackSerials(a, b);
    return {packed.begin(), packed.end()};
}

// The page as the user opens it: the mode menu's entry (refused for a moment after the last switch
// of panes).
P& ShowInformation(programtest::ProgramRun& program) {
    P& page = *program.composition.SensorInfo()->Page();
    EXPECT_TRUE(PumpUntil([&] {
        program.Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_SENSOR_INFORMATION, 0);
        return program.Frame().GetPaneId() == P::PANE_ID && page.IsWindowVisible();
    }));
    return page;
}

bool Idle(programtest::ProgramRun& program) {
    return program.Frame().Link().COM_GetZMCOMConfgFlow() == ZM_STOP_MEASURE && !program.Frame().IsBusy();
}

void Type(CMyEdit& field, std::string_view keys) {
    for (char c : keys) field.ReplaceSel(std::string(1, c));
}

std::vector<std::string> Boxes() {
    return testsupport::ScriptedDialogs().ShownTexts();
}

class SensorInformationE2E : public programtest::ProgramE2E {
protected:
    P& Page() { return *program.composition.SensorInfo()->Page(); }
    std::string Text(UINT id) { return Page().GetDlgItemText(id); }
    void ShowInformation() { ::ShowInformation(program); }
    bool Idle() { return ::Idle(program); }
};

TEST_F(SensorInformationE2E, OneSensorFillsEveryFieldFromItsBlocks) {
    sensorsim::SensorProfile profile = *sensorsim::MakeProfile("pair");
    SetTypeNumber(profile, 4711);
    SetUncertainties(profile, 400, 1250);
    profile.SetRotorSerials("RA0042", "RB 43?");
    sim.AddSensor(profile, {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ShowInformation();
    ASSERT_TRUE(PumpUntil([&] { return Text(P::IDC_TYPE) == "4711"; }, kLongWaitMs)) << Text(P::IDC_TYPE);
    EXPECT_FALSE(Page().IsMultiLayout());

    const std::map<UINT, std::string> expected{
        {P::IDC_FRAME, "Sensor Information"},
        {P::IDC_GROUP_SENSOR, "Sensor (IF-USB: Torque / Miscellaneous)"},
        {P::IDC_TYPE_LABEL, "Sensortype:"},
        {P::IDC_TYPE, "4711"},
        {P::IDC_ID, "5"},
        {P::IDC_REVISION, "7"},
        {P::IDC_RANGE_A, "50.0 N·m"},
        {P::IDC_RANGE_B, "10000 UKN"},
        {P::IDC_ACCURACY_A, "0.5 %"},
        {P::IDC_ACCURACY_B, "0.5 %"},
        {P::IDC_UNCERTAINTY_A, " 0.04 %"},
        {P::IDC_UNCERTAINTY_B, " 0.125 %"},
        {P::IDC_FACTORY_DATE, " 05/01/2023 "},
        {P::IDC_FACTORY_STATE, "inactive"},
        {P::IDC_USER_DATE, " 05/01/2023 "},
        {P::IDC_USER_STATE, "active"},
    };
    for (const auto& [id, text] : expected) EXPECT_EQ(Text(id), text) << "control " << id;
    for (UINT id : {P::IDC_GROUP_CHANNEL_B, P::IDC_UNCERTAINTY_B, P::IDC_GROUP_USER})
        EXPECT_TRUE(plat::IsDlgItemShown(Page(), id)) << "control " << id;
    for (UINT id : {P::IDC_IDENTIFICATION, P::IDC_GROUP_SERIALS, P::IDC_STATOR_SERIAL})
        EXPECT_FALSE(plat::IsDlgItemShown(Page(), id)) << "control " << id;
    EXPECT_FALSE(Page().PositionSerialField(0).IsWindowVisible());
    // The serial numbers; the field of channel A comes once the link is idle.
    EXPECT_EQ(Page().SerialField(0)->GetWindowText(), "RA0042");
    EXPECT_EQ(Page().SerialField(1)->GetWindowText(), "RB 43?");
    EXPECT_TRUE(Page().SerialField(1)->IsWindowVisible());
    EXPECT_TRUE(PumpUntil([&] { return Page().SerialField(0)->IsWindowVisible(); }, kLongWaitMs));

    // The scaling dialog of each channel names its measurand and its upper range value as the page
    // does; the scaling's factor is reckoned in the unit of that value.
    std::vector<std::string> labels;
    std::vector<std::string> ranges;
    std::vector<double> unitFactors;
    plat::SetModalDialogHook([&](CDialog& dialog) {
        using D = CDlgSoftwareConfig;
        labels.push_back(dialog.GetDlgItemText(D::IDC_MEASURAND));
        ranges.push_back(dialog.GetDlgItemText(D::IDC_RANGE_VALUE) + " " +
                         dialog.GetDlgItemText(D::IDC_RANGE_UNIT));
        unitFactors.push_back(dynamic_cast<D&>(dialog).ShownUnitFactor());
    });
    CDlgMeasureAdjust& settings = *program.composition.SettingsPane()->Pane();
    for (UINT button : {CDlgMeasureAdjust::IDC_SCALING[0], CDlgMeasureAdjust::IDC_SCALING[1]}) {
        ASSERT_TRUE(PumpUntil(
            [&] {
                Frame().SendMessage(WM_COMMAND, menucmd::ID_MODE_MEASURE_ADJUST, 0);
                return settings.IsWindowVisible() && settings.IsDlgItemEnabled(button) && !Frame().IsBusy();
            },
            kLongWaitMs));
        settings.ClickDlgItem(button);
        ASSERT_TRUE(PumpUntil([&] { return !Frame().IsBusy(); }, kLongWaitMs));
    }
    plat::SetModalDialogHook({});
    EXPECT_EQ(labels, (std::vector<std::string>{"Torque:", "Miscellaneous:"}));
    EXPECT_EQ(ranges, (std::vector<std::string>{Text(P::IDC_RANGE_A), Text(P::IDC_RANGE_B)}));
    ASSERT_EQ(unitFactors.size(), 2u);
    EXPECT_DOUBLE_EQ(unitFactors[0], 0.01) << "N·m per cN·m";
    ShowInformation();

    // In German, at once while the page is on show.
    Frame().ChangeLanguage(0);
    EXPECT_EQ(Text(P::IDC_GROUP_SENSOR), "Sensor (IF-USB: Drehmoment / Sonstiges)");
    EXPECT_EQ(Text(P::IDC_UNCERTAINTY_B), " 0,125 %");
    EXPECT_EQ(Text(P::IDC_USER_STATE), "aktiv");
}

// A four-port interface: a row per sensor in each list, in the order of their places, with what
// each sensor was configured with, and each sensor's serial number in the field of its place.
TEST_F(SensorInformationE2E, FourSensorsFillTheListsRowByRow) {
    const std::vector<int> ports = sim.AddMultiSensorInterface(4);
    const std::array<std::string, 4> serials{"P1A", "P2B  ", "Z3", "a4?"};
    for (std::size_t place = 0; place < ports.size(); ++place) {
        sim.Port(ports[place]).EditProfile([&](sensorsim::SensorProfile& p) {
            SetTypeNumber(p, 5000 + static_cast<std::uint32_t>(place));
            SetUncertainties(p, static_cast<std::uint16_t>(100 * (place + 1)), 0);
            SetAccuracyCodeA(p, place == 2 ? 0 : 100);
            p.SetRotorSerials(serials[place], "B" + std::to_string(place + 1));
        });
    }
    Start();
    ASSERT_TRUE(
        PumpUntil([&] { return Idle() && In(Frame()).m_nCountActivePorts == 4 && !Frame().IsSetUpPending(); },
                  kLongWaitMs))
        << program.Describe();
    ShowInformation();
    ASSERT_TRUE(PumpUntil(
        [&] { return Page().IsMultiLayout() && Page().List(P::IDC_PROPERTIES).GetItemCount() == 4; },
        kLongWaitMs));

    using Rows = std::vector<std::vector<std::string>>;
    auto rows = [&](UINT id) {
        CEditListCtrl& list = Page().List(id);
        Rows all;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            all.emplace_back();
            for (int c = 0; c < list.GetColumnCount(); ++c) all.back().push_back(list.GetItemText(r, c));
        }
        return all;
    };
    const std::string type = "IF-USB: Torque";
    EXPECT_EQ(rows(P::IDC_IDENTIFICATION), (Rows{{"1", type, "5000", "777001", "5", "8"},
                                                 {"2", type, "5001", "777001", "5", "8"},
                                                 {"3", type, "5002", "777001", "5", "8"},
                                                 {"4", type, "5003", "777001", "5", "8"}}));
    const std::string date = " 05/01/2023 ";
    const Rows factory{{"1", date, "inactive", ""},
                       {"2", date, "inactive", ""},
                       {"3", date, "inactive", ""},
                       {"4", date, "inactive", ""}};
    EXPECT_EQ(rows(P::IDC_FACTORY_LIST), factory);
    Rows user = factory;
    for (auto& row : user) row[2] = "active";
    EXPECT_EQ(rows(P::IDC_USER_LIST), user);
    EXPECT_EQ(rows(P::IDC_PROPERTIES), (Rows{{"1", "P1A", "50.0 N·m", "0.5 %", " 0.01 %"},
                                             {"2", "P2B", "50.0 N·m", "0.5 %", " 0.02 %"},
                                             {"3", "Z3", "50.0 N·m", "(def) 3.0 %", " 0.03 %"},
                                             {"4", "a4?", "50.0 N·m", "0.5 %", " 0.04 %"}}));
    for (int place = 0; place < 4; ++place) {
        CMyEdit& field = Page().PositionSerialField(place);
        EXPECT_TRUE(field.IsWindowVisible()) << place;
        EXPECT_EQ(field.GetWindowText(), rows(P::IDC_PROPERTIES)[static_cast<std::size_t>(place)][1])
            << place;
    }
    for (UINT id : {P::IDC_GROUP_COMMON, P::IDC_SERIAL_A, P::IDC_GROUP_FACTORY})
        EXPECT_FALSE(plat::IsDlgItemShown(Page(), id)) << "control " << id;
    // The first sensor has a second channel: it shows beside the lists, with what that sensor holds,
    // its serial number for reading only.
    for (UINT id : {P::IDC_GROUP_CHANNEL_B, P::IDC_RANGE_B, P::IDC_ACCURACY_B, P::IDC_UNCERTAINTY_B})
        EXPECT_TRUE(plat::IsDlgItemShown(Page(), id)) << "control " << id;
    EXPECT_EQ(In(Frame()).m_aSensor[0].sStatorHeader.bySensorIndex, 1);
    CMyEdit& serialB = Page().ChannelSerialField(1);
    EXPECT_TRUE(serialB.IsWindowVisible());
    EXPECT_EQ(serialB.GetWindowText(), "B1");
    EXPECT_FALSE(serialB.IsWindowEnabled());
    EXPECT_EQ(Text(P::IDC_RANGE_B), "10000 UKN");
    EXPECT_EQ(Text(P::IDC_ACCURACY_B), "0.5 %");
    EXPECT_EQ(Text(P::IDC_UNCERTAINTY_B), "n.a.");
}

// A serial number typed into the page, confirmed once, reaches the sensor a second after the last
// keystroke and is what the page shows after the program was started again.
TEST(SensorInformationRestartE2E, ASerialNumberTypedIsWrittenToTheSensorAndKeptThere) {
    sensorsim::CSensorSim sim;
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    ASSERT_TRUE(sim.Start());
    {
        programtest::ProgramRun program;
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
        P& page = ShowInformation(program);
        CMyEdit* field = page.SerialField(1);
        ASSERT_TRUE(PumpUntil([&] { return field->GetWindowText() == "XY9876"; }, kLongWaitMs));
        sim.Port(port).ClearLogs();

        field->SetSel(0, -1);
        testsupport::ScriptedDialogs().Answer(IDYES);
        Type(*field, "NEW 7?");
        EXPECT_EQ(Boxes(), std::vector<std::string>{
                               "Are you sure that you want to change the serial number of channel B?"});
        EXPECT_EQ(field->GetWindowText(), "NEW 7?");
        ASSERT_TRUE(
            PumpUntil([&] { return !sim.Port(port).WrittenBlocks().empty() && Idle(program); }, kLongWaitMs));
        const std::vector<sensorsim::WrittenBlock> writes = sim.Port(port).WrittenBlocks();
        ASSERT_EQ(writes.size(), 1u) << "one write for the six keystrokes";
        EXPECT_EQ(writes[0].blockNumber, kRotorOperation);
        EXPECT_TRUE(writes[0].accepted);
        // The frame carries the block after its six leading bytes.
        EXPECT_EQ(std::vector<std::uint8_t>(writes[0].frame.begin() + 6 + kSerialOffset,
                                            writes[0].frame.begin() + 6 + kSerialOffset + 9),
                  Packed("AB1234", "NEW 7?"));
        EXPECT_EQ(SerialBytes(sim.Port(port).Profile().BlockByNumber(kRotorOperation)),
                  Packed("AB1234", "NEW 7?"));
        EXPECT_EQ(In(program.Frame()).m_aSensor[0].sRotorOperation.strSerialB, "NEW 7?");
        EXPECT_EQ(field->GetWindowText(), "NEW 7?");
        EXPECT_EQ(Boxes().size(), 1u) << Boxes().back();
        program.Frame().SendMessage(WM_CLOSE, 0, 0);
        program.Exit();
    }
    testsupport::ScriptedDialogs().Clear();
    programtest::ProgramRun program;
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(PumpUntil([&] { return program.Connected(); }, kLongWaitMs)) << program.Describe();
    P& page = ShowInformation(program);
    EXPECT_TRUE(PumpUntil([&] { return page.SerialField(1)->GetWindowText() == "NEW 7?"; }, kLongWaitMs))
        << page.SerialField(1)->GetWindowText();
    EXPECT_EQ(page.SerialField(0)->GetWindowText(), "AB1234");
}

// A serial number the sensor refuses, and one it never acknowledges: the user is told, the sensor
// and the link keep the old one, and the field shows it again.
TEST_F(SensorInformationE2E, ASerialNumberTheSensorDoesNotTakeIsShownAsNotWritten) {
    const int port = sim.AddSensor(*sensorsim::MakeProfile("pair"), {.baud = 115200});
    Start();
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, kLongWaitMs)) << program.Describe();
    ShowInformation();
    CMyEdit* field = Page().SerialField(0);
    ASSERT_TRUE(PumpUntil([&] { return field->GetWindowText() == "AB1234"; }, kLongWaitMs));
    const sensorsim::Block stored = sim.Port(port).Profile().BlockByNumber(kRotorOperation);

    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "refused" : "not acknowledged");
        testsupport::ScriptedDialogs().Clear();
        sim.Port(port).ClearLogs();
        if (answered)
            sim.Port(port).NakNextWrites(1, '?');
        else
            sim.Port(port).IgnoreNextWrites(1);
        field->SetSel(0, -1);
        testsupport::ScriptedDialogs().Answer(IDYES);
        Type(*field, "BAD");
        ASSERT_EQ(field->GetWindowText(), "BAD");
        const std::string message = plat::LoadStringOrEmpty(static_cast<UINT>(
            6000 + (answered ? CComPort::TEXT_WRITE_REFUSED : CComPort::TEXT_WRITE_NOT_CONFIRMED)));
        ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 2 && Idle(); }, kLongWaitMs));
        EXPECT_EQ(Boxes().back(), message);
        EXPECT_EQ(sim.Port(port).WrittenBlocks().size(), 1u);
        EXPECT_FALSE(sim.Port(port).WrittenBlocks().front().accepted);
        EXPECT_EQ(sim.Port(port).Profile().BlockByNumber(kRotorOperation), stored);
        EXPECT_EQ(In(Frame()).m_aSensor[0].sRotorOperation.strSerialA, "AB1234");
        EXPECT_EQ(field->GetWindowText(), "AB1234");
    }
}

}  // namespace
