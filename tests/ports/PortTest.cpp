#include <gtest/gtest.h>

#include <chrono>

#include "ports/Port.h"
#include "ports/ThreadMan.h"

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
    EXPECT_TRUE(port->StartReceive(nullptr, 512, nullptr, 0x30000000));
    EXPECT_FALSE(port->IsReceiving());
    EXPECT_TRUE(port->StopReceive(true)) << "no loop: nothing to stop";
    threadMan.SetPort(nullptr);
}

TEST(ReceiveThread, WithoutAPortARequestIsRefusedAndAnIdleThreadEndsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    {
        CThreadMan threadMan;
        EXPECT_FALSE(threadMan.TriggerReceive());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
