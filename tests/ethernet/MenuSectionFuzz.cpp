// Fuzz target for the reading of a module's set-up menu: any receptions as the prompts of a section.
// Input: byte 0 picks the section (its low three bits) and the baud-rate read (bit 3); the rest are
// receptions. Besides not crashing, each reception answers at most one prompt, with an entry of the
// section's list, and a section ends at the latest with its last answer; a reception that ends it
// failed answers nothing and is not its end.
#include <algorithm>
#include <string>
#include <vector>

#include "ethernet/MenuSection.h"
#include "ethernet/SetDefaults.h"
#include "tests/support/FuzzTarget.h"

namespace menu_section_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(menu_section) {
    if (size == 0) return 0;
    const int list = data[0] % CSetDefaults::kLists;
    const bool exitWithoutSave = (data[0] & 8) != 0;
    std::vector<std::string> answers;
    for (int k = 0; k < CSetDefaults::AnswerCount(list); ++k)
        answers.push_back("A" + std::to_string(k) + "\r");
    CMenuSection section(list, answers, exitWithoutSave);
    int sent = 0;
    bool baudrateSaid = false;
    for (const std::string& block : fuzzsupport::Receptions(data + 1, size - 1, 1023)) {
        const CMenuSection::Reply reply = section.Feed(block);
        if (reply.answer) {
            ++sent;
            Require(std::find(answers.begin(), answers.end(), *reply.answer) != answers.end());
        }
        Require(!(reply.baudrateMissing && baudrateSaid));
        baudrateSaid = baudrateSaid || reply.baudrateMissing;
        if (reply.fault != CMenuSection::Fault::None) {
            Require(!reply.answer && !reply.done);
            break;
        }
        if (reply.done) break;
    }
    // A repeated prompt takes its entry four times, at most three such in a section.
    Require(sent <= CSetDefaults::AnswerCount(list) + 3 * 3);
    Require(section.CurrentBaudrate().find_first_not_of("0123456789") == std::string::npos);
    return 0;
}

}  // namespace menu_section_fuzz
