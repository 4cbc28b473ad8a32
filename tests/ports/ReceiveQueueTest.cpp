// The queue between a port's receive thread and the UI thread: bounded, with its loss counted and
// handed over in its place, the order kept within and across ports, batches in blocks of at most
// the block size, and the rest of a port's items held back while a handler of that port runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageLoop.h"
#include "platform/MsgWnd.h"
#include "ports/ReceiveQueue.h"
#include "tests/support/TestSupport.h"

using testsupport::PumpUntil;

namespace {

constexpr DWORD kLossBits = 0x02000000;

// Every item in arrival order: "<message>:<bytes>" for data, "<message>:<bits>/<value>" for events.
class Window : public CMsgWnd {
public:
    ~Window() override { ReleaseHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == 2000 || message == 2101 || message == 2102) {
            const std::string bytes(reinterpret_cast<const char*>(lParam), wParam);
            items.push_back(std::to_string(message) + ":" + bytes);
            if (onData) onData(message, bytes);
        } else if (message == 2200 || message == 2301 || message == 2302) {
            items.push_back(std::to_string(message) + ":" + std::to_string(wParam) + "/" +
                            std::to_string(lParam));
        } else {
            return CMsgWnd::WindowProc(message, wParam, lParam);
        }
        return 0;
    }
    std::vector<std::string> items;
    std::function<void(UINT, const std::string&)> onData;
};

