// The connection pane's rows as the link sets them when a port is activated or released, the
// display names of the port list, the baud-rate filter, and the opening of a chosen port that
// cannot be opened.
#include <gtest/gtest.h>

#include "platform/StringTable.h"
#include "ports/PortManGui.h"
#include "sensorlink/ComPort.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/sensorlink/LinkTestServices.h"

namespace {

// Each test starts from three available ports with entry names "COM1   Port 1" to "COM3   Port 3".
// Row 1 gets serial number 0 and rows 0 and 2 get 1000 and 1002, so both the "n.a." cell and real
// numbers can be checked.
class PortRows : public testing::Test {
protected:
    void SetUp() override {
        services.Attach(link);
        // "OffLine" is the text that one test passes as a port name, to show that it matches no
        // row.
        In(link).m_strPortStatus = "OffLine";
        for (int i = 0; i < 3; ++i) {
            PORTENTRY& entry = In(link).m_aPortEntry[i];
            entry.strName = "COM" + std::to_string(i + 1) + "   Port " + std::to_string(i + 1);
            entry.nState = PORT_STATE_AVAILABLE;
            entry.sSensor.sStatorHeader.nSerialNumber = i == 1 ? 0 : 1000u + static_cast<unsigned>(i);
            // Column 0 holds the display name made from the entry name. The calls that pass row -1
            // give an entry name in its place.
            services.portList.SetItemText(i, 0, link.COM_MakePortDisplayName(entry.strName));
        }
    }
    std::string Cell(int row, int column) const { return services.portList.GetItemText(row, column); }
    // String resources are numbered from 6000. Column 6 shows Text(125) after mode 1, and
    // Text(126) after mode 2 or mode 0.
    std::string Text(int n) const { return plat::LoadStringOrEmpty(static_cast<UINT>(6000 + n)); }

