/*
 * Groups the ports of the port table into multi-sensor devices by serial number: a port whose
 * sensor index is 1 leads a group, and every other port with the same serial number joins it.
 * Callers fill entries with SetPort and SetPortCount, then run Detect, then query with IsGrouped,
 * GetGroups or GetGroupPortNames. Detect clears only the recorded groups, while the leader cursor
 * and group counter return to their start only in Reset, so each new detection needs a Reset
 * first. Each group is kept twice, in the same order with the leader first: as a string holding
 * one char per port number, and as a list of port names.
 */
#include "sensorlink/MasterSlaveDetector.h"

#include <algorithm>

#include "platform/DialogService.h"

namespace {

// The error text for a leader whose declared sensor count lies outside 1 to 4.
std::string FormatBadCount(std::string_view portName, int count) {
    std::string text = "Der mit dem Port \"" + std::string(portName) +
                       "\" verbundene Sensor enhält eine inkorrekte Angabe (";
    text += std::to_string(count);
    text += ")\nals die Anzahl von Sensors in einem Multiport-Gerät.";
    return text;
}

// The error text naming both ports when a member's sensor count differs from its leader's.
std::string FormatCountMismatch(std::string_view leaderName, std::string_view memberName) {
    return "Die zwei Sensors\n (: Ports \"" + std::string(leaderName) + "\"\n      und \"" +
           std::string(memberName) +
           "\")\nhaben die gleichen Seriennummern, aber \ndie unterschiedliche Angaben fur die Anzahl von "
           "Sensors in einem Multiport-Gerät.";
}

}  // namespace

CMasterSlaveDetector::CMasterSlaveDetector(int owner) : m_nOwner(owner), m_aPorts(MAX_PORTS) {
    Reset();
}

CMasterSlaveDetector::~CMasterSlaveDetector() = default;

// Serial numbers survive the reset and every other field returns to its default; the cursor goes
// to -1 so that NextLeader scans again from entry 0.
void CMasterSlaveDetector::Reset() {
    m_nLeaderCursor = -1;
    m_byGroupCounter = 0;
    m_nPortCount = 0;
    for (PortEntry& e : m_aPorts) {
        const std::uint32_t serial = e.nSerialNumber;
        e = PortEntry{};
        e.nSerialNumber = serial;
    }
}

void CMasterSlaveDetector::ClearGroups() {
    m_astrGroups.clear();
    m_aGroupPortNames.clear();
}

bool CMasterSlaveDetector::SetPort(int index, std::uint8_t portNumber, std::string_view portName,
                                   std::uint32_t serialNumber, std::uint8_t sensorIndex,
                                   std::uint8_t sensorCount) {
    // An index out of range changes nothing; an entry's assignment and group are only written by
    // detection.
    if (index < 0 || index >= MAX_PORTS) return false;
    PortEntry& e = m_aPorts[static_cast<std::size_t>(index)];
    e.byPortNumber = portNumber;
    e.strPortName = std::string(portName);
    e.nSerialNumber = serialNumber;
    e.bySensorIndex = sensorIndex;
    e.bySensorCount = sensorCount;
    return true;
}

void CMasterSlaveDetector::SetPortCount(int count) {
    // A negative count becomes 0, so every scan over the table does nothing.
    m_nPortCount = std::clamp(count, 0, MAX_PORTS);
}

void CMasterSlaveDetector::Detect() {
    ClearGroups();
    // The loop also ends at the first leader with a bad count, and any leaders after it are not
    // reached.
    for (int leader = NextLeader(); leader >= 0; leader = NextLeader()) {
        // A device whose sensors are not all present is still grouped with those that are.
        AssignMembers(leader);
        RecordGroup();
    }
}

