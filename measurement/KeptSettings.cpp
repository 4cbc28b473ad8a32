/*
 * Writes a changed record with automatic flushing off, so its values and the version stamp reach
 * the file in one flush; only a successful flush moves the stored state forward.
 */
#include "measurement/KeptSettings.h"

#include "app/SettingsStore.h"
#include "platform/Profile.h"

bool CKeptSettings::Keep(const std::string& state, const std::function<void(CProfile&)>& write) {
    if (!m_checked || state == m_stored) return true;
    CProfile& profile = plat::AppProfile();
    profile.SetAutoFlush(false);
    write(profile);
    // Stored by this version: the next start takes the record.
    profile.WriteString("DespiteReset", "ApplicationVersion", CSettingsStore::kApplicationVersion);
    const bool written = profile.Flush();
    profile.SetAutoFlush(true);
    if (written) m_stored = state;
    return written;
}
