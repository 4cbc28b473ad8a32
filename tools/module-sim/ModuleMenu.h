// The set-up menu of the simulated Ethernet interface module: its banner, its main menu, and the
// prompts of each section with the kind of answer each one takes. A real module's prompts are its
// own; these follow how such a menu behaves: one prompt at a time, the next only after the answer,
// yes/no questions answered by a single key, values by a line ended with a carriage return, the
// current value shown in parentheses, and the four parts of an address asked one after another.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace modulesim {

// What a prompt takes as its answer.
enum class Answer {
    Key,       // one character, no carriage return
    Line,      // text up to a carriage return
    TwoLines,  // text up to the second carriage return (a time asked as hours and minutes)
};

struct Prompt {
    std::string setting;  // the setting it changes ("channel.baud"); parts of an address get ".1" .. ".4"
    std::string text;     // printed with "{}" replaced by the current value
    Answer answer;
};

struct Section {
    char key;  // the main menu's key that opens it
    std::vector<Prompt> prompts;
};

// The module's banner as sent on connection. The variants are the faults a test may ask for.
enum class Banner { Good, Short, WrongVersion, NoModuleName };
std::string BannerText(Banner banner);

std::string MainMenuText();
// The summary of the settings shown before the first main menu.
std::string SummaryText(const std::map<std::string, std::string>& settings);
const std::vector<Section>& Sections();
const Section* FindSection(char key);

// The settings of a module fresh from the factory, channel baud rate included.
std::map<std::string, std::string> FactorySettings(int channelBaud);

constexpr const char* kStoredText = "\r\nParameters stored ...\r\n";
constexpr const char* kExitText = "\r\nexiting without save !\r\n";

}  // namespace modulesim
