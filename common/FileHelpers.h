#pragma once
// Files and the settings store: deleting and finding files, writing a bitmap as a ".bmp" file and
// deleting a key of the settings store with everything below it.

#include <cstdint>
#include <string>
#include <vector>

class CBitmap;
class CProfile;

// True after the file was deleted; false, without a message, when it is missing or cannot be
// deleted (a folder of that name is left alone).
bool RemoveFile(const std::string& path);
// True when a file search for the path finds at least one entry; wildcards are allowed.
bool FileExists(const std::string& path);

// The bytes of a ".bmp" file of the bitmap, as the drawing layer lays it out (GetBitmapFileBytes):
// 14-byte file header, 40-byte header, one colour slot, then 32-bit pixels (blue, green, red, 0)
// bottom row first from offset 58. Empty for a null bitmap.
std::vector<std::uint8_t> BitmapFileBytes(const CBitmap& bitmap);
// Writes those bytes to the path, replacing the file whole. False when the bitmap is null or the file
// cannot be written.
bool SaveBitmapFile(const std::string& path, const CBitmap& bitmap);

// Deletes the key with all keys below it; 1 when the key is gone afterwards (also when it was never
// there), 0 when the store could not be changed.
int DeleteRegistryTree(CProfile& profile, const std::string& key);
