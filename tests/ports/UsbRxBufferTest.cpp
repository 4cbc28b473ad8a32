// The receive ring of the USB ports: whole blocks or none, wrapping, and waiting readers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "ports/UsbRxBuffer.h"

namespace {

// Reads at most n bytes and trims the string to the count Read returns, so an empty ring gives an
// empty string.
std::string ReadAll(CUsbRxBuffer& ring, DWORD n) {
    std::string out(n, '\0');
    out.resize(ring.Read(reinterpret_cast<BYTE*>(out.data()), n));
    return out;
}

void Put(CUsbRxBuffer& ring, const std::string& s) {
    ring.Write(reinterpret_cast<const BYTE*>(s.data()), static_cast<DWORD>(s.size()));
}

}  // namespace

// Trace of the 20-byte ring: 10 written and 4 read leave 6 queued. The next 10 bring it to 16 and
// reach the end of storage, and KLMN wraps to the start, making 20. Reading 10 leaves 10 free, one
// too few for 11.
TEST(UsbRxBuffer, BlocksGoInWholeOrNotAtAllAndWrapAround) {
    CUsbRxBuffer ring(20);
    Put(ring, "0123456789");
    EXPECT_EQ(ReadAll(ring, 4), "0123");
    Put(ring, "abcdefghij");  // ends exactly at the end of the storage
    Put(ring, "KLMN");        // so this one starts at its beginning
    EXPECT_EQ(ring.Queued(), 20u);
    Put(ring, "x");
    EXPECT_EQ(ring.Queued(), 20u) << "no room: dropped";
    EXPECT_EQ(ReadAll(ring, 10), "456789abcd");
    Put(ring, "0123456789A");  // 11 bytes with 10 free
    EXPECT_EQ(ring.Queued(), 10u) << "a block that does not fit is dropped whole";
    // Asking for 100 returns only the 10 bytes queued.
    EXPECT_EQ(ReadAll(ring, 100), "efghijKLMN");
    EXPECT_EQ(ReadAll(ring, 1), "");
    Put(ring, "after");
    ring.Purge();
    EXPECT_EQ(ring.Queued(), 0u);
}

TEST(UsbRxBuffer, ReadersWaitAsTheTimeoutsSay) {
    using Clock = std::chrono::steady_clock;
    // A fresh ring uses the no-wait timeouts, so WaitFor returns at once with nothing queued.
    CUsbRxBuffer ring;
    auto start = Clock::now();
    ring.WaitFor(5);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << "{MAXDWORD, 0, 0}: no wait";

    COMMTIMEOUTS t;
    t.ReadIntervalTimeout = 50;
    ring.SetTimeouts(t);
    start = Clock::now();
    ring.WaitFor(5);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45)) << "waits the interval";

    // With a 30 s total timeout, the wait must end when the second write brings the count to 5,
    // long before the deadline.
    t.ReadIntervalTimeout = 0;
    t.ReadTotalTimeoutConstant = 30000;
    ring.SetTimeouts(t);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Put(ring, "ab");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Put(ring, "cde");
    });
    start = Clock::now();
    ring.WaitFor(5);
    EXPECT_EQ(ring.Queued(), 5u) << "woken once the count has come";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    writer.join();

    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ring.Wake();
    });
    start = Clock::now();
    // The wake is cleared before waiting. The closer's Wake then ends a wait for 100 bytes that
    // the 30 s constant would otherwise hold, with nothing queued.
    ring.ResetWake();
    ring.WaitFor(100);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15)) << "closing wakes the reader";
    closer.join();
}
