/*
 * Samples the UI thread's stack while it is late. Start installs a SIGPROF handler and starts a
 * watcher thread. Every millisecond the watcher compares the time since the last Seen call with
 * the lateness limit and signals the UI thread once that limit is passed. The handler claims the
 * next slot of a fixed, process-wide sample array through an atomic counter, records the time and
 * return addresses, then publishes the slot. Describe, used after Stop, gathers the published
 * samples inside a time window, names their addresses once per file, and counts identical stacks,
 * most frequent first.
 */
#include "bench/UiStackSampler.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace benchsupport {

namespace {

// Frames kept per sample, handler frames included, so at most kMaxFrames - kHandlerFrames of the
// thread's own frames can be described.
constexpr int kMaxFrames = 48;
// Samples beyond this are dropped. At one sample a millisecond, a run records at most about 8
// seconds of lateness in total.
constexpr int kMaxSamples = 8192;
// The signal handler's own frame and the kernel's return trampoline come before the thread's.
constexpr int kHandlerFrames = 2;
// One millisecond between the watcher's checks, and so between signals while the thread stays
// late.
constexpr timespec kSamplePeriod{0, 1'000'000};

// Written by the handler on the UI thread and read by Describe. done is stored last with release
// ordering, so a reader that sees it true also sees at, depth and frames.
struct Sample {
    double at = 0;
    int depth = 0;
    void* frames[kMaxFrames] = {};
    std::atomic<bool> done{false};
};

// The samples live for the whole process: a signal sent just before the sampler stopped may still
// come in after it.
Sample g_samples[kMaxSamples];
// Index of the next free slot. It keeps rising past kMaxSamples once the array is full, so readers
// clamp it.
std::atomic<int> g_taken{0};
// Gates the handler, so a signal handled after Stop records nothing.
std::atomic<bool> g_sampling{false};

// The monotonic clock shared by m_seen, the watcher's test and the bounds passed to Describe.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs in signal context on the UI thread. errno is restored on exit so the interrupted code never
// sees a value changed by clock_gettime or backtrace. fetch_add gives each call its own slot.
void TakeStack(int) {
    const int saved = errno;
    if (g_sampling.load(std::memory_order_acquire)) {
        const int i = g_taken.fetch_add(1, std::memory_order_relaxed);
        if (i < kMaxSamples) {
            Sample& s = g_samples[i];
            s.at = Now();
            s.depth = backtrace(s.frames, kMaxFrames);
            s.done.store(true, std::memory_order_release);
        }
    }
    errno = saved;
}

// __cxa_demangle returns a malloc'd buffer, which the unique_ptr frees. On any nonzero status the
// name is returned as it came.
std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                      &std::free);
    return status == 0 && plain ? plain.get() : name;
}

// The text after the last slash, or the whole path when it has none.
std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Function names of offsets into one file, from its symbol table; empty where it has none.
std::vector<std::string> NamesInFile(const std::string& file, const std::vector<std::uintptr_t>& offsets) {
    // One addr2line process serves all offsets of a file. With -f it prints a function line and
    // then a location line for each address, and -C demangles.
    std::string command = "addr2line -C -f -e '" + file + "'";
    for (std::uintptr_t offset : offsets) {
        char hex[32];
        std::snprintf(hex, sizeof hex, " %#lx", static_cast<unsigned long>(offset));
        command += hex;
    }
    std::vector<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return names;
    char line[4096];
    for (bool functionLine = true; std::fgets(line, sizeof line, pipe); functionLine = !functionLine) {
        if (!functionLine) continue;
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        names.push_back(name == "??" ? std::string() : name);
    }
    pclose(pipe);
    // Pads or trims so the names line up with offsets when addr2line printed fewer or more pairs.
    names.resize(offsets.size());
    return names;
}

