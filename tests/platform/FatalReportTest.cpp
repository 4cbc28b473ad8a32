#include <gtest/gtest.h>
#include <signal.h>

#include <QtGlobal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/FatalReport.h"
#include "platform/Sync.h"
#include "tests/support/TestSupport.h"

namespace {

struct FatalCause {
    const char* name;
    void (*cause)();
    const char* said;  // a regular expression for what standard error must hold
};

// Each path that ends the program by an abort says on standard error what it was, then ends by the
// signal as it would have without the report.
const FatalCause kCauses[] = {
    {"an exception out of a thread",
     [] {
         std::thread([] {
             plat::SetCurrentThreadName("thrower");
             throw std::runtime_error("the port vanished");
         }).join();
     },
     "trqk: fatal: an exception that nothing caught: std::runtime_error: the port vanished \\(thread "
     "\"thrower\"\\).*trqk: fatal: ended by SIGABRT"},
    {"a thread object ended while its thread runs",
     [] {
         std::thread running([] {
             for (;;) pause();
         });
     },
     "trqk: fatal: std::terminate without an exception.*ended by SIGABRT"},
    {"a fatal message of the toolkit", [] { qFatal("could not connect to display :99"); },
     "trqk: fatal: Qt: could not connect to display :99.*ended by SIGABRT"},
    {"an abort of the C library's own",
     [] {
         plat::SetCurrentThreadName("heap-check");
         std::abort();
     },
     "trqk: fatal: ended by SIGABRT \\(abort\\) \\(thread \"heap-check\"\\); the stack of that thread:\n"},
};

TEST(FatalReport, SaysWhatAbortedTheProgramAndEndsByTheSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const FatalCause& c : kCauses) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                plat::InstallFatalReport("trqk");
                c.cause();
            },
            testing::KilledBySignal(SIGABRT), c.said);
    }
}

// Deeper and deeper until the stack runs out (a bound that no stack reaches keeps the compiler from
// calling it endless).
int Recurse(long depth) {
    volatile char frame[1024] = {};
    frame[0] = static_cast<char>(depth);
    if (depth > (1L << 40)) return frame[0];
    return Recurse(depth + 1) + frame[0];
}

// A stack overflow leaves no stack for the report: it is taken on a stack of its own, and said like
// any other crash.
TEST(FatalReport, AStackOverflowIsSaidToo) {
    if (testsupport::kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reports it itself";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::InstallFatalReport("trqk");
            std::exit(Recurse(0));
        },
        testing::KilledBySignal(SIGSEGV),
        "trqk: fatal: ended by SIGSEGV \\(invalid memory access\\).*; the stack of that thread:\n");
}

}  // namespace
