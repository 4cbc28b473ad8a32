/*
 * Tests the plain port object and the receive thread manager CThreadMan. The plain port refuses to
 * open, read or write, yet reports success for line-control calls. Starting reception on it runs
 * no loop. A thread manager without a port refuses requests and shuts down quickly. CHeldPort's
 * loop never ends on its own, so the tests can check that a stop issued off the UI thread returns
 * anyway, and that an exception thrown in a loop is shown to the user.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/DialogService.h"
#include "platform/Sync.h"
#include "ports/Port.h"
#include "ports/ThreadMan.h"
#include "tests/support/TestSupport.h"

namespace {

// A port with a device whose receive loop runs until it is let go, whatever it is asked; or throws.
class CHeldPort : public CPort {
public:
    using CPort::CPort;
    // Throws if ThrowInLoop was called beforehand; otherwise blocks until Release sets the event.
    DWORD ReceiveLoop() override {
        if (m_bThrow) throw std::runtime_error("The receive loop failed.");
        m_release.Wait(INFINITE);
        return 0;
    }
    void Release() { m_release.SetEvent(); }
    void ThrowInLoop() { m_bThrow = true; }
    // Both callback pointers are atomics, so the test thread can check that a stop cleared them
    // while the loop still runs.
    bool HasCallbacks() const { return m_pDataCallback.load() || m_pEventCallback.load(); }

protected:
    bool HasDevice() const override { return true; }

private:
    CEvent m_release{true, false};
    std::atomic<bool> m_bThrow{false};
};

// Accepts and drops every block, giving StartReceive a non-null data callback that the stop must
// clear.
class CNoData : public CPortDataFunctor {
public:
    bool operator()(const BYTE*, unsigned int) override { return true; }
};

}  // namespace

TEST(PlainPort, OpensNothingAndReadsNothing) {
    auto port = CreatePlainPort(nullptr, false);
    DCB dcb;
    EXPECT_FALSE(port->Open("COM1", &dcb, nullptr, 256, nullptr, 0));
    EXPECT_FALSE(port->Close(false));
    BYTE buffer[4];
    EXPECT_EQ(port->Read(buffer, 4), 0u);
    EXPECT_EQ(port->ReadAvailable(buffer, 4), 0u);
    EXPECT_EQ(port->ReadChar(), -1);
    DWORD value = 0;
    EXPECT_EQ(port->ReadByte(&value), 0);
    EXPECT_FALSE(port->Write(buffer, 4));
    EXPECT_FALSE(port->WriteByte(1));
    EXPECT_EQ(port->GetLastErrorId(), 13133u);
    // The line-control and purge calls report success even though nothing was opened.
    EXPECT_TRUE(port->SetRts() && port->ClrRts() && port->SetDtr() && port->ClrDtr());
    EXPECT_TRUE(port->SetBreak() && port->ClearBreak() && port->PurgeRx());
    EXPECT_FALSE(port->IsComPort());
    EXPECT_EQ(port->IsCtsOn(), 0);
    EXPECT_EQ(port->ReceiveLoop(), 1359u);
}

TEST(PlainPort, ReceptionOfAClosedPortIsOnlyRemembered) {
    CThreadMan threadMan;
    auto port = CreatePlainPort(nullptr, false);
    port->SetThreadMan(&threadMan);
    threadMan.SetPort(port.get());
    // StartReceive returns true, but no receive loop starts.
    EXPECT_TRUE(port->StartReceive(nullptr, 512, nullptr, 0x30000000));
    EXPECT_FALSE(port->IsReceiving());
    EXPECT_TRUE(port->StopReceive()) << "no loop: nothing to stop";
    threadMan.SetPort(nullptr);
}

TEST(ReceiveThread, WithoutAPortARequestIsRefusedAndAnIdleThreadEndsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    {
        CThreadMan threadMan;
        EXPECT_FALSE(threadMan.TriggerReceive());
    }
    // Destroying an idle thread manager must take well under two seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(PlainPort, AStopOffTheUiThreadGivesUpOnALoopThatDoesNotEndAndLeavesTheCallbacksCleared) {
    CThreadMan threadMan;
    CHeldPort port(nullptr, false);
    port.SetThreadMan(&threadMan);
    // The port and the manager refer to each other. SetPort(nullptr) at the end unhooks the port
    // before the port object, declared later, is destroyed.
    threadMan.SetPort(&port);
    CNoData data;
    ASSERT_TRUE(port.StartReceive(&data, 256, nullptr, 0));
    ASSERT_TRUE(port.IsReceiving());
    // Hang guard: should the stop wait for the loop, the loop is let go long after the stop's limit.
    CEvent stopReturned(true, false);
    std::thread guard([&] {
        stopReturned.Wait(60000);
        port.Release();
    });
    // Off the UI thread (the device-change thread, say) nothing serves the loop's sends.
    bool stopped = false;
    bool loopStillRuns = false;
    // The join returns only if StopReceive does not wait for the loop, because the guard frees the
    // loop only after stopReturned is set or after a minute.
    std::thread([&] {
        stopped = port.StopReceive();
        loopStillRuns = port.IsReceiving();
    }).join();
    EXPECT_TRUE(stopped);
    stopReturned.SetEvent();
    guard.join();
    EXPECT_TRUE(loopStillRuns) << "the stop returned only once the loop had ended";
    EXPECT_FALSE(port.HasCallbacks());
    // Once the guard releases it, the loop ends and IsReceiving turns false.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !port.IsReceiving(); }, 60000));
    threadMan.SetPort(nullptr);
}

TEST(ReceiveThread, AnExceptionOutOfALoopIsShownWithItsOwnText) {
    CThreadMan threadMan;
    CHeldPort port(nullptr, false);
    port.ThrowInLoop();
    port.SetThreadMan(&threadMan);
    threadMan.SetPort(&port);
    // The throw happens on the receive thread. The manager shows the exception's text in an MB_OK
    // box, which the scripted dialog service records.
    port.StartReceive(nullptr, 256, nullptr, 0);
    const auto& shown = testsupport::ScriptedDialogs().ShownBoxes();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !shown.empty(); }, 60000));
    EXPECT_EQ(shown.front().text, "The receive loop failed.");
    EXPECT_EQ(shown.front().type, static_cast<UINT>(MB_OK));
    threadMan.SetPort(nullptr);
}
