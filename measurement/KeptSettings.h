#pragma once
// A settings record kept in the stored settings as it changes, not only when the program ends: a
// program that is killed or crashes keeps what the user set. The record and its texts go into one
// atomic write of the settings file, and only when they differ from what was last stored.

#include <functional>
#include <string>

class CProfile;

class CKeptSettings {
public:
    // state: the record's bytes and texts as one text; write: puts them into the profile. False
    // when the settings file could not be written (the next change tries again). Nothing is written
    // before the stored record has been checked at start-up: it would be lost unread.
    bool Keep(const std::string& state, const std::function<void(CProfile&)>& write);
    // What the stored settings hold now: after the start-up check (empty when the record was not
    // taken from them) and after the shut-down save.
    void Stored(std::string state) {
        m_stored = std::move(state);
        m_checked = true;
    }

private:
    std::string m_stored;
    bool m_checked = false;
};
