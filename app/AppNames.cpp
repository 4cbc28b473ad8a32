/*
 * Builds the restart lock's path below the user's runtime folder, or returns it empty without one.
 */
#include "app/AppNames.h"

#include "platform/Folders.h"

namespace trqapp {

std::filesystem::path RestartLockPath() {
    const std::filesystem::path runtime = plat::RuntimeDir();
    return runtime.empty() ? runtime : runtime / plat::kCompanyFolder / "trqk-restart.lock";
}

}  // namespace trqapp
