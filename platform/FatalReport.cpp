#include "platform/FatalReport.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace plat {

namespace {

char g_prefix[64] = "fatal: ";
QtMessageHandler g_previousQtHandler = nullptr;

// What the signal handler calls must be safe in one: plain writes, nothing that allocates.
void Write(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The name the calling thread was given (the receive threads', the toolkit's own ones).
void WriteThreadName() {
    char name[17] = {};
    if (::prctl(PR_GET_NAME, name, 0, 0, 0) != 0) return;
    Write(" (thread \"");
    Write(name);
    Write("\")");
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGABRT:
            return "SIGABRT (abort)";
        case SIGSEGV:
            return "SIGSEGV (invalid memory access)";
        case SIGBUS:
            return "SIGBUS (bus error)";
        case SIGFPE:
            return "SIGFPE (arithmetic fault)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        default:
            return "a signal";
    }
}

constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void OnCrashSignal(int signal) {
    Write(g_prefix);
    Write("ended by ");
    Write(SignalName(signal));
    WriteThreadName();
    Write("; the stack of that thread:\n");
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
    // The default action is back (SA_RESETHAND): the signal, raised again, ends the process as it
    // would have, once this handler returns.
    ::raise(signal);
}

std::string Demangled(const char* name) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? plain.get() : name;
}

[[noreturn]] void OnTerminate() {
    std::string what;
    if (const std::exception_ptr current = std::current_exception()) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        what =
            "an exception that nothing caught: " + (type ? Demangled(type->name()) : std::string("unknown"));
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what += std::string(": ") + e.what();
        } catch (...) {
        }
    } else {
        what =
            "std::terminate without an exception (a thread still joinable when its object ended, or a "
            "function that may not throw threw)";
    }
    Write(g_prefix);
    Write(what.c_str());
    WriteThreadName();
    Write("\n");
    std::abort();
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (g_previousQtHandler) g_previousQtHandler(type, context, message);
        return;
    }
    // The toolkit aborts once this returns.
    std::string line = std::string(g_prefix) + "Qt: " + message.trimmed().toLocal8Bit().toStdString();
    if (context.file) line += std::string(" (") + context.file + ":" + std::to_string(context.line) + ")";
    Write(line.c_str());
    WriteThreadName();
    Write("\n");
}

}  // namespace

void InstallFatalReport(const char* programName) {
    std::snprintf(g_prefix, sizeof g_prefix, "%s: fatal: ", programName);
    // backtrace() loads the unwinder at its first call, which allocates: done here, never first in
    // a signal handler.
    void* frame = nullptr;
    ::backtrace(&frame, 1);
    std::set_terminate(OnTerminate);
    g_previousQtHandler = qInstallMessageHandler(OnQtMessage);
    // A stack overflow leaves no stack to run the report on: the signal is taken on a stack of its
    // own (this thread's, the UI thread's, whose recursion is the likely one).
    static std::vector<char> signalStack(std::max<std::size_t>(SIGSTKSZ, 64 * 1024));
    stack_t alternate{};
    alternate.ss_sp = signalStack.data();
    alternate.ss_size = signalStack.size();
    const bool onOwnStack = ::sigaltstack(&alternate, nullptr) == 0;
    for (const int signal : kCrashSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) ||
            previous.sa_handler != SIG_DFL)
            continue;
        struct sigaction report {};
        report.sa_handler = OnCrashSignal;
        sigemptyset(&report.sa_mask);
        report.sa_flags = SA_RESETHAND | (onOwnStack ? SA_ONSTACK : 0);
        ::sigaction(signal, &report, nullptr);
    }
}

}  // namespace plat
