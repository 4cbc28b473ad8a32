/*
 * Answers questions about the host machine through Qt, POSIX calls and the standard library. Each
 * function stands alone except the monitor list: Monitors returns a test-scripted list when one is
 * set, else Qt's screens, and PrimaryWorkArea builds on it.
 */
#include "platform/SystemQueries.h"

#include <glob.h>
#include <pwd.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace plat {

namespace {

// Guards g_scriptedMonitors, which SetMonitorsForTest writes and Monitors reads.
std::mutex g_monitorMutex;
std::optional<std::vector<MonitorInfo>> g_scriptedMonitors;

// Right and bottom are left + width and top + height, one past the last pixel: a 1920-wide screen
// at x 0 gives 0 and 1920.
CRect ToRect(const QRect& r) {
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

}  // namespace

std::vector<MonitorInfo> Monitors() {
    {
        std::lock_guard lock(g_monitorMutex);
        // The lock ends before Qt is asked, and the scripted list is returned as a copy.
        if (g_scriptedMonitors) return *g_scriptedMonitors;
    }
    std::vector<MonitorInfo> result;
    // Qt's screen list needs a QGuiApplication; without one the result is empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return result;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        result.push_back(
            {ToRect(screen->geometry()), ToRect(screen->availableGeometry()), screen == primary});
    }
    return result;
}

void SetMonitorsForTest(std::optional<std::vector<MonitorInfo>> monitors) {
    std::lock_guard lock(g_monitorMutex);
    g_scriptedMonitors = std::move(monitors);
}

CRect PrimaryWorkArea() {
    const std::vector<MonitorInfo> monitors = Monitors();
    for (const MonitorInfo& m : monitors) {
        if (m.primary) return m.workArea;
    }
    // No monitor marked primary falls back to the first one; no monitors gives a default CRect.
    return monitors.empty() ? CRect() : monitors.front().workArea;
}

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::string LoginName() {
    // An empty $USER counts as unset and falls through to the account database.
    if (const char* user = std::getenv("USER"); user && *user) return user;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
    return {};
}

std::string HostName() {
    return QSysInfo::machineHostName().toStdString();
}

OperatingSystemInfo OperatingSystem() {
    OperatingSystemInfo info;
    info.prettyName = QSysInfo::prettyProductName().toStdString();
    info.kernel = QSysInfo::kernelVersion().toStdString();
    const QString arch = QSysInfo::currentCpuArchitecture();
    // Names with "64" (x86_64, arm64) give 64; the listed 32-bit names give 32; any other leaves
    // 0.
    if (arch.contains(QLatin1String("64"))) {
        info.bits = 64;
    } else if (arch == QLatin1String("i386") || arch == QLatin1String("arm") ||
               arch == QLatin1String("mips")) {
        info.bits = 32;
    }
    // hardware_concurrency may give 0 when the count is unknown.
    info.processors = static_cast<int>(std::thread::hardware_concurrency());
    return info;
}

UserLocale UserLocaleInfo() {
    const QLocale locale = QLocale::system();
    UserLocale result;
    const QString name = locale.name();  // "de_AT", or "C"
    const qsizetype sep = name.indexOf(QLatin1Char('_'));
    // "de_AT" splits at index 2 into "de" and "AT"; "C" has no underscore, so language is "C" and
    // territory stays empty.
    result.language = (sep < 0 ? name : name.left(sep)).toStdString();
    if (sep >= 0) result.territory = name.mid(sep + 1).toUpper().toStdString();
    result.decimalPoint = locale.decimalPoint().toStdString();
    return result;
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed or empty read of the /proc link gives an empty path.
    if (error || exe.empty()) return {};
    return exe.parent_path();
}

std::filesystem::path TempFolder() {
    // Only an absolute $TMPDIR naming an existing folder is taken.
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/') {
        std::error_code error;
        if (std::filesystem::is_directory(tmp, error)) return tmp;
    }
    // The system's own (TMPDIR, which Qt and the standard library would also read, is unusable here).
    return "/tmp";
}

bool PathPatternMatches(const std::string& pattern) {
    if (pattern.empty()) return false;
    glob_t found{};
    // Unsorted, since only whether anything matched counts; globfree runs on every outcome.
    const int rc = glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found);
    const bool any = rc == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

}  // namespace plat
