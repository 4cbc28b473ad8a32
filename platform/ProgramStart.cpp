#include "platform/ProgramStart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace plat {

ProgramStartResult StartDetachedProgram(const std::string& path) {
    if (path.empty()) {
        return ProgramStartResult::Missing;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return ProgramStartResult::Missing;
    }
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        return ProgramStartResult::NotExecutable;
    }
    // The program gets exactly this path as argv[0] and no arguments; nothing in the name is
    // interpreted.
    qint64 pid = 0;
    if (!QProcess::startDetached(QString::fromStdString(path), QStringList{}, QString{}, &pid)) {
        return ProgramStartResult::Failed;
    }
    return ProgramStartResult::Started;
}

}  // namespace plat