void Push(CReceiveQueue& queue, const std::string& bytes) {
    queue.PushData(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

std::string Loss(UINT message, std::size_t bytes) {
    return std::to_string(message) + ":" + std::to_string(kLossBits) + "/" + std::to_string(bytes);
}

}  // namespace

TEST(ReceiveQueue, AFullQueueDropsCountsAndHandsOverItsLossInItsPlace) {
    Window window;
    CReceiveQueue queue(100);
    queue.SetTarget(window.GetSafeHwnd(), 2000, 2200, kLossBits);
    // Pushed from another thread while the UI thread is away: the receive thread never waits.
    std::thread receiver([&] {
        Push(queue, std::string(60, 'a'));
        Push(queue, std::string(50, 'b'));  // 110 > 100: lost
        Push(queue, std::string(45, 'c'));  // lost too, joins the same loss
        Push(queue, std::string(40, 'd'));  // fits
        queue.PushEvent(0x20000000, 0);
    });
    receiver.join();
    EXPECT_EQ(queue.LostBytes(), 95u);
    ASSERT_TRUE(PumpUntil([&] { return window.items.size() == 4; }));
    EXPECT_EQ(window.items, (std::vector<std::string>{"2000:" + std::string(60, 'a'), Loss(2200, 95),
                                                      "2000:" + std::string(40, 'd'), "2200:536870912/0"}));

    // Taken over, the room is free again.
    window.items.clear();
    Push(queue, std::string(100, 'e'));
    ASSERT_TRUE(PumpUntil([&] { return window.items.size() == 1; }));
    EXPECT_EQ(window.items[0].size(), 105u);
    EXPECT_EQ(queue.LostBytes(), 95u);
}

TEST(ReceiveQueue, BatchesComeInBlocksOfAtMostTheBlockSizeAndCloseHandsOverAtOnce) {
    Window window;
    CReceiveQueue queue;
    queue.SetTarget(window.GetSafeHwnd(), 2000, 2200, kLossBits);
    queue.SetBlockSize(16);
    std::string sent;
    for (int i = 0; i < 10; ++i) {
        const std::string piece(7, static_cast<char>('a' + i));
        Push(queue, piece);
        sent += piece;
    }
    // A close hands over before it returns.
    queue.Deliver();
    ASSERT_EQ(window.items.size(), 5u);
    std::string received;
    for (const std::string& item : window.items) {
        EXPECT_LE(item.size() - 5, 16u);
        received += item.substr(5);
    }
    EXPECT_EQ(received, sent);

    window.items.clear();
    Push(queue, "late");
    queue.Discard();
    Push(queue, "later");
    testsupport::PumpFor(20);
    EXPECT_TRUE(window.items.empty()) << "a discarded queue hands over nothing";
}

// What the receive thread has read and the UI thread not yet been handed is unread input: counted
// while queued and while the rest of a batch waits behind the block its handler has, then no more.
TEST(ReceiveQueue, BytesNotHandedOverYetAreCountedAsUndelivered) {
    Window window;
    CReceiveQueue queue;
    queue.SetTarget(window.GetSafeHwnd(), 2000, 2200, kLossBits);
    queue.SetBlockSize(3);
    std::thread receiver([&] {
        Push(queue, "abcd");
        queue.PushEvent(1, 2);
        Push(queue, "ef");
    });
    receiver.join();
    EXPECT_EQ(queue.UndeliveredBytes(), 6u);
    std::vector<std::size_t> behind;
    window.onData = [&](UINT, const std::string&) { behind.push_back(queue.UndeliveredBytes()); };
    ASSERT_TRUE(PumpUntil([&] { return window.items.size() == 4; }));
    EXPECT_EQ(behind, (std::vector<std::size_t>{3, 2, 0})) << "abc, then d, then ef handed over";
    EXPECT_EQ(queue.UndeliveredBytes(), 0u);
}

// Two ports of a multi-sensor interface: an item comes after every item of either port that was
// queued before it, and each port's own order holds.
TEST(ReceiveQueue, TheOrderHoldsAcrossPorts) {
    Window window;
    CReceiveQueue a, b;
    a.SetTarget(window.GetSafeHwnd(), 2101, 2301, kLossBits);
    b.SetTarget(window.GetSafeHwnd(), 2102, 2302, kLossBits);
    std::thread receivers([&] {
        Push(a, "a1");
        b.PushEvent(1, 2);
        Push(b, "b1");
        a.PushEvent(3, 4);
        Push(a, "a2");
        Push(b, "b2");
        Push(a, "a3");
    });
    receivers.join();
    ASSERT_TRUE(PumpUntil([&] { return window.items.size() == 5; }));
    EXPECT_EQ(window.items,
              (std::vector<std::string>{"2101:a1", "2302:1/2", "2102:b1b2", "2301:3/4", "2101:a2a3"}))
        << "joined bytes take the place of their first";
}

// A handler that runs an event loop of its own (a message box) lets the other ports go on, while
// the rest of its own port waits until it has returned.
TEST(ReceiveQueue, APortsItemsWaitWhileItsHandlerRunsAnEventLoop) {
    Window window;
    CReceiveQueue a, b;
    a.SetTarget(window.GetSafeHwnd(), 2101, 2301, kLossBits);
    b.SetTarget(window.GetSafeHwnd(), 2102, 2302, kLossBits);
    a.SetBlockSize(2);
    bool nested = false;
    window.onData = [&](UINT message, const std::string& bytes) {
        if (message != 2101 || bytes != "a1" || nested) return;
        nested = true;
        Push(b, "b1");
        ASSERT_TRUE(PumpUntil([&] { return window.items.back() == "2102:b1"; }));
        a.Deliver();  // a close from inside its own handler: the rest follows afterwards
        EXPECT_EQ(window.items, (std::vector<std::string>{"2101:a1", "2102:b1"}));
    };
    Push(a, "a1a2");
    ASSERT_TRUE(PumpUntil([&] { return window.items.size() == 3; }));
    EXPECT_EQ(window.items, (std::vector<std::string>{"2101:a1", "2102:b1", "2101:a2"}));
}

// However the receive threads' pushes and the UI thread's drains interleave, nothing stays in a
// queue: after the last push, everything reaches the window without any other event to carry it.
TEST(ReceiveQueue, NoWakeUpIsLostBetweenPushesAndDrains) {
    Window window;
    CReceiveQueue a, b;
    a.SetTarget(window.GetSafeHwnd(), 2101, 2301, kLossBits);
    b.SetTarget(window.GetSafeHwnd(), 2102, 2302, kLossBits);
    a.SetBlockSize(1 << 20);
    b.SetBlockSize(1 << 20);
    std::size_t received = 0;
    window.onData = [&](UINT, const std::string& bytes) { received += bytes.size(); };
    constexpr int kPushes = 20000;
    std::atomic<bool> done{false};
    std::thread receivers([&] {
        for (int i = 0; i < kPushes; ++i) {
            Push(i % 2 ? a : b, "xy");
            if (i % 64 == 0) std::this_thread::yield();
        }
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 20000));
    receivers.join();
    EXPECT_TRUE(PumpUntil([&] { return received == 2u * kPushes; }, 20000)) << received;
}

// A handler whose work dispatches a command (a control telling of its new text), which hands over
// what waits, is not handed the next batch in the middle of its work.
TEST(ReceiveQueue, AHandlersOwnMessagesDoNotHandItTheNextBatch) {
    Window window;
    CReceiveQueue a, b;
    a.SetTarget(window.GetSafeHwnd(), 2101, 2301, kLossBits);
    b.SetTarget(window.GetSafeHwnd(), 2102, 2302, kLossBits);
    int depth = 0, deepest = 0;
    window.onData = [&](UINT message, const std::string&) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (message == 2101) {
            Push(b, "b");
            plat::DrainHandOverIfSignalled();  // as a command's dispatch does
        }
        --depth;
    };
    Push(a, "a");
    ASSERT_TRUE(PumpUntil([&] { return window.items.size() == 2; }));
    EXPECT_EQ(window.items, (std::vector<std::string>{"2101:a", "2102:b"}));
    EXPECT_EQ(deepest, 1);
}
