#pragma once
// The texts of the Ethernet interface module's messages, and where the module behind a port is: the
// module's address for an Ethernet interface port of the program.
//
// The address of a port's module comes, in this order, from the address stored for the port (the
// configuration dialog stores the one it wrote a set-up to, settings "EthernetModules", value
// "COMn"), from the output of a command the user configured (settings "EthernetModules", value
// "AddressCommand": a program and its arguments separated by blanks, started directly with the
// port's number as the last argument, never through a shell; its output names the address in a line
// "Service 1 : A.B.C.D"), and from the port's own declaration ("tcp:A.B.C.D:PORT" in the device
// map). Every address is read strictly.

#include <string>
#include <string_view>
#include <vector>

class IModuleUi;
namespace plat {
class CCancelEvent;
}

class CUtilitiesETH {
public:
    static constexpr const char* kSection = "EthernetModules";
    static constexpr const char* kCommandValue = "AddressCommand";
    // What answers at an address, as the texts (German numbers, "%s" the address) name it: nothing,
    // a module that takes the connection and sends nothing, something that is no module.
    static constexpr int kTextNoAnswer = 5813;
    static constexpr int kTextSilent = 5814;
    static constexpr int kTextNotModule = 5815;
    // What a module did in its set-up menu instead of what it was asked ("%s" the address): it
    // confirmed its store and took every connection after it, fell silent, answered with text that
    // is not its menu's, or answered the store with something else than its confirmation.
    static constexpr int kTextNotRestarted = 5825;
    static constexpr int kTextStoppedAnswering = 5826;
    static constexpr int kTextNotItsMenu = 5827;
    static constexpr int kTextStoreNotConfirmed = 5828;
    // The module ended the connection in the middle of a section of its menu ("%s" the address).
    static constexpr int kTextConnectionCut = 5830;
    // The address command did not end within its time ("%s" the command).
    static constexpr int kTextCommandTimedOut = 5829;

    // The set-up error text of a last-result code.
    static std::string SettingsErrorText(int code);
    // The reconnect text of a connect result code.
    static std::string ReconnectErrorText(int code, const std::string& address);
    // The warning about a module that cannot be reached, for a box with OK and Cancel.
    static std::string WarningAboutXpicoConnection(const std::string& portNumber);
    // A text of the string table in the language of the offset, its "%s" replaced by the address.
    static std::string TextWithAddress(int germanId, int languageOffset, const std::string& address);
    // The failure message of a set-up operation: its name and suffix name the step.
    static std::string OperationFailureText(const std::string& portNumber, int lastResult,
                                            const std::string& operation);

    // The address in a port-information text: the first line that begins with "Service 1", its rest
    // after a ":" (blanks around it allowed), up to the first character that is neither a digit
    // nor a dot. Empty when there is no such line or no address follows.
    static std::string AddressFromPortInfo(std::string_view text);
    // The command's argument vector for a port: the configured words and the port number.
    static std::vector<std::string> AddressCommand(const std::string& configured,
                                                   const std::string& portNumber);

    // The module address for the port with this COM number text, from the sources above. An empty
    // result after a failing source has been reported to the user through ui (in the language of
    // the offset); none configured gives an empty result without a message.
    static std::string QueryModuleAddress(const std::string& portNumber, IModuleUi& ui,
                                          const plat::CCancelEvent& cancel, int languageOffset);
    // The address known without asking a program: the stored one, else the port's declared one
    // unless a command is configured (which would answer before it). Empty when none.
    static std::string KnownModuleAddress(const std::string& portNumber);
    // Stores the address as the port's module address (removed when it is the declared one).
    static void StoreModuleAddress(const std::string& portNumber, const std::string& address);
};

// Texts shared by the module's messages (fixed, not translated).
inline constexpr const char* kConnectionText =
    "a network connection to the XPico could not be established.\n";
inline constexpr const char* kFeedbackText = "\n\nInfo for feedback: ";
inline constexpr const char* kRebootText1 = "\n\n* The device shell need some seconds for reboot.";
inline constexpr const char* kRebootText2 =
    "\n   Reboot is, in particular, the last step by changing of baud rate.";
inline constexpr const char* kNoAddressText = "nl Fehler beim Versuch die IP Adresse vom XPico zu ermitteln";
