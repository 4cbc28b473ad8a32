#include "app/AppNames.h"

#include "platform/Folders.h"

namespace trqapp {

std::filesystem::path RestartLockPath() {
    return plat::RuntimeDir() / plat::kCompanyFolder / "trqk-restart.lock";
}

}  // namespace trqapp
