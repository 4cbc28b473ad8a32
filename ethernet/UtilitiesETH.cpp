/*
 * Builds the texts of the Ethernet interface module's messages and finds the module address behind
 * a COM port. QueryModuleAddress tries its sources in turn: the address stored in the application
 * profile under the port's "COMn" value, then the output of the configured address command (parsed
 * by AddressFromPortInfo), then the port's declared Ethernet target. KnownModuleAddress follows
 * the same order without running anything. StoreModuleAddress writes the profile entry that the
 * first source reads. The message builders join the fixed texts of the header with string-table
 * texts picked by a language offset.
 */
#include "ethernet/UtilitiesETH.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include "ethernet/ModuleTimings.h"
#include "ethernet/ModuleUi.h"
#include "platform/CancelEvent.h"
#include "platform/CommandOutput.h"
#include "platform/DialogService.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/devices/SerialEnumeration.h"
#include "platform/net/Ipv4.h"

namespace {

// The output limit handed to RunForOutput when the address command runs.
constexpr std::size_t kMaxCommandOutput = 65536;
// The line prefix AddressFromPortInfo looks for; the message about an unusable command output
// names it too.
constexpr std::string_view kServiceEntry = "Service 1";

std::string TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// The key shared by every read and write of a port's stored address and by the port-target lookup:
// "3" gives "COM3".
std::string PortValueName(const std::string& portNumber) {
    return "COM" + portNumber;
}

}  // namespace

// Codes -1 and 99 have texts of their own; any other code is shown by its number, so 7 gives "(
// code 7 ) by evaluation of device settings.". The text follows "Error " in OperationFailureText.
std::string CUtilitiesETH::SettingsErrorText(int code) {
    if (code == -1)
        return ": SOCKET_ERROR.\nIf you need to work with this communications port, try first just with an "
               "OK "
               "button.\nif it does not help:\n- check Your network connection\n- check the network "
               "connection "
               "of XPico\n- make sure that this app is the only client that is connected to this "
               "port\n\nthen go "
               "on with OK, otherwise - with cancel.";
    if (code == 99) return " by reading of device settings ";
    return "( code " + std::to_string(code) + " ) by evaluation of device settings.";
}

// Only codes 3 and 4 insert the address. Code 9 has no heading because it is the OK/Cancel advice
// that WarningAboutXpicoConnection appends to its own text. Unlisted codes get the generic text.
std::string CUtilitiesETH::ReconnectErrorText(int code, const std::string& address) {
    switch (code) {
        case 0:
            return "Reconnect XPico:\nno error.";
        case 1:
            return "Reconnect XPico:\nCan't initiates use of the Winsock DLL.";
        case 2:
            return "Reconnect XPico:\nCan't allocate a socket.";
        case 3:
            return "Reconnect XPico:\nCan't establish a connection with this address: " + address +
                   "\nA possible reason: one another client is connected to it.";
        case 4:
            return "Reconnect XPico:\n\nIt isn't a address of some XPico:\n\n         " + address;
        case 9:
            return "\nIf You need to work with this communications port:\n\n- check Your network "
                   "connection\n- "
                   "check the network connection* of XPico\n- make sure that this app is the only client "
                   "that "
                   "is connected to this port\n\nthen go on with OK, otherwise - with cancel.";
        case -1:
            return "Reconnect XPico:\nError by reconnect XPico{-1}.";
        default:
            return "error by reconnect XPico.";
    }
}

// The feedback part carries this method's name followed by "/RCNT".
std::string CUtilitiesETH::WarningAboutXpicoConnection(const std::string& portNumber) {
    return "Warning.\n\nPort " + portNumber + ": " + kConnectionText + ReconnectErrorText(9, "") +
           kFeedbackText + "CUtilitiesETH::WarningAboutXpicoConnection" + "/RCNT." + kRebootText1 +
           kRebootText2;
}

// The string id is the German id plus the offset: 5829 with offset 1000 loads 6829. Only the first
// "%s" is replaced. A text without one comes back unchanged.
std::string CUtilitiesETH::TextWithAddress(int germanId, int languageOffset, const std::string& address) {
    std::string text = plat::LoadStringOrEmpty(static_cast<UINT>(germanId + languageOffset));
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, address);
    return text;
}

// The operation text goes after the feedback marker, so it names the failing step. lastResult
// picks the wording through SettingsErrorText.
std::string CUtilitiesETH::OperationFailureText(const std::string& portNumber, int lastResult,
                                                const std::string& operation) {
    return "Warning.\n\nPort " + portNumber + ": " + kConnectionText + "Error " +
           SettingsErrorText(lastResult) + kFeedbackText + operation;
}

