// Grouping of the ports of multi-sensor devices by serial number, sensor index and declared count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/TestSupport.h"
#include "platform/DialogService.h"
#include "sensorlink/MasterSlaveDetector.h"

namespace {

struct Port {
    int com;
    std::uint32_t serial;
    int index;
    int count;
};

struct GroupingCase {
    const char* name;
    std::vector<Port> ports;
    std::vector<std::vector<int>> groups;  // COM numbers per group, the leader first
    std::vector<int> grouped;              // COM numbers that count as grouped
    int boxes;                             // error message boxes shown
};

void Fill(CMasterSlaveDetector& d, const std::vector<Port>& ports) {
    d.Reset();
    d.ClearGroups();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const Port& p = ports[i];
        ASSERT_TRUE(d.SetPort(static_cast<int>(i), static_cast<std::uint8_t>(p.com),
                              "COM" + std::to_string(p.com), p.serial, static_cast<std::uint8_t>(p.index),
                              static_cast<std::uint8_t>(p.count)));
    }
    d.SetPortCount(static_cast<int>(ports.size()));
}

std::string GroupText(const std::vector<int>& coms) {
    std::string s;
    for (int c : coms) s += static_cast<char>(c);
    return s;
}

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Grouping, FindsTheDevicesTheSensorsDeclare) {
    const GroupingCase& c = GetParam();
    CMasterSlaveDetector d(7);
    Fill(d, c.ports);
    d.Detect();

    std::vector<std::string> groups{"stale"};
    d.GetGroups(groups);
    std::vector<std::string> expected;
    for (const auto& g : c.groups) expected.push_back(GroupText(g));
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(d.HasGroups(), !expected.empty());
    for (const Port& p : c.ports) {
        const bool want = std::find(c.grouped.begin(), c.grouped.end(), p.com) != c.grouped.end();
        EXPECT_EQ(d.IsGrouped(static_cast<std::uint8_t>(p.com)), want) << "COM" << p.com;
    }
    const auto& shown = testsupport::ScriptedDialogs().ShownBoxes();
    EXPECT_EQ(static_cast<int>(shown.size()), c.boxes);
    for (const auto& box : shown) EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grouping,
    ::testing::Values(
        GroupingCase{"NoLeader", {{3, 100, 2, 2}, {4, 100, 3, 3}}, {}, {}, 0},
        GroupingCase{"SingleSensorDeviceIsAGroupOfOne", {{3, 55, 1, 1}}, {{3}}, {3}, 0},
        // Leaders need not come first in the table; members keep table order.
        GroupingCase{"TwoCompleteDevices",
                     {{5, 900, 3, 4},
                      {3, 900, 1, 4},
                      {7, 901, 2, 4},
                      {4, 900, 2, 4},
                      {8, 901, 1, 4},
                      {9, 901, 4, 4},
                      {6, 900, 4, 4},
                      {10, 901, 3, 4}},
                     {{3, 5, 4, 6}, {8, 7, 9, 10}},
                     {3, 4, 5, 6, 7, 8, 9, 10},
                     0},
        GroupingCase{"PartialDeviceIsGroupedWithThePresentSensors",
                     {{3, 42, 1, 4}, {4, 42, 3, 4}, {12, 77, 1, 1}},
                     {{3, 4}, {12}},
                     {3, 4, 12},
                     0},
        GroupingCase{"StrangerWithOwnSerialStaysAlone",
                     {{3, 42, 1, 2}, {4, 42, 2, 2}, {5, 43, 2, 2}},
                     {{3, 4}},
                     {3, 4},
                     0},
        // The member with the other count stops the member search; the group keeps the members
        // found before it, and detection goes on with the next device.
        GroupingCase{"DifferentCountsWithOneSerial",
                     {{3, 42, 1, 3}, {4, 42, 2, 3}, {5, 42, 3, 2}, {6, 42, 3, 3}, {7, 50, 1, 1}},
                     {{3, 4}, {7}},
                     {3, 4, 7},
                     1},
        // A leader that declares an impossible device ends the detection; earlier groups stay and
        // the faulty leader does not count as grouped.
        GroupingCase{
            "LeaderWithCountFiveEndsDetection", {{3, 1, 1, 1}, {4, 2, 1, 5}, {5, 3, 1, 1}}, {{3}}, {3}, 1},
        GroupingCase{"LeaderWithCountZero", {{3, 1, 1, 0}, {4, 1, 2, 0}}, {}, {}, 1},
        // An index outside the device keeps a member its place in the group.
        GroupingCase{"MemberWithIndexOutsideTheDevice", {{3, 9, 1, 2}, {4, 9, 7, 2}}, {{3, 4}}, {3, 4}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MasterSlaveDetector, MessagesNameThePortsAndTheCount) {
    CMasterSlaveDetector d(0);
    Fill(d, {{3, 42, 1, 2}, {4, 42, 2, 3}});
    d.Detect();
    Fill(d, {{9, 1, 1, 6}});
    d.Detect();
    const auto& shown = testsupport::ScriptedDialogs().ShownBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(
        shown[0].text,
        "Die zwei Sensors\n (: Ports \"COM3\"\n      und \"COM4\")\nhaben die gleichen Seriennummern, aber "
        "\ndie unterschiedliche Angaben fur die Anzahl von Sensors in einem Multiport-Gerät.");
    EXPECT_EQ(
        shown[1].text,
        "Der mit dem Port \"COM9\" verbundene Sensor enhält eine inkorrekte Angabe (6)\nals die Anzahl von "
        "Sensors in einem Multiport-Gerät.");
}

TEST(MasterSlaveDetector, ResetEmptiesTheTableAndKeepsItToSixteenEntries) {
    CMasterSlaveDetector d(0);
    Fill(d, {{3, 42, 1, 1}});
    d.Detect();
    d.Reset();
    EXPECT_EQ(d.GetPortCount(), 0);
    for (int i = 0; i < CMasterSlaveDetector::MAX_PORTS; ++i) {
        const auto& e = d.GetPort(i);
        EXPECT_EQ(e.byPortNumber, 255);
        EXPECT_EQ(e.strPortName, "?");
        EXPECT_EQ(e.nAssignment, CMasterSlaveDetector::ASSIGN_NONE);
        EXPECT_EQ(e.byGroup, 255);
        EXPECT_EQ(e.bySensorIndex, 255);
        EXPECT_EQ(e.bySensorCount, 255);
    }
    // The groups are a list of their own, emptied separately.
    EXPECT_TRUE(d.HasGroups());
    d.ClearGroups();
    EXPECT_FALSE(d.HasGroups());
    EXPECT_FALSE(d.IsGrouped(3));

    EXPECT_FALSE(d.SetPort(16, 20, "COM20", 1, 1, 1));
    EXPECT_FALSE(d.SetPort(-1, 20, "COM20", 1, 1, 1));
    d.SetPortCount(17);
    EXPECT_EQ(d.GetPortCount(), 16);
}

// Sixteen ports: four devices of four sensors, each found completely.
TEST(MasterSlaveDetector, SixteenPortsGiveFourGroupsOfFour) {
    std::vector<Port> ports;
    for (int dev = 0; dev < 4; ++dev)
        for (int k = 0; k < 4; ++k)
            ports.push_back({3 + dev * 4 + k, 1000u + static_cast<unsigned>(dev), k + 1, 4});
    CMasterSlaveDetector d(0);
    Fill(d, ports);
    d.Detect();
    std::vector<std::string> groups;
    d.GetGroups(groups);
    ASSERT_EQ(groups.size(), 4u);
    for (int dev = 0; dev < 4; ++dev)
        EXPECT_EQ(groups[dev], GroupText({3 + dev * 4, 4 + dev * 4, 5 + dev * 4, 6 + dev * 4}));
    // Entries past the port count never count, even with a matching number.
    d.SetPortCount(4);
    EXPECT_TRUE(d.IsGrouped(6));
    EXPECT_FALSE(d.IsGrouped(7));
}

// Ports named beyond what the port number's byte holds (COM599 ...), all given the number 255 by
// the filler: the device is found whole by its serial number, its master (index 1) leads, and the
// ports are told apart by their names.
TEST(MasterSlaveDetector, PortsWhoseNumbersDoNotFitAByteAreGroupedByName) {
    CMasterSlaveDetector d(0);
    const std::vector<std::pair<std::string, int>> ports{
        {"COM596   Port", 4}, {"COM597   Port", 3}, {"COM598   Port", 2}, {"COM599   Port", 1}};
    for (std::size_t i = 0; i < ports.size(); ++i)
        ASSERT_TRUE(d.SetPort(static_cast<int>(i), 255, ports[i].first, 777001,
                              static_cast<std::uint8_t>(ports[i].second), 4));
    // and a sensor alone on its device
    ASSERT_TRUE(d.SetPort(4, 255, "COM600   Port", 5, 1, 1));
    d.SetPortCount(5);
    d.Detect();
    std::vector<std::vector<std::string>> names;
    d.GetGroupPortNames(names);
    EXPECT_EQ(names,
              (std::vector<std::vector<std::string>>{
                  {"COM599   Port", "COM596   Port", "COM597   Port", "COM598   Port"}, {"COM600   Port"}}));
    for (const auto& [name, index] : ports) {
        EXPECT_TRUE(d.IsGrouped(name)) << name;
        EXPECT_TRUE(d.IsGrouped(name.substr(0, name.find(' ')))) << "by its port name alone";
    }
    EXPECT_FALSE(d.IsGrouped("COM59   Port"));
    EXPECT_FALSE(d.IsGrouped(""));
    EXPECT_TRUE(testsupport::ScriptedDialogs().ShownBoxes().empty());
}

}  // namespace
