// Helpers for tests that run on the UI thread's event loop.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

// Runs the event loop until pred() holds; false when timeoutMs passed first (the test then fails
// on its own assertion instead of hanging). The default only tells a hang from a prompt end: it is
// ample for a busy machine running the sanitizers.
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 60000);

// Runs the event loop for ms milliseconds of real time.
void PumpFor(int ms);

// The fresh temporary folder that stands in for HOME in the current test.
std::filesystem::path TestHome();

// A folder in the build tree that every test of every run sees: for what costs time to make and is
// the same for all of them. Whatever a test puts there must appear whole at once (made beside it,
// then moved in), as other tests run at the same time.
std::filesystem::path SharedFolder();

// A test that starts the program itself starts it through this command (hide-machine-devices, whose
// arguments are the program's command line), which keeps the machine's own devices out of its
// reach as the test main keeps them out of the tests'. MachineDevicesCanBeHidden() tells whether it
// can do so here; a test that cannot have it does not start the program.
std::string HideMachineDevicesCommand();
bool MachineDevicesCanBeHidden();
// Why a test that starts the program is skipped where MachineDevicesCanBeHidden() is false.
inline constexpr const char* kMachineDevicesNotHidden =
    "the machine's own ports cannot be hidden from the program here, and its search would open them";
// The machine's devices on hardware in the system's lists (class folders such as "/sys/class/tty"),
// by name ("ttyS0"): consoles, virtual terminals and pseudo-terminals are left out. Told by their
// links in the lists alone: none is opened.
std::vector<std::string> MachineDeviceNames(std::initializer_list<const char*> classFolders);

// Built with the address sanitizer, under which everything takes several times as long.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace testsupport

namespace plat {
class CScriptedDialogs;
}
namespace testsupport {
// The message-box script of the current test: what was shown, and answers to give.
plat::CScriptedDialogs& ScriptedDialogs();
}  // namespace testsupport
