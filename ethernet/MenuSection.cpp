#include "ethernet/MenuSection.h"

#include "ethernet/SetDefaults.h"

namespace {

constexpr int kRepeats = 4;
constexpr int kStoreList = 5;
constexpr int kExpertList = 3;
constexpr int kBaudList = 6;
constexpr std::string_view kStored = "Parameters stored";
constexpr std::string_view kExited = "exiting without save !";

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
    Reply reply;
    if (m_newPrompt) {
        ++m_prompt;
        m_newPrompt = false;
    }
    if (m_list == kStoreList) {
        // Only the module's confirmation ends the store (or the exit): a prompt or menu that comes
        // instead is no store, as a module that reads nothing repeats its menu. The confirmation may
        // arrive in pieces.
        const std::string_view confirmation = m_exitWithoutSave ? kExited : kStored;
        m_storeText += block;
        reply.done = m_storeText.find(confirmation) != std::string::npos;
        if (m_storeText.size() >= confirmation.size())
            m_storeText.erase(0, m_storeText.size() - (confirmation.size() - 1));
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
