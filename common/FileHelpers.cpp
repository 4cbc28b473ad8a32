/*
 * Provides thin wrappers for deleting and finding files, exporting a bitmap and removing a
 * settings key. Each one reports failure as its return value, and only the bitmap writer also
 * issues a warning.
 */
#include "common/FileHelpers.h"

#include <filesystem>

#include "platform/Folders.h"
#include "platform/Profile.h"
#include "platform/SystemQueries.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DibBits.h"

bool RemoveFile(const std::string& path) {
    std::error_code error;
    // A path that names a folder is refused before remove, which would otherwise delete an empty
    // folder.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) return false;
    return std::filesystem::remove(path, error) && !error;
}

bool FileExists(const std::string& path) {
    return plat::PathPatternMatches(path);
}

std::vector<std::uint8_t> BitmapFileBytes(const CBitmap& bitmap) {
    return GetBitmapFileBytes(bitmap);
}

bool SaveBitmapFile(const std::string& path, const CBitmap& bitmap) {
    if (bitmap.IsNull()) return false;
    std::string error;
    if (WriteBitmapFile(path, bitmap, &error)) return true;
    plat::Warn("The bitmap " + path + " could not be written: " + error);
    return false;
}

int DeleteRegistryTree(CProfile& profile, const std::string& key) {
    // An empty path would name the whole store.
    if (key.find_first_not_of(" \\") == std::string::npos) return 0;
    return profile.DeleteKey(key) ? 1 : 0;
}