int CMasterSlaveDetector::NextLeader() {
    // The scan resumes after the cursor, so each leader is taken once per Reset; the counter
    // numbers groups 1, 2, ..., and a rejected leader also uses up a number.
    for (int i = m_nLeaderCursor + 1; i < m_nPortCount; ++i) {
        PortEntry& e = m_aPorts[static_cast<std::size_t>(i)];
        if (e.bySensorIndex != 1) continue;
        m_nLeaderCursor = i;
        ++m_byGroupCounter;
        // A leader that declares an impossible device is not marked, so that no port counts as
        // grouped without a recorded group.
        if (e.bySensorCount < 1 || e.bySensorCount > 4) {
            AfxMessageBox(FormatBadCount(e.strPortName, e.bySensorCount), MB_ICONERROR);
            return -1;
        }
        e.nAssignment = ASSIGN_LEADER;
        e.byGroup = m_byGroupCounter;
        return i;
    }
    // With the cursor parked at the end, any further call returns -1 at once.
    m_nLeaderCursor = m_nPortCount;
    return -1;
}

void CMasterSlaveDetector::AssignMembers(int leader) {
    const PortEntry& l = m_aPorts[static_cast<std::size_t>(leader)];
    // Members are searched over the whole table, so ports before the leader join too.
    for (int j = 0; j < m_nPortCount; ++j) {
        PortEntry& e = m_aPorts[static_cast<std::size_t>(j)];
        // The leader is passed by its place in the table: its port number may be shared by others
        // (names whose numbers do not fit the byte).
        if (e.nSerialNumber != l.nSerialNumber || j == leader) continue;
        // The members found so far stay; the group is recorded with them.
        if (e.bySensorCount != l.bySensorCount) {
            AfxMessageBox(FormatCountMismatch(l.strPortName, e.strPortName), MB_ICONERROR);
            return;
        }
        e.nAssignment = ASSIGN_MEMBER;
        e.byGroup = l.byGroup;
    }
}

void CMasterSlaveDetector::RecordGroup() {
    const PortEntry& leader = m_aPorts[static_cast<std::size_t>(m_nLeaderCursor)];
    // The port number is stored as a raw char; with leader port 3 and members 5 and 7 in table
    // order, the string holds the three bytes 3, 5, 7.
    std::string group(1, static_cast<char>(leader.byPortNumber));
    std::vector<std::string> names{leader.strPortName};
    for (int j = 0; j < m_nPortCount; ++j) {
        const PortEntry& e = m_aPorts[static_cast<std::size_t>(j)];
        // The leader is left out here because it is marked ASSIGN_LEADER, not ASSIGN_MEMBER.
        if (e.byGroup == m_byGroupCounter && e.nAssignment == ASSIGN_MEMBER) {
            group += static_cast<char>(e.byPortNumber);
            names.push_back(e.strPortName);
        }
    }
    m_astrGroups.push_back(std::move(group));
    m_aGroupPortNames.push_back(std::move(names));
}

// The port is matched by its number byte; the name overload below is used when numbers may clash.
bool CMasterSlaveDetector::IsGrouped(std::uint8_t portNumber) const {
    for (int i = 0; i < m_nPortCount; ++i) {
        const PortEntry& e = m_aPorts[static_cast<std::size_t>(i)];
        if (e.byPortNumber == portNumber &&
            (e.nAssignment == ASSIGN_LEADER || e.nAssignment == ASSIGN_MEMBER))
            return true;
    }
    return false;
}

void CMasterSlaveDetector::GetGroups(std::vector<std::string>& groups) const {
    groups = m_astrGroups;
}

// The first space-separated word of each name is compared after leading spaces are skipped. "COM3
// (USB)" matches "  COM3", but an empty or all-space name matches nothing.
bool CMasterSlaveDetector::IsSamePort(std::string_view a, std::string_view b) {
    const auto word = [](std::string_view text) {
        const std::size_t first = std::min(text.find_first_not_of(' '), text.size());
        text.remove_prefix(first);
        return text.substr(0, text.find(' '));
    };
    return !word(a).empty() && word(a) == word(b);
}

bool CMasterSlaveDetector::IsGrouped(std::string_view portName) const {
    for (int i = 0; i < m_nPortCount; ++i) {
        const PortEntry& e = m_aPorts[static_cast<std::size_t>(i)];
        if (IsSamePort(e.strPortName, portName) &&
            (e.nAssignment == ASSIGN_LEADER || e.nAssignment == ASSIGN_MEMBER))
            return true;
    }
    return false;
}

void CMasterSlaveDetector::GetGroupPortNames(std::vector<std::vector<std::string>>& groups) const {
    groups = m_aGroupPortNames;
}