std::string CUtilitiesETH::AddressFromPortInfo(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        // A line shorter than the prefix compares unequal and is skipped.
        if (line.compare(0, kServiceEntry.size(), kServiceEntry) != 0) continue;
        std::string rest = TrimBlanks(std::string_view(line).substr(kServiceEntry.size()));
        // The first such line decides, with or without its colon.
        if (rest.empty() || rest[0] != ':') return {};
        rest = TrimBlanks(std::string_view(rest).substr(1));
        // When every remaining character is a digit or dot, find gives npos and the whole rest is
        // kept.
        return rest.substr(0, rest.find_first_not_of(".1234567890"));
    }
    return {};
}

// Splits on whitespace: "getaddr -q" with port "3" gives {"getaddr", "-q", "3"}. An empty or blank
// setting gives an empty vector, which callers take as "no command configured".
std::vector<std::string> CUtilitiesETH::AddressCommand(const std::string& configured,
                                                       const std::string& portNumber) {
    std::vector<std::string> argv;
    std::istringstream words(configured);
    std::string word;
    while (words >> word) argv.push_back(word);
    // Without this check, the port number alone would become the program to start.
    if (!argv.empty()) argv.push_back(portNumber);
    return argv;
}

// A stored value counts only when it parses as IPv4. A configured command hides the declared
// address, because QueryModuleAddress would ask the command first and its answer could differ.
std::string CUtilitiesETH::KnownModuleAddress(const std::string& portNumber) {
    const std::string stored = plat::AppProfile().GetString(kSection, PortValueName(portNumber), "");
    if (plat::ParseIpv4(stored)) return stored;
    if (!AddressCommand(plat::AppProfile().GetString(kSection, kCommandValue, ""), portNumber).empty())
        return {};
    const auto target = plat::EthernetPortTarget(PortValueName(portNumber));
    return target ? plat::FormatIpv4(target->address) : std::string();
}

// Every failing source is reported through ui before the empty return. cancel is passed to
// RunForOutput and checked afterwards, so a cancelled run ends empty without a message. The
// declaration is reached only when no command is configured.
std::string CUtilitiesETH::QueryModuleAddress(const std::string& portNumber, IModuleUi& ui,
                                              const plat::CCancelEvent& cancel, int languageOffset) {
    // The address stored for the port.
    const std::string stored = plat::AppProfile().GetString(kSection, PortValueName(portNumber), "");
    // An empty stored value is not an error. A non-empty value that fails to parse is reported as
    // a diagnostic, and the search goes on to the command.
    if (!stored.empty()) {
        if (plat::ParseIpv4(stored)) return stored;
        ui.Diagnostic("the stored module address of COM" + portNumber + " is no IPv4 address: " + stored);
    }
    // The configured command's answer.
    const std::vector<std::string> argv =
        AddressCommand(plat::AppProfile().GetString(kSection, kCommandValue, ""), portNumber);
    if (!argv.empty()) {
        const plat::CommandOutput out =
            plat::RunForOutput(argv, EthernetModuleTimings().commandMs, kMaxCommandOutput, &cancel);
        if (cancel.IsSet()) return {};
        // The program could not be started; the box shows the errno the start gave.
        if (!out.started) {
            ui.MessageBox("Error(" + std::to_string(out.startErrno) + ") by execution of " + argv[0], MB_OK);
            return {};
        }
        const std::string address = AddressFromPortInfo(out.output);
        // Checked before the time-out, so an address found in the output of a command that ran out
        // of time is still used.
        if (!address.empty() && plat::ParseIpv4(address)) return address;
        // A command ended when its time ran out may not have come to its answer: its output is not
        // said to be wrong.
        if (out.timedOut) {
            ui.MessageBox(TextWithAddress(kTextCommandTimedOut, languageOffset, argv[0]), MB_OK);
            return {};
        }
        // The command ended with output that has no usable "Service 1" entry, or an entry that is
        // not an IPv4 address.
        ui.MessageBox("nl Die Ausgabe von " + argv[0] + " ist leer bzw. enhält keinen korrekten Eintrag \"" +
                          std::string(kServiceEntry) + "\".\nPrüfen Sie Bitte die Kabelverbindung zu XPico",
                      MB_OK);
        return {};
    }
    // The port's declaration.
    if (const auto target = plat::EthernetPortTarget(PortValueName(portNumber)))
        return plat::FormatIpv4(target->address);
    // No source is configured; the header specifies an empty result without a message here.
    return {};
}

// The comparison is on text: an address written differently from FormatIpv4's form is stored as an
// entry of its own even when it means the declared one.
void CUtilitiesETH::StoreModuleAddress(const std::string& portNumber, const std::string& address) {
    const auto target = plat::EthernetPortTarget(PortValueName(portNumber));
    // The declared address needs no entry of its own, which would outlive a change of the declaration.
    if (target && plat::FormatIpv4(target->address) == address)
        plat::AppProfile().DeleteValue(kSection, PortValueName(portNumber));
    else
        plat::AppProfile().WriteString(kSection, PortValueName(portNumber), address);
}
