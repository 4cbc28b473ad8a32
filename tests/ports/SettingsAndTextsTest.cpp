// Tables: serial settings, flow-control modes, baud-rate names, error texts, status texts, baud
// substitution.
#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "ports/Comm2.h"
#include "ports/Dcb.h"
#include "ports/FakeBaud2.h"
#include "ports/PortManGui.h"
#include "ports/StringHistory.h"

// A fresh CDcb holds 9600 baud, 8 data bits, no parity, one stop bit, RTS handshake, DTR on,
// parity checking on, the port name COM1: and port state 4, and it is not marked configured.
TEST(SerialSettings, DefaultsAndFlowControlModes) {
    CDcb dcb;
    EXPECT_EQ(dcb.m_dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.m_dcb.ByteSize, 8);
    EXPECT_EQ(dcb.m_dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.m_dcb.StopBits, ONESTOPBIT);
    EXPECT_EQ(dcb.m_dcb.fRtsControl, RTS_CONTROL_HANDSHAKE);
    EXPECT_EQ(dcb.m_dcb.fDtrControl, DTR_CONTROL_ENABLE);
    EXPECT_EQ(dcb.m_dcb.fParity, 1u);
    EXPECT_EQ(dcb.m_strPortName, "COM1:");
    EXPECT_EQ(dcb.m_nPortState, 4);
    EXPECT_FALSE(dcb.m_bConfigured);

    // There is one row per flow-control mode. Only XON/XOFF sets the software flow bits, and only
    // RTS/CTS and DTR/DSR put a line into handshake; the other line stays enabled.
    struct Row {
        int mode;
        unsigned cts, dsr, dtr, rts, outX, inX;
        BOOL manual;
    };
    const Row rows[] = {
        {FLOW_NONE, 0, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, 0, 0, 0},
        {FLOW_XONXOFF, 0, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, 1, 1, 0},
        {FLOW_RTSCTS, 1, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE, 0, 0, 0},
        {FLOW_DTRDSR, 0, 1, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_ENABLE, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // Each row starts from a fresh CDcb, so a mode is checked from the defaults and not from
        // the bits the row before left.
        CDcb d;
        d.SetFlowControl(r.mode);
        EXPECT_EQ(d.m_dcb.fOutxCtsFlow, r.cts) << r.mode;
        EXPECT_EQ(d.m_dcb.fOutxDsrFlow, r.dsr) << r.mode;
        EXPECT_EQ(d.m_dcb.fDtrControl, r.dtr) << r.mode;
        EXPECT_EQ(d.m_dcb.fRtsControl, r.rts) << r.mode;
        EXPECT_EQ(d.m_dcb.fOutX, r.outX) << r.mode;
        EXPECT_EQ(d.m_dcb.fInX, r.inX) << r.mode;
        EXPECT_EQ(d.m_bManualRts, r.manual) << r.mode;
    }

    // Manual mode after RTS/CTS keeps the RTS handshake and DTR enable already set, drops CTS
    // output flow, and sets both manual flags. A later FLOW_NONE clears both flags again.
    CDcb manual;
    manual.SetFlowControl(FLOW_RTSCTS);
    manual.SetFlowControl(FLOW_MANUAL);
    EXPECT_EQ(manual.m_dcb.fRtsControl, RTS_CONTROL_HANDSHAKE) << "mode 4 leaves the lines as they were";
    EXPECT_EQ(manual.m_dcb.fDtrControl, DTR_CONTROL_ENABLE);
    EXPECT_EQ(manual.m_dcb.fOutxCtsFlow, 0u);
    EXPECT_TRUE(manual.m_bManualRts && manual.m_bManualDtr);
    manual.SetFlowControl(FLOW_NONE);
    EXPECT_FALSE(manual.m_bManualRts || manual.m_bManualDtr);

    // An unknown mode such as 7 changes nothing: the copy taken after XON/XOFF keeps the same bits
    // as the original.
    CDcb before;
    before.SetFlowControl(FLOW_XONXOFF);
    CDcb after = before;
    after.SetFlowControl(7);
    EXPECT_EQ(after.m_dcb.fOutX, before.m_dcb.fOutX);
    EXPECT_EQ(after.m_dcb.fRtsControl, before.m_dcb.fRtsControl);
}

// The stale HidePorts entry written first is what shows whether a save touched the profile. A CDcb
// with an empty section must leave it, so only that one section exists afterwards.
TEST(SerialSettings, SavedOnlyUnderAGivenProfileSection) {
    CProfile& profile = plat::AppProfile();
    profile.WriteString("HidePorts", "file000", "stale");
    CDcb dcb;
    dcb.SaveToProfile();
    EXPECT_TRUE(profile.EnumKeys("").size() == 1u)
        << "an empty section writes nothing, not even the hidden ports";

    // With a section set, the save writes the rate, the port state under OffLine (4 by default),
    // the symbolic link and the port name as DisplayName. It also rewrites the hidden-port list;
    // being empty here, that list removes its section.
    dcb.m_strProfileSection = "Port";
    dcb.m_dcb.BaudRate = 230400;
    dcb.m_strSymbolicLink = "/dev/pts/3";
    dcb.SaveToProfile();
    EXPECT_EQ(profile.GetInt("Port", "BaudRate", 0), 230400);
    EXPECT_EQ(profile.GetInt("Port", "OffLine", 0), 4);
    EXPECT_EQ(profile.GetString("Port", "SymbolicLink"), "/dev/pts/3");
    EXPECT_EQ(profile.GetString("Port", "DisplayName"), "COM1:");
    EXPECT_FALSE(profile.HasValue("HidePorts", "file000")) << "an empty hidden-port list deletes its section";
    EXPECT_TRUE(profile.EnumKeys("SpecialBaudrates").empty());
}

// From 14400 up, rates are shown in thousands with one decimal where the thousands are not whole.
// 166666 and 31250 stay as plain digits, and 500000 takes an upper-case K.
TEST(SerialSettings, BaudRateNames) {
    const std::pair<DWORD, const char*> rows[] = {
        {110, "110"},       {300, "300"},       {600, "600"},       {1200, "1200"},     {2400, "2400"},
        {4800, "4800"},     {7200, "7200"},     {9600, "9600"},     {14400, "14.4k"},   {19200, "19.2k"},
        {38400, "38.4k"},   {57600, "57.6k"},   {115200, "115.2k"}, {230400, "230.4k"}, {460800, "460.8k"},
        {921600, "921.6k"}, {125000, "125k"},   {172800, "172.8k"}, {250000, "250k"},   {256000, "256k"},
        {500000, "500K"},   {166666, "166666"}, {31250, "31250"},
    };
    // This manager has no window and no messages; only the baud rate set before each call varies.
    CPortManGui pm(nullptr, 0, 0, false, false);
    for (const auto& [rate, text] : rows) {
        pm.m_dcb.BaudRate = rate;
        EXPECT_EQ(pm.GetBaudrateText(), text) << rate;
    }
}

namespace {
// Exposes the last line-error flags and the last errno, so the error-id lookup can be driven
// without opening a port.
class FlaggedComm : public CComm2 {
public:
    using CComm2::CComm2;
    void SetErrorFlags(DWORD flags) { m_dwLastErrorFlags = flags; }
    void SetLastErrno(int err) { m_nLastErrno = err; }
};
}  // namespace

// Each set of line-error flags picks one text, and with CE_FRAME and CE_MODE both set the mode
// text is chosen. With the flags cleared, the lookup gives the open-failure text.
TEST(SerialSettings, ErrorTextsOfLineErrors) {
    const std::pair<DWORD, const char*> rows[] = {
        {CE_MODE, "The selected parameters are not supported on your PC.\nWould you like to change it?"},
        {CE_OVERRUN, "The receiver detected an overrun error."},
        {CE_RXOVER, "The receiver detected an overrun error."},
        {CE_FRAME, "The receiver detected a frame error."},
        {CE_RXPARITY, "The receiver detected a parity error."},
        {CE_IOE, "A general IO error occured."},
        {CE_TXFULL, "The receiver detected an overrun error."},
        {CE_PTO, "A timeout occured.."},
        {CE_BREAK, "Unknown error in Comm device."},
        {CE_FRAME | CE_MODE,
         "The selected parameters are not supported on your PC.\nWould you like to change it?"},
    };
    FlaggedComm comm(nullptr, false);
    for (const auto& [flags, text] : rows) {
        comm.SetErrorFlags(flags);
        EXPECT_EQ(plat::LoadStringOrEmpty(comm.GetLastErrorId()), text) << flags;
    }
    comm.SetErrorFlags(0);
    EXPECT_EQ(plat::LoadStringOrEmpty(comm.GetLastErrorId()), "The com port could not be opened.\nRetry?");
}

// With no line-error flags, the id follows the errno of the last failed call. Busy and would-block
// give 13136, a bad descriptor gives 13139, and no error, a missing path or a refused access give
// 13133.
TEST(SerialSettings, ErrorTextsWithoutLineErrorsFollowTheLastFailedCall) {
    const std::pair<int, UINT> rows[] = {
        {0, 13133}, {EBUSY, 13136}, {EWOULDBLOCK, 13136}, {EBADF, 13139}, {ENOENT, 13133}, {EACCES, 13133},
    };
    FlaggedComm comm(nullptr, false);
    for (const auto& [err, id] : rows) {
        comm.SetLastErrno(err);
        EXPECT_EQ(comm.GetLastErrorId(), id) << err;
    }
    EXPECT_EQ(plat::LoadStringOrEmpty(13139),
              "The selected parameters are not supported on your PC.\nWould you like to change it?");
    // A real open of a path that does not exist fails and leaves the id at 13133.
    EXPECT_FALSE(comm.Open("/dev/no-such-port", nullptr, nullptr, 256, nullptr, 0));
    EXPECT_EQ(comm.GetLastErrorId(), 13133u);
}

// Worked numbers: passing 0x30000000 with true adds bit 0x1 to 0x1D8, and with false removes it
// from 0x1D9. Passing EV_RXCHAR (0x1) and EV_TXEMPTY (0x4) with false adds both: 0x1D8 | 0x5 =
// 0x1DD.
TEST(SerialSettings, CommMask) {
    EXPECT_EQ(CComm2::BuildCommMask(0x1D8, 0x30000000, true), 0x1D9u);
    EXPECT_EQ(CComm2::BuildCommMask(0x1D9, 0x30000000, false), 0x1D8u);
    EXPECT_EQ(CComm2::BuildCommMask(0x1D8, EV_RXCHAR | EV_TXEMPTY, false), 0x1DDu);
}

// A default entry is in bypass and formats as an empty string. Once bypass is off, a pair maps the
// requested rate 38400 to the rate used, 250000, and a rate with no pair passes unless a factor
// scales it.
TEST(SerialSettings, SpecialBaudSubstitution) {
    CFakeBaud2 entry;
    EXPECT_EQ(entry.Format(), "");
    EXPECT_EQ(entry.Substitute(38400), 38400u) << "bypass";
    entry.m_bBypass = false;
    entry.m_aPairs[0] = {250000, 38400};
    EXPECT_EQ(entry.Substitute(38400), 250000u);
    EXPECT_EQ(entry.Substitute(9600), 9600u);

    CFakeBaud2 half;
    half.m_bBypass = false;
    half.m_dFactor = 0.5;
    EXPECT_EQ(half.Substitute(9600), 4800u);
    // 115201 × 0.5 = 57600.5, which gives 57600.
    EXPECT_EQ(half.Substitute(115201), 57600u) << "rounded down";

    CFakeBaud2 scaled;
    scaled.m_bBypass = false;
    scaled.m_dFactor = 1.5;
    // The saved form of a non-bypassed entry carries the factor 1.5 as its third comma-separated
    // field.
    EXPECT_EQ(scaled.Format(), ",0,1.5,4,0,0,0,0,0,0,0,0");

    EXPECT_EQ(SubstituteBaudrate("COM77", 115200), 115200u)
        << "a port without an entry passes rates unchanged";
    // Substitution by port name goes through the entry registered for that name.
    SetSpecialBaud("COM77", half);
    EXPECT_EQ(SubstituteBaudrate("COM77", 9600), 4800u);
    // A default, bypassing entry is put back so that COM77 passes rates unchanged again.
    SetSpecialBaud("COM77", CFakeBaud2{});
}

// The history holds at most three strings. Adding a string already present returns its existing
// index, AddByToken matches on the text before the separator, and FindContained finds an entry
// that occurs inside a longer text.
TEST(SerialSettings, HiddenPortHistory) {
    CStringHistory history(3);
    EXPECT_EQ(history.AddExact("COM3"), 0);
    EXPECT_EQ(history.AddExact("COM5"), 1);
    EXPECT_EQ(history.AddExact("COM3"), 0);
    EXPECT_EQ(history.AddByToken("COM5 other text", " "), 1);
    EXPECT_EQ(history.FindContained("COM5   Simulated sensor"), 1);
    EXPECT_EQ(history.FindContained("COM9"), -1);
    // Three more strings push COM3 and COM5 out, leaving a, b and c. So the saved count is 3,
    // file000 holds a, and last is 2.
    for (const char* s : {"a", "b", "c"}) history.AddExact(s);
    history.SaveToProfile("Hidden");
    CProfile& p = plat::AppProfile();
    EXPECT_EQ(p.GetInt("Hidden", "files", 0), 3) << "only the last three";
    EXPECT_EQ(p.GetString("Hidden", "file000"), "a");
    EXPECT_EQ(p.GetInt("Hidden", "last", -1), 2);
}
