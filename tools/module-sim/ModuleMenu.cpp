/*
 * Holds the fixed data of the simulated module's set-up menu: the banner for each banner variant,
 * the main menu, the summary shown before it, and the ordered prompts of sections 0, 1, 5 and 6.
 * Sections() builds the section list once and returns a reference to it, so the Section and Prompt
 * addresses that FindSection hands out stay valid for the life of the program. FactorySettings
 * walks those same prompts to give every setting a default, then overrides the ones whose factory
 * values differ, so each prompt's setting has an entry in the map it returns.
 */
#include "tools/module-sim/ModuleMenu.h"

namespace modulesim {

namespace {

// Shorthand that keeps the long prompt tables below readable; the arguments fill the Prompt's
// fields in order.
Prompt P(const char* setting, const char* text, Answer answer) {
    return Prompt{setting, text, answer};
}

// Gives the four line-answered prompts of one address, with settings setting.1 to setting.4. For
// "server.ip" and "IP Address" the texts are "IP Address : ({}) " and then "({}) " three times,
// with no line break in any of them, so the four parts print one after another on the same line.
std::vector<Prompt> AddressPrompts(const std::string& setting, const std::string& title) {
    // The first part carries the title; every part ends at its closing parenthesis.
    std::vector<Prompt> parts;
    for (int i = 1; i <= 4; ++i)
        parts.push_back(P((setting + "." + std::to_string(i)).c_str(),
                          ((i == 1 ? title + " : " : std::string()) + "({}) ").c_str(), Answer::Line));
    return parts;
}

// Sections go in in the order FindSection searches them. The main menu also offers 3 and 7, which
// get no section here, so those keys find nothing.
std::vector<Section> BuildSections() {
    std::vector<Section> sections;
    Section server{'0', {}};
    // The address comes first, so prompt index 1 of this section is the second address part, which
    // is where the stall fault stops the section.
    server.prompts = AddressPrompts("server.ip", "IP Address");
    for (const Prompt& p : std::vector<Prompt>{
             P("server.gateway", "Set Gateway IP Address ({}) ? ", Answer::Key),
             P("server.hostbits", "Netmask: Number of Bits for Host Part (0=default) ({}) ", Answer::Line),
             P("server.dns", "Set DNS Server IP addr  ({}) ? ", Answer::Key),
             P("server.password", "Change Telnet/Web Manager password ({}) ? ", Answer::Key),
             P("server.dhcpname", "Change DHCP device name ({}) ? ", Answer::Key),
             P("server.fqdn", "Enable DHCP FQDN option  ({}) ? ", Answer::Key),
         })
        server.prompts.push_back(p);
    sections.push_back(server);

    Section channel{'1', {}};
    // The rates and modes take lines and the three yes/no questions take keys. The remote address
    // parts that follow are prompts 8 to 11 of this section.
    channel.prompts = {
        P("channel.baud", "Baudrate ({}) ? ", Answer::Line),
        P("channel.mode", "I/F Mode ({}) ? ", Answer::Line),
        P("channel.flow", "Flow ({}) ? ", Answer::Line),
        P("channel.port", "Port No ({}) ? ", Answer::Line),
        P("channel.connect", "ConnectMode ({}) ? ", Answer::Line),
        P("channel.plus", "Send '+++' in Modem Mode  ({}) ? ", Answer::Key),
        P("channel.ring", "Show IP addr after 'RING'  ({}) ? ", Answer::Key),
        P("channel.autoport", "Auto increment source port  ({}) ? ", Answer::Key),
    };
    for (const Prompt& p : AddressPrompts("channel.remote", "Remote IP Address"))
        channel.prompts.push_back(p);
    // disconntime is the only TwoLines prompt. Its value is what comes before the first carriage
    // return, and the second carriage return only closes the answer.
    for (const Prompt& p : std::vector<Prompt>{
             P("channel.remoteport", "Remote Port  ({}) ? ", Answer::Line),
             P("channel.disconnect", "DisConnMode ({}) ? ", Answer::Line),
             P("channel.flush", "FlushMode   ({}) ? ", Answer::Line),
             P("channel.disconntime", "DisConnTime ({}) ?", Answer::TwoLines),
             P("channel.sendchar1", "SendChar 1  ({}) ? ", Answer::Line),
             P("channel.sendchar2", "SendChar 2  ({}) ? ", Answer::Line),
         })
        channel.prompts.push_back(p);
    sections.push_back(channel);

    // Sections 5 and 6 contain no address, so each is built in place from a single brace list.
    sections.push_back(Section{
        '5',
        {
            P("expert.keepalive", "TCP Keepalive time in s (1s - 65s; 0s=disable): ({}) ? ", Answer::Line),
            P("expert.arp", "ARP Cache timeout in s (1s - 600s) : ({}) ? ", Answer::Line),
            P("expert.cpu", "CPU Performance (0=Regular, 1=Low, 2=High): ({}) ? ", Answer::Line),
            P("expert.monitor", "Disable Monitor Mode @ bootup ({}) ? ", Answer::Key),
            P("expert.http", "HTTP Port Number : ({}) ? ", Answer::Line),
            P("expert.mtu", "MTU Size (512 - 1400): ({}) ? ", Answer::Line),
            P("expert.retransmit", "TCP Re-transmission timeout (500 - 4000) (ms) : ({}) ? ", Answer::Line),
            P("expert.mac", "Enable alternate MAC  ({}) ? ", Answer::Key),
            P("expert.ethernet", "Ethernet connection type: ({}) ? ", Answer::Line),
        }});

    sections.push_back(Section{'6',
                               {
                                   P("security.snmp", "Disable SNMP ({}) ? ", Answer::Key),
                                   P("security.community", "SNMP Community Name ({}): ", Answer::Line),
                                   P("security.contact", "SNMP Contact ({}) ? ", Answer::Line),
                                   P("security.telnet", "Disable Telnet Setup ({}) ? ", Answer::Key),
                                   P("security.tftp", "Disable TFTP Firmware Update ({}) ? ", Answer::Key),
                                   P("security.port77fe", "Disable Port 77FE (Hex) ({}) ? ", Answer::Line),
                                   P("security.web", "Disable Web Server ({}) ? ", Answer::Key),
                                   P("security.websetup", "Disable Web Setup ({}) ? ", Answer::Key),
                                   P("security.echo", "Disable ECHO ports ({}) ? ", Answer::Key),
                                   P("security.encryption", "Enable Encryption ({}) ? ", Answer::Key),
                                   P("security.password", "Enable Enhanced Password ({}) ? ", Answer::Key),
                                   P("security.port77f0", "Disable Port 77F0 (Hex) ({}) ? ", Answer::Key),
                               }});
    return sections;
}

}  // namespace

// Good and Short share the same name and version. NoModuleName changes only the name, and
// WrongVersion changes only the version string.
std::string BannerText(Banner banner) {
    const std::string name = banner == Banner::NoModuleName ? "EthernetModule" : "XPICO";
    const std::string version = banner == Banner::WrongVersion ? "V6.10.0.2 (150310)" : "V6.10.0.1 (141023)";
    std::string text = "*** " + name + " Device Server (simulated) ***\r\nMAC address 00204A0C0FFE\r\n" +
                       "Software version " + version + " XPC\r\nAES library version 1.8.2.1\r\n\r\n" +
                       "Press Enter for Setup Mode \r\n\r\n";
    // One byte short of what a module's first block always holds.
    if (banner == Banner::Short) text.resize(99);
    return text;
}

// The closing "Your choice ? " has no line break after it. The client answers it with a line ended
// by a carriage return.
std::string MainMenuText() {
    return "\r\nChange Setup:\r\n  0 Server\r\n  1 Channel 1\r\n  3 E-mail\r\n  5 Expert\r\n  6 Security\r\n"
           "  7 Defaults\r\n  8 Exit without save\r\n  9 Save and exit            Your choice ? ";
}

std::string SummaryText(const std::map<std::string, std::string>& settings) {
    auto v = [&](const std::string& key) {
        const auto it = settings.find(key);
        return it == settings.end() ? std::string() : it->second;
    };
    return "\r\n*** basic parameters\r\nHardware: Ethernet TPI\r\nIP addr " + v("server.ip.1") + "." +
           v("server.ip.2") + "." + v("server.ip.3") + "." + v("server.ip.4") +
           ", no gateway set\r\n\r\n*** Channel 1\r\nBaudrate " + v("channel.baud") + ", I/F Mode " +
           v("channel.mode") + ", Flow " + v("channel.flow") + "\r\nPort " + v("channel.port") +
           "\r\nConnect Mode : " + v("channel.connect") + "\r\n";
}

// A function-local static, built on the first call with initialisation the language makes
// thread-safe, and never rebuilt. This is why pointers into it stay valid.
const std::vector<Section>& Sections() {
    static const std::vector<Section> sections = BuildSections();
    return sections;
}

// Searches in section order and returns null for a key with no section, such as '3', '7' or '8'.
const Section* FindSection(char key) {
    for (const Section& s : Sections())
        if (s.key == key) return &s;
    return nullptr;
}

// Key prompts start at "N" and all others at "0", before the overrides below. For example,
// FactorySettings(9600) gives security.snmp "N", expert.cpu "0" and channel.baud "9600".
std::map<std::string, std::string> FactorySettings(int channelBaud) {
    std::map<std::string, std::string> s;
    for (const Section& section : Sections())
        for (const Prompt& p : section.prompts) s[p.setting] = p.answer == Answer::Key ? "N" : "0";
    // The address parts are shown three digits wide, replacing the "0" set above.
    for (int i = 1; i <= 4; ++i) s["server.ip." + std::to_string(i)] = "000";
    for (int i = 1; i <= 4; ++i) s["channel.remote." + std::to_string(i)] = "000";
    // This is the only value the caller chooses. OpenUartLocked reads it back with atoi to set the
    // serial line's speed.
    s["channel.baud"] = std::to_string(channelBaud);
    s["channel.mode"] = "4C";
    s["channel.flow"] = "00";
    s["channel.port"] = "10001";
    s["channel.connect"] = "C0";
    s["channel.disconntime"] = "00:00";
    s["expert.keepalive"] = "45";
    s["expert.arp"] = "600";
    s["expert.http"] = "80";
    s["expert.mtu"] = "1400";
    s["expert.retransmit"] = "500";
    s["security.community"] = "public";
    s["security.contact"] = "";
    return s;
}

}  // namespace modulesim
