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

// Reaps the child, killing it first unless it has ended; the exit code or -1.
int EndChild(pid_t pid, bool kill, bool* finished) {
    if (kill) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    *finished = !kill && WIFEXITED(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits ms milliseconds; false when cancel is set.
bool Pause(const CCancelEvent* cancel, int ms) {
    if (cancel) return cancel->Sleep(ms);
    ::usleep(static_cast<useconds_t>(ms) * 1000);
    return true;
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
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.Reset();
    if (error != 0) {
        result.startErrno = error;
        return result;
    }
    result.started = true;

    const long long deadline = MonotonicMs() + timeoutMs;
    bool kill = false;
    for (;;) {
        const long long left = deadline - MonotonicMs();
        if (left <= 0 || (cancel && cancel->IsSet())) {
            kill = true;
            break;
        }
        pollfd p[2] = {{readEnd.Get(), POLLIN, 0}, {cancel ? cancel->Fd() : -1, POLLIN, 0}};
        const int n = ::poll(p, 2, static_cast<int>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            kill = true;
            break;
        }
        if (n == 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the program closed its output: it has ended or is about to
        const std::size_t room = maxBytes > result.output.size() ? maxBytes - result.output.size() : 0;
        result.output.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(got)));
    }
    if (!kill) {
        // Output closed; the program may still be running. It gets what is left of the time.
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                result.finished = WIFEXITED(status);
                result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return result;
            }
            if (done < 0 && errno != EINTR) return result;
            if (MonotonicMs() >= deadline || !Pause(cancel, 10)) break;
        }
        kill = true;
    }
    result.exitCode = EndChild(pid, kill, &result.finished);
    return result;
}

}  // namespace plat
