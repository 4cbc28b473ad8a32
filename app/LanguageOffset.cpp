/*
 * Turns a requested language into one of three offsets and loads texts by German string number
 * plus that offset.
 */
#include "app/LanguageOffset.h"

#include "common/Helpers.h"
#include "platform/StringTable.h"

int CLanguageOffset::Validated(int requested) {
    // For example, SPANISH (3000) ends up as ENGLISH (1000).
    return requested == GERMAN || requested == ENGLISH || requested == FRENCH ? requested : ENGLISH;
}

bool CLanguageOffset::Set(int requested) {
    const bool changed = requested != m_nOffset;
    if (changed) m_nOffset = Validated(requested);
    // Runs even when nothing changed, so the process-wide copy always matches.
    SetGlobalLanguageOffset(m_nOffset);
    return changed;
}

std::optional<std::string> CLanguageOffset::LoadText(int germanNumber) const {
    return plat::LoadStringOpt(static_cast<UINT>(TextNumber(germanNumber)));
}

bool CLanguageOffset::LoadText(int germanNumber, std::string& text) const {
    return plat::LoadString(static_cast<UINT>(TextNumber(germanNumber)), text);
}
