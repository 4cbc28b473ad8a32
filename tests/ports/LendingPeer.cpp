// Another program built on the port library, for the lending tests: it borrows a port from the
// program that holds it, uses it, and gives it back; or it sends a Reply nobody asked for.
//
//   lending_peer borrow <port name> <wait ms>   exit 0: borrowed, used, given back;
//                                               3: no Reply within the wait; 4: the port was free;
//                                               5: the question could not be sent; 6: opening the
//                                               granted port failed; 7: nothing came on the port.
//   lending_peer forge-reply                    broadcasts a Reply with a made-up value.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/MessageLoop.h"
#include "platform/MsgWnd.h"
#include "platform/SystemDevices.h"
#include "platform/devices/ProcessMessenger.h"
#include "ports/InterProcMsg.h"
#include "ports/PortManGui.h"

namespace {

class Window : public CMsgWnd {
public:
    ~Window() override { ReleaseHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kPortDataMessage) received.append(reinterpret_cast<const char*>(lParam), wParam);
        return CMsgWnd::WindowProc(message, wParam, lParam);
    }
    std::string received;
};

// Handles what is pending, then sleeps until the next event: Qt's processEvents with a time limit
// polls, which would keep a core busy for as long as the peer waits. Another thread may change what
// pred() sees without an event, so the sleep ends after a millisecond at the latest.
template <class Pred>
bool PumpUntil(Pred pred, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) return pred();
        plat::ProcessEvents();
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void Say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

int Borrow(const std::string& name, int waitMs) {
    Window window;
    CPortManGui pm(window.GetSafeHwnd(), kPortEventMessage, kPortDataMessage, true, false);
    pm.SetEventNotification(nullptr, PMEV_ARRIVAL | PMEV_REMOVAL);
    pm.Close(false);
    pm.m_dcb.BaudRate = 115200;
    pm.m_dcb.ByteSize = 8;
    if (pm.Open(name)) return 4;
    Say("in use");
    if (!pm.AskForPort(name)) return 5;
    Say("asked");
    if (!PumpUntil([&] { return pm.HasBorrowedPort(); }, waitMs)) return 3;
    Say("granted");
    if (!pm.Open(name)) return 6;
    pm.WriteString("borrowed\n");
    if (!PumpUntil([&] { return window.received.find("go") != std::string::npos; }, 10000)) return 7;
    pm.Close(false);
    Say("returned");
    return 0;
}

int ForgeReply() {
    Window window;
    plat::CProcessMessenger messenger(window.GetSafeHwnd(), kLendingIdentifier,
                                      {std::string("Reply_") + kLendingIdentifier});
    return messenger.Broadcast(std::string("Reply_") + kLendingIdentifier, 0x5EED) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Test equipment, like the test that starts it: the machine's own ports stay out of its reach.
    plat::SetSystemDevicesHidden(true);
    QApplication app(argc, argv);
    plat::InitUiThread();
    const std::string mode = argc > 1 ? argv[1] : "";
    int rc = 2;
    if (mode == "borrow" && argc > 3) rc = Borrow(argv[2], std::atoi(argv[3]));
    if (mode == "forge-reply") rc = ForgeReply();
    plat::ShutdownUi();
    return rc;
}