// A name for each return address: the file's symbol table through addr2line, else the nearest
// exported symbol, else the file and offset. A return address is looked up one byte back, inside
// the call.
std::map<void*, std::string> NamesOf(const std::set<void*>& addresses) {
    // An address awaiting a name: its offset into the loaded file, plus the nearest exported
    // symbol as a fallback.
    struct Place {
        void* address;
        std::uintptr_t offset;
        std::string exported;
    };
    std::map<std::string, std::vector<Place>> byFile;
    std::map<void*, std::string> names;
    for (void* address : addresses) {
        Dl_info info{};
        // Addresses that dladdr cannot place in a loaded file keep their raw pointer text.
        if (!dladdr(address, &info) || !info.dli_fname) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "%p", address);
            names[address] = hex;
            continue;
        }
        // The offset from the file's load base, less 1 so it falls inside the call. For example, a
        // return address at base+0x1005 looks up 0x1004.
        const auto offset =
            reinterpret_cast<std::uintptr_t>(address) - 1 - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        byFile[info.dli_fname].push_back(
            {address, offset, info.dli_sname ? Demangled(info.dli_sname) + " (exported)" : std::string()});
    }
    // Grouping by file means one addr2line run per file rather than one per address.
    for (const auto& [file, places] : byFile) {
        std::vector<std::uintptr_t> offsets;
        for (const Place& p : places) offsets.push_back(p.offset);
        const std::vector<std::string> found = NamesInFile(file, offsets);
        for (std::size_t i = 0; i < places.size(); ++i) {
            std::string name = !found[i].empty() ? found[i] : places[i].exported;
            if (name.empty()) {
                char hex[32];
                std::snprintf(hex, sizeof hex, "+%#lx", static_cast<unsigned long>(places[i].offset));
                name = hex;
            }
            names[places[i].address] = name + " [" + BaseName(file) + "]";
        }
    }
    return names;
}

}  // namespace

UiStackSampler::UiStackSampler(double lateSeconds, const char* threadName)
    : m_late(lateSeconds), m_threadName(threadName) {}

// Stop joins the watcher, whose lambda holds this, before the object goes away.
UiStackSampler::~UiStackSampler() {
    Stop();
}

void UiStackSampler::Start() {
    // The thread that calls Start is the one the watcher signals.
    m_ui = pthread_self();
    // The first stack taken loads the unwinder, which a signal handler must not be the one to do.
    void* warm[4];
    backtrace(warm, 4);
    struct sigaction action {};
    action.sa_handler = TakeStack;
    // SA_RESTART resumes a system call the UI thread was blocked in, instead of failing it with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    // Slots are cleared before g_sampling turns on, so a new run never reports an earlier run's
    // stacks.
    g_taken = 0;
    for (Sample& s : g_samples) s.done = false;
    g_sampling = true;
    // Starting m_seen at now makes the watcher wait a full lateness period before the first
    // signal.
    m_seen = Now();
    m_stop = false;
    m_thread = std::thread([this] { Watch(); });
}

void UiStackSampler::Stop() {
    // The watcher is joined before sampling is switched off, so no new signal is sent after
    // g_sampling turns false.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    g_sampling = false;
}

void UiStackSampler::Seen() {
    // Relaxed ordering suffices: only this one time value is shared.
    m_seen.store(Now(), std::memory_order_relaxed);
}

void UiStackSampler::Watch() {
    pthread_setname_np(pthread_self(), m_threadName.c_str());
    while (!m_stop) {
        clock_nanosleep(CLOCK_MONOTONIC, 0, &kSamplePeriod, nullptr);
        // One signal per check past the limit. For example, a 50 ms gap with a 10 ms limit yields
        // about 40 samples.
        if (Now() - m_seen.load(std::memory_order_relaxed) > m_late) pthread_kill(m_ui, SIGPROF);
    }
}

std::string UiStackSampler::Describe(double from, double to, int frames) const {
    std::vector<const Sample*> inGap;
    // Clamped because g_taken goes past the array's end once it is full.
    const int taken = std::min(g_taken.load(), kMaxSamples);
    for (int i = 0; i < taken; ++i) {
        const Sample& s = g_samples[i];
        // A slot whose done flag is still false was claimed but not finished, and it is skipped.
        if (s.done.load(std::memory_order_acquire) && s.at >= from && s.at <= to) inGap.push_back(&s);
    }
    // Every distinct address is named once. The handler frames are skipped and at most `frames`
    // are kept per stack; for example, depth 10 with frames 5 uses indices 2 to 6.
    std::set<void*> addresses;
    for (const Sample* s : inGap)
        for (int f = kHandlerFrames; f < std::min(s->depth, kHandlerFrames + frames); ++f)
            addresses.insert(s->frames[f]);
    const std::map<void*, std::string> names = NamesOf(addresses);
    // Stacks with the same sequence of names are counted together, keyed by their whole text.
    std::map<std::string, int> stacks;
    for (const Sample* s : inGap) {
        std::string stack;
        for (int f = kHandlerFrames; f < std::min(s->depth, kHandlerFrames + frames); ++f)
            stack += "\n      " + names.at(s->frames[f]);
        ++stacks[stack];
    }
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& [stack, count] : stacks) byCount.emplace_back(count, stack);
    // Most frequent first. std::sort is not stable, so stacks with equal counts come in no set
    // order.
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text;
    for (const auto& [count, stack] : byCount)
        text += "    " + std::to_string(count) + " stacks:" + stack + "\n";
    return text;
}

}  // namespace benchsupport
