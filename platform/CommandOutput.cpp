#include "platform/CommandOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/CancelEvent.h"
#include "platform/UniqueFd.h"

extern char** environ;

namespace plat {

namespace {

// The program has ended (it stays a zombie, so its number and its group's cannot be taken by
// another process before it is reaped).
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        if (errno != EINTR) return true;
    return info.si_pid == pid;
}

// Waits ms milliseconds; false when cancel is set.
bool Pause(const CCancelEvent* cancel, int ms) {
    if (cancel) return cancel->Sleep(ms);
    ::usleep(static_cast<useconds_t>(ms) * 1000);
    return true;
}

// Reaps the program; its exit code, or -1 when it did not end normally.
int Reap(pid_t pid, bool* exited) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *exited = WIFEXITED(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CommandOutput RunForOutput(const std::vector<std::string>& argv, int timeoutMs, std::size_t maxBytes,
                           const CCancelEvent* cancel) {
    CommandOutput result;
    if (argv.empty() || argv[0].empty()) {
        result.startErrno = ENOENT;
        return result;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.startErrno = errno;
        return result;
    }
    CUniqueFd readEnd(fds[0]);
    CUniqueFd writeEnd(fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A process group of its own: whatever it starts in turn is ended with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.Reset();
    if (error != 0) {
        result.startErrno = error;
        return result;
    }
    result.started = true;

    // Output is read until the program has ended and every copy of the pipe is closed. A program
    // that ends and leaves others running holding the pipe does not keep the wait going: once it has
    // ended, the rest of its group is ended too, which closes their copies.
    const long long deadline = MonotonicMs() + timeoutMs;
    constexpr int kLookMs = 20;  // how often the program is looked at while its output is open
    bool ended = false;
    bool timedOut = false;
    for (;;) {
        const long long left = deadline - MonotonicMs();
        if (left <= 0 || (cancel && cancel->IsSet())) {
            timedOut = true;
            result.timedOut = left <= 0;
            break;
        }
        if (!ended && HasEnded(pid)) {
            ended = true;
            ::kill(-pid, SIGKILL);
        }
        pollfd p[2] = {{readEnd.Get(), POLLIN, 0}, {cancel ? cancel->Fd() : -1, POLLIN, 0}};
        const int n = ::poll(p, 2, static_cast<int>(ended ? left : std::min<long long>(left, kLookMs)));
        if (n < 0 && errno != EINTR) {
            timedOut = true;
            break;
        }
        if (n <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // every copy of the pipe is closed
        const std::size_t room = maxBytes > result.output.size() ? maxBytes - result.output.size() : 0;
        result.output.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(got)));
    }
    // The output closed before the program ended: it gets what is left of the time.
    while (!timedOut && !ended) {
        ended = HasEnded(pid);
        if (!ended && (MonotonicMs() >= deadline || !Pause(cancel, 10))) {
            timedOut = true;
            result.timedOut = MonotonicMs() >= deadline;
        }
    }
    // The whole group ends here: the program itself when its time ran out, and whatever it left.
    ::kill(-pid, SIGKILL);
    bool exited = false;
    result.exitCode = Reap(pid, &exited);
    result.finished = !timedOut && exited;
    return result;
}

}  // namespace plat