    linktest::CLinkTestServices services;
    CComPort link;
};

// Mode 1 on row 2 writes 1002 into column 4, marks the entry active, copies its sensor into record
// 0 and updates the channel tables. Mode 2 found by name, and mode 0 found by row, both set the
// row back to available.
TEST_F(PortRows, ActivationAndReleaseByRowAndByName) {
    EXPECT_TRUE(link.COM_FillPortListTexts(2, "", 1));
    EXPECT_EQ(Cell(2, 4), "1002");
    EXPECT_EQ(Cell(2, 6), Text(125));
    EXPECT_EQ(In(link).m_aPortEntry[2].nState, PORT_STATE_ACTIVE);
    EXPECT_EQ(In(link).m_aSensor[0].sStatorHeader.nSerialNumber, 1002u);
    EXPECT_TRUE(services.Called("UpdateChannelTables(0,1)"));

    EXPECT_TRUE(link.COM_FillPortListTexts(-1, "COM3   Port 3", 2));
    EXPECT_EQ(Cell(2, 6), Text(126));
    EXPECT_EQ(In(link).m_aPortEntry[2].nState, PORT_STATE_AVAILABLE);

    EXPECT_TRUE(link.COM_FillPortListTexts(-1, "COM2   Port 2", 1));
    EXPECT_EQ(Cell(1, 4), "n.a.") << "no serial number";
    EXPECT_TRUE(link.COM_FillPortListTexts(1, "", 0));
    EXPECT_EQ(Cell(1, 6), Text(126));
    EXPECT_EQ(In(link).m_aPortEntry[1].nState, PORT_STATE_AVAILABLE);
}

// A sensor that reports a position on a multi-sensor interface: its row shows the number alone
// while it is a port of its own (a row in white, or in any colour of no group), and the position
// beside it on a row of the interface's group (a row in the group's colour).
TEST_F(PortRows, TheSensorsPositionFollowsItsNumberOnlyOnARowOfAnInterface) {
    // A sensor index of 2 is what adds the " (2)" after the number on an interface row.
    In(link).m_aPortEntry[0].sSensor.sStatorHeader.bySensorIndex = 2;
    struct Case {
        const char* name;
        LinkRgb background;
        int mode;
        const char* serial;
    };
    const LinkRgb groupColour{176, 226, 255};
    const LinkRgb darkList{45, 45, 45};
    // The default colour and the dark colour both count as no group, so the number stands alone.
    // The group colour {176, 226, 255} gives "1000 (2)" in both modes.
    for (const Case& c :
         {Case{"own port, activated", LinkRgb{}, 1, "1000"}, Case{"own port, released", LinkRgb{}, 2, "1000"},
          Case{"own port in a dark list", darkList, 1, "1000"},
          Case{"interface row, activated", groupColour, 1, "1000 (2)"},
          Case{"interface row, released", groupColour, 2, "1000 (2)"}}) {
        services.portList.backgrounds = {c.background};
        // Column 4 is cleared first, so every case shows that the call writes it again.
        services.portList.SetItemText(0, 4, "");
        EXPECT_TRUE(link.COM_FillPortListTexts(0, "", c.mode));
        EXPECT_EQ(Cell(0, 4), c.serial) << c.name;
    }
}

// Names that match no row return true and change nothing. Mode 3 on a real row returns false. In
// every case the rows and the states stay as they were.
TEST_F(PortRows, NamesThatNoRowHasAndModesThatDoNotExist) {
    const auto rowsBefore = services.portList.rows;
    EXPECT_TRUE(link.COM_FillPortListTexts(-1, "COM9   Elsewhere", 0));
    EXPECT_TRUE(link.COM_FillPortListTexts(-1, "OffLine", 1)) << "the closed port's text names no row";
    EXPECT_TRUE(link.COM_FillPortListTexts(-1, "COM9   Elsewhere", 3));
    EXPECT_FALSE(link.COM_FillPortListTexts(0, "", 3));
    EXPECT_EQ(services.portList.rows, rowsBefore);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(In(link).m_aPortEntry[i].nState, PORT_STATE_AVAILABLE);
}

TEST_F(PortRows, ActivationsFillTheSensorRecordsInTurn) {
    // With three ports counted as active, activations fill sensor records 0, 1 and 2 in order.
    In(link).m_nCountActivePorts = 3;
    for (int i = 0; i < 3; ++i) {
        services.portList.SetItemText(i, 0, link.COM_MakePortDisplayName(In(link).m_aPortEntry[i].strName));
        EXPECT_TRUE(link.COM_FillPortListTexts(i, "", 1));
        EXPECT_EQ(In(link).m_aSensor[i].sStatorHeader.nSerialNumber,
                  In(link).m_aPortEntry[i].sSensor.sStatorHeader.nSerialNumber);
    }
    // A new serial number shows that the fourth activation writes record 0 again instead of
    // keeping the first copy.
    In(link).m_aPortEntry[0].sSensor.sStatorHeader.nSerialNumber = 4242;
    EXPECT_TRUE(link.COM_FillPortListTexts(0, "", 1));
    EXPECT_EQ(In(link).m_aSensor[0].sStatorHeader.nSerialNumber, 4242u) << "the fourth fills record 0 again";
}

// The port part is kept with three spaces after it, and the description goes in brackets with
// trailing spaces trimmed. The maker's interface descriptions shrink to a short tag, and splitting
// restores each port's own full entry name. A name with no port part gets an empty prefix.
TEST_F(PortRows, DisplayNamesOfTheMakersInterfacesSplitBackToTheirOwnEntries) {
    const std::string first = "COM3   Marvex USB sensor interface port (A)";
    const std::string second = "COM7   Marvex USB sensor interface port (B)";
    EXPECT_EQ(link.COM_MakePortDisplayName(first), "COM3   [Marvex USB]");
    EXPECT_EQ(link.COM_MakePortDisplayName(second), "COM7   [Marvex USB]");
    EXPECT_EQ(link.COM_SplitPortDisplayName("COM3   [Marvex USB]"), first);
    EXPECT_EQ(link.COM_SplitPortDisplayName("COM7   [Marvex USB]"), second);
    EXPECT_EQ(link.COM_MakePortDisplayName("COM12  Serial port "), "COM12   [Serial port]");
    EXPECT_EQ(link.COM_SplitPortDisplayName("COM12   [Serial port]"), "COM12   Serial port");
    EXPECT_EQ(link.COM_MakePortDisplayName("Lonely"), "   [Lonely]");
}

// A rate that is not known, here 57600, leaves the target as it was. A known rate is accepted even
// with a null target.
TEST_F(PortRows, OnlyTheKnownBaudRatesAreTaken) {
    int target = 9600;
    EXPECT_FALSE(CComPort::COM_TakeKnownBaudrate(57600, &target));
    EXPECT_EQ(target, 9600);
    EXPECT_TRUE(CComPort::COM_TakeKnownBaudrate(230400, nullptr));
    EXPECT_TRUE(CComPort::COM_TakeKnownBaudrate(115200, &target));
    EXPECT_EQ(target, 115200);
}

TEST_F(PortRows, AChosenPortThatCannotBeOpenedIsNotShownActive) {
    link.COM_CreatePortMan(nullptr);
    PORTENTRY& entry = In(link).m_aPortEntry[0];
    // COM250 cannot be opened, so the call reports no answer, leaves the active port unset and
    // does not start initialisation.
    entry.strName = "COM250   Gone";
    entry.nBaudrate = 115200;
    EXPECT_EQ(link.COM_ActivateSelectedPort(0, entry.strName, 0, entry.nState), PORT_STATE_NO_ANSWER);
    EXPECT_NE(In(link).m_strActivePort, entry.strName);
    EXPECT_NE(link.COM_GetZMCOMConfgFlow(), ZM_START_INIT) << "no initialisation on a closed port";
    // Entries already known as unanswering or unsupported are left as they are.
    EXPECT_EQ(link.COM_ActivateSelectedPort(0, entry.strName, 0, PORT_STATE_NOT_SUPPORTED),
              PORT_STATE_NOT_SUPPORTED);
}

}  // namespace
