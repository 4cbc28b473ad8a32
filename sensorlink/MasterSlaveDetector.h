#pragma once
// Tells which ports belong to one multi-sensor device. Every sensor of such a device declares in its
// stator header the device's serial number, its own index on the device (1 to 4) and how many
// sensors the device has. Ports whose sensors share a serial number form a group; the sensor with
// index 1 leads it and the others are its members.
//
// The diagnosis pane owns the detector: after a search it fills in the available and active ports,
// runs the detection and then asks which ports are grouped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CMasterSlaveDetector {
public:
    static constexpr int MAX_PORTS = 16;

    // How a port takes part in a group.
    static constexpr int ASSIGN_LEADER = 0;
    static constexpr int ASSIGN_MEMBER = 1;
    static constexpr int ASSIGN_NONE = 3;

    struct PortEntry {
        std::uint8_t byPortNumber = 255;  // the COM number
        std::string strPortName = "?";
        std::uint32_t nSerialNumber = 0;  // of the stator header
        std::uint8_t bySensorIndex = 255;
        std::uint8_t bySensorCount = 255;  // sensors the device has, as this sensor declares it
        int nAssignment = ASSIGN_NONE;
        std::uint8_t byGroup = 255;  // 1, 2, ... for grouped ports
    };

    explicit CMasterSlaveDetector(int owner);
    virtual ~CMasterSlaveDetector();

    // Back to the empty table; the serial numbers are not touched, the filler sets them anew.
    void Reset();
    void ClearGroups();

    // The filler's side. False (nothing stored) for an index outside the table.
    bool SetPort(int index, std::uint8_t portNumber, std::string_view portName, std::uint32_t serialNumber,
                 std::uint8_t sensorIndex, std::uint8_t sensorCount);
    // Clamped to 0 .. MAX_PORTS.
    void SetPortCount(int count);

    // Finds all groups among the first port-count entries. Inconsistent declarations are reported
    // with a message box.
    void Detect();

    bool HasGroups() const { return !m_astrGroups.empty(); }
    bool IsGrouped(std::uint8_t portNumber) const;
    // The same by the port's name (its first word, as "COM599" of "COM599   Description"): a COM
    // number need not fit the port number's byte, and two such numbers may share one.
    bool IsGrouped(std::string_view portName) const;
    // Whether two port texts name the same port: their first words are equal.
    static bool IsSamePort(std::string_view a, std::string_view b);
    // Each group as one character per port whose code is the port number, the leader first.
    void GetGroups(std::vector<std::string>& groups) const;
    // Each group as the names of its ports, the leader first and the members in table order.
    void GetGroupPortNames(std::vector<std::vector<std::string>>& groups) const;

    int GetOwner() const { return m_nOwner; }
    int GetPortCount() const { return m_nPortCount; }
    const PortEntry& GetPort(int index) const { return m_aPorts.at(static_cast<std::size_t>(index)); }

private:
    int NextLeader();
    void AssignMembers(int leader);
    void RecordGroup();

    int m_nOwner;
    int m_nLeaderCursor = -1;
    std::uint8_t m_byGroupCounter = 0;
    int m_nPortCount = 0;
    std::vector<PortEntry> m_aPorts;
    std::vector<std::string> m_astrGroups;
    std::vector<std::vector<std::string>> m_aGroupPortNames;  // the same groups by port name
};
