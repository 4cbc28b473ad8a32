#pragma once
// One section of a module's set-up menu as it arrives, block by block: which prompt each block
// answers, with which entry of the section's answer list, and when the section is done.
//
// Each block answers at most its first prompt; a prompt ends at "?" or, for the prompts that
// CSetDefaults names, at ")" or ":". A repeated prompt (the four parts of an address) takes the same
// entry four times. The store section (list 5) is done when the module confirms the store (or, when
// leaving without a store, the exit), and only then: a menu or prompt that comes first, or the other
// of the two confirmations, means the module did not do what it was asked. Either confirmation where
// no store or exit was asked is no prompt of the menu: the module does not follow its menu. While the
// channel baud rate is read, the first prompt's parenthesis holds the current rate.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMenuSection {
public:
    // Why a section ended without being done.
    enum class Fault {
        None,
        NotMenu,       // the module's text is not that of its set-up menu
        NotConfirmed,  // the store was answered with something else than its confirmation
    };
    struct Reply {
        std::optional<std::string> answer;  // to be sent now
        bool paced = false;                 // a short pause goes before the answer
        bool done = false;                  // the section has been read
        bool baudrateMissing = false;       // the first prompt showed no rate (said once)
        Fault fault = Fault::None;          // the reading has ended, failed
    };

    // answers: the section's list (entry k answers prompt k); exitWithoutSave: the baud-rate read.
    CMenuSection(int list, const std::vector<std::string>& answers, bool exitWithoutSave);

    Reply Feed(std::string_view block);
    // The digits of the current baud rate ("0" when the prompt showed none, empty before it came).
    const std::string& CurrentBaudrate() const { return m_currentBaudrate; }

private:
    Reply FeedStore(std::string_view text);

    const int m_list;
    const std::vector<std::string>& m_answers;
    const bool m_exitWithoutSave;
    const int m_count;
    int m_prompt = 0;
    int m_repeats = 0;
    bool m_newPrompt = true;
    bool m_baudrateSaid = false;
    std::string m_currentBaudrate;
    // The end of the text before this block, as long as a confirmation split over two blocks needs.
    std::string m_tail;
};
