/*
 * Checks that CPortDetailList treats every alias of a port as the same port. Aliases include the
 * COM name with or without a colon, in any case, with trailing text, the canonical list text, the
 * device node, the friendly name and the interface path. Records come from SerialRecord and are
 * added with Add. The tests then check what the list returns: canonical name, open name, creator,
 * its COM-number order, presence flags, and which record wins when two ports claim one device
 * node.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ports/PortCom.h"
#include "ports/PortDetailList.h"

namespace {

// Builds a record in which each name field is a different alias of one port. The description
// embeds the node and the friendly name embeds the COM name, so both forms can be looked up. The
// creator is CPortCom::Create, so a found record can be told apart from the CreatePlainPort
// fallback.
std::unique_ptr<CPortDetailsEx> SerialRecord(const std::string& com, const std::string& node,
                                             const std::string& title = "Communications Port") {
    auto r = std::make_unique<CPortDetailsEx>();
    r->m_strPortName = com;
    r->m_strDescription = title + " (" + node + ")";
    r->m_strFriendlyName = title + " (" + com + ")";
    r->m_strOpenName = node;
    r->m_strInterfacePath = "/dev/serial/by-id/usb-Maker_" + com;
    r->m_pfnCreator = &CPortCom::Create;
    r->m_dwType = 0xA0;
    return r;
}

}  // namespace

TEST(PortDetailList, ResolvesEveryFormOfAPortName) {
    CPortDetailList list;
    list.Add(SerialRecord("COM3", "/dev/ttyUSB0"));
    // The canonical text is the COM name, three spaces, then the description: "COM3" + "   " +
    // "Communications Port (/dev/ttyUSB0)".
    const std::string canonical = "COM3   Communications Port (/dev/ttyUSB0)";
    for (const char* name :
         {"COM3", "COM3:", "com3", "com3:", "COM3 and more text", "cOm3\tmore", canonical.c_str(),
          "/dev/ttyUSB0", "Communications Port (COM3)", "/dev/serial/by-id/usb-Maker_COM3"}) {
        EXPECT_EQ(list.GetCanonicalName(name), canonical) << name;
        EXPECT_EQ(list.GetOpenName(name), "/dev/ttyUSB0") << name;
        EXPECT_EQ(list.GetCreator(name), &CPortCom::Create) << name;
        EXPECT_TRUE(list.IsSamePort(name, "COM3")) << name;
    }

    // A name with no record falls back to itself as both canonical and open name.
    EXPECT_EQ(list.GetCanonicalName("COM9"), "COM9");
    EXPECT_EQ(list.GetOpenName("COM9"), "COM9");
    EXPECT_EQ(list.GetCreator("COM9"), &CreatePlainPort);
    EXPECT_TRUE(list.IsSamePort("COM9", "COM8")) << "two unknown names count as one port";
    EXPECT_FALSE(list.IsSamePort("COM3", "COM9"));
}

TEST(PortDetailList, KeepsOneRecordPerPortInComOrder) {
    CPortDetailList list;
    list.Add(SerialRecord("COM10", "/dev/ttyUSB2"));
    list.Add(SerialRecord("COM2", "/dev/ttyS1"));
    list.Add(SerialRecord("COM3", "/dev/ttyUSB0"));
    // Adding COM2 again keeps one record. The snapshot sorts by COM number, so COM10 follows COM3
    // instead of preceding COM2 as text order would.
    list.Add(SerialRecord("COM2", "/dev/ttyS1"));  // found again
    auto records = list.Snapshot();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].m_strPortName, "COM2");
    EXPECT_EQ(records[1].m_strPortName, "COM3");
    EXPECT_EQ(records[2].m_strPortName, "COM10");

    // SetPresent matches names without regard to case and returns false when no record matches.
    EXPECT_TRUE(list.SetPresent("com3", false));
    EXPECT_FALSE(list.SetPresent("COM99", false));
    EXPECT_EQ(list.GetNameAt(0), "COM2   Communications Port (/dev/ttyS1)");
    EXPECT_EQ(list.GetNameAt(1), "") << "absent";
    EXPECT_EQ(list.GetNameAt(-1), "");
    EXPECT_EQ(list.GetNameAt(3), "");
    // Adding the port again marks it present again at the same index.
    list.Add(SerialRecord("COM3", "/dev/ttyUSB0"));
    EXPECT_EQ(list.GetNameAt(1), "COM3   Communications Port (/dev/ttyUSB0)") << "present again";
}

TEST(PortDetailList, ADeviceNodeTakenOverByAnotherPortRetiresTheOldRecord) {
    CPortDetailList list;
    list.Add(SerialRecord("COM3", "/dev/ttyUSB0", "FTDI FT232R USB UART"));
    EXPECT_TRUE(list.Contains("cOm3 alias"));
    // The adapter of COM3 left; another adapter now has its device node.
    list.Add(SerialRecord("COM4", "/dev/ttyUSB0", "Prolific PL2303"));
    EXPECT_EQ(list.GetOpenName("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(list.GetCanonicalName("/dev/ttyUSB0"), "COM4   Prolific PL2303 (/dev/ttyUSB0)");
    EXPECT_FALSE(list.Contains("COM3")) << "COM3 must not open the other adapter";
    EXPECT_FALSE(list.Contains("cOm3 alias"));
    // The retired COM3 record keeps the first slot in COM order but reads empty, like an absent
    // one.
    EXPECT_EQ(list.GetNameAt(0), "");
    // COM3 comes back on another node.
    list.Add(SerialRecord("COM3", "/dev/ttyUSB1", "FTDI FT232R USB UART"));
    EXPECT_EQ(list.GetOpenName("COM3"), "/dev/ttyUSB1");
    EXPECT_EQ(list.GetOpenName("COM4"), "/dev/ttyUSB0");
}
