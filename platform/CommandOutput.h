// Running a helper program for its output: the program is started directly with an argument vector
// (never through a shell, so nothing in an argument is interpreted), its standard output is read
// through a pipe, and the wait for it is bounded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plat {

class CCancelEvent;

struct CommandOutput {
    bool started = false;   // the program could be started
    bool finished = false;  // it ended on its own within the time
    bool timedOut = false;  // it was ended because its time ran out
    int exitCode = -1;      // its exit code when it ended normally
    std::string output;     // what it wrote to standard output (at most the limit)
    int startErrno = 0;     // why it could not be started
};

// Starts argv[0] (looked up in PATH when it has no slash) with argv as its arguments, standard input
// from /dev/null and standard error discarded, in a process group of its own, and collects its
// standard output until it ends. What it leaves running is ended with it; after timeoutMs, or when
// cancel is set, the program and its group are killed. Output beyond maxBytes is dropped.
CommandOutput RunForOutput(const std::vector<std::string>& argv, int timeoutMs, std::size_t maxBytes,
                           const CCancelEvent* cancel = nullptr);

}  // namespace plat
