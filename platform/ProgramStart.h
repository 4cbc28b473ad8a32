// Starting another program on its own: the file itself is run with no arguments, never through a
// shell, and the new process lives on without this one waiting for it.
#pragma once

#include <string>

namespace plat {

enum class ProgramStartResult {
    Started,
    Missing,        // no file of that name (or the path is empty)
    NotExecutable,  // not a regular file, or no permission to run it
    Failed,         // the system could not start it
};

// Starts `path` detached when it names a regular file this user may execute.
ProgramStartResult StartDetachedProgram(const std::string& path);

}  // namespace plat
