#include "ethernet/MenuSection.h"

#include <algorithm>

#include "ethernet/SetDefaults.h"

namespace {

constexpr int kRepeats = 4;
constexpr int kStoreList = 5;
constexpr int kExpertList = 3;
constexpr int kBaudList = 6;
constexpr std::string_view kStored = "Parameters stored";
constexpr std::string_view kExited = "exiting without save !";
constexpr std::size_t kLongestConfirmation = std::max(kStored.size(), kExited.size());

// The character a prompt of a list ends at besides "?", or 0.
char PromptEnd(int list, int prompt) {
    if (CSetDefaults::IsRepeatPrompt(list, prompt) || CSetDefaults::IsBracketPrompt(list, prompt)) return ')';
    if (CSetDefaults::IsColonPrompt(list, prompt)) return ':';
    return 0;
}

}  // namespace

CMenuSection::CMenuSection(int list, const std::vector<std::string>& answers, bool exitWithoutSave)
    : m_list(list),
      m_answers(answers),
      m_exitWithoutSave(exitWithoutSave),
      m_count(CSetDefaults::AnswerCount(list)) {}

CMenuSection::Reply CMenuSection::Feed(std::string_view block) {
    if (m_newPrompt) {
        ++m_prompt;
        m_newPrompt = false;
    }
    // A confirmation may arrive in pieces: it is looked for in the end of the text before as well.
    const std::string text = m_tail + std::string(block);
    m_tail = text.substr(text.size() - std::min(text.size(), kLongestConfirmation - 1));
    if (m_list == kStoreList) return FeedStore(text);
    Reply reply;
    // A store or exit that nobody asked for is no prompt: the module does not follow its menu.
    if (text.find(kStored) != std::string::npos || text.find(kExited) != std::string::npos) {
        reply.fault = Fault::NotMenu;
        return reply;
    }
    for (std::size_t pos = 0; pos < block.size(); ++pos) {
        const char c = block[pos];
        if (m_list == kBaudList && m_exitWithoutSave && c == '?' && m_prompt == 1 &&
            m_currentBaudrate.empty()) {
            const auto mark = block.find_first_of("(?");
            if (block[mark] == '(') {
                const std::string_view after = block.substr(mark + 1);
                m_currentBaudrate = std::string(after.substr(0, after.find_first_not_of("1234567890")));
            }
            if (m_currentBaudrate.empty()) {
                m_currentBaudrate = "0";
                reply.baudrateMissing = !m_baudrateSaid;
                m_baudrateSaid = true;
            }
        }
        const char end = PromptEnd(m_list, m_prompt);
        if (c != '?' && (end == 0 || c != end)) continue;
        if (m_prompt <= m_count && m_prompt >= 1) {
            const std::string& entry = m_answers.at(static_cast<std::size_t>(m_prompt - 1));
            // A repeated prompt comes back while it ends at its own character; one that ends at "?"
            // is answered once.
            if (CSetDefaults::IsRepeatPrompt(m_list, m_prompt) && c != '?' && ++m_repeats < kRepeats)
                --m_prompt;
            if (!m_newPrompt) {
                reply.answer = entry;
                reply.paced = m_list == kExpertList;
            }
        }
        m_newPrompt = true;
        if (m_count == 0 || m_prompt == m_count) {
            reply.done = true;
            return reply;
        }
    }
    return reply;
}

CMenuSection::Reply CMenuSection::FeedStore(std::string_view text) {
    // Only the module's confirmation ends the store (or the exit). What comes before it decides:
    // the other confirmation, or a prompt (a module that shows its menu again has not stored).
    Reply reply;
    const std::string_view wanted = m_exitWithoutSave ? kExited : kStored;
    const std::string_view other = m_exitWithoutSave ? kStored : kExited;
    const std::size_t confirmed = text.find(wanted);
    const std::size_t refused = std::min(text.find(other), text.find('?'));
    if (confirmed != std::string_view::npos && confirmed < refused) {
        reply.done = true;
    } else if (refused != std::string_view::npos) {
        reply.fault = m_exitWithoutSave ? Fault::NotMenu : Fault::NotConfirmed;
    }
    return reply;
}
