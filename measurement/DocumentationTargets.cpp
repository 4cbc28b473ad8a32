#include "measurement/DocumentationTargets.h"

#include <filesystem>

#include "platform/Folders.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNameMax = 255;   // bytes of one name in a folder
constexpr std::size_t kPathMax = 4095;  // bytes of a whole path
// What the automatic names add to a prefix: the time stamp with its index and the extension.
constexpr std::size_t kStampAndExtension = 18 + 4;
constexpr std::string_view kNotAvailable = "n.a.";

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

std::string Filter(std::string_view text, int* caret) {
    std::string kept;
    int removedBeforeCaret = 0;
    int position = 0;  // in characters
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (!continuation) ++position;
        if (IsControl(c)) {
            if (caret && position <= *caret) ++removedBeforeCaret;
            continue;
        }
        kept += c;
    }
    if (caret) *caret -= removedBeforeCaret;
    return kept;
}

}  // namespace

CDocumentationTargets::Fault CDocumentationTargets::CheckFolder(std::string_view folder) {
    if (folder.empty() || folder == kNotAvailable) return Fault::Empty;
    if (folder.front() != '/') return Fault::NotAbsolute;
    if (folder.size() > kPathMax) return Fault::Unusable;
    for (const char c : folder)
        if (IsControl(c)) return Fault::Unusable;
    const fs::path path = fs::path(folder).lexically_normal();
    for (const fs::path& part : path)
        if (part.native().size() > kNameMax) return Fault::Unusable;
    // A folder that is not there yet is made by the first write: the nearest folder that is there
    // must take it.
    std::error_code error;
    fs::path existing = path;
    while (!fs::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
    if (!fs::is_directory(existing, error)) return Fault::Unusable;
    return plat::CanWriteInto(existing) ? Fault::None : Fault::Unusable;
}

CDocumentationTargets::Fault CDocumentationTargets::CheckPrefix(std::string_view prefix) {
    if (prefix.empty() || prefix == kNotAvailable) return Fault::Empty;
    if (prefix == "." || prefix == "..") return Fault::BadPrefix;
    if (prefix.size() + kStampAndExtension > kNameMax) return Fault::BadPrefix;
    for (const char c : prefix)
        if (c == '/' || IsControl(c)) return Fault::BadPrefix;
    return Fault::None;
}

std::string CDocumentationTargets::FilterFolderInput(std::string_view text, int* caret) {
    return Filter(text, caret);
}

std::string CDocumentationTargets::FilterPrefixInput(std::string_view text, int* caret) {
    // The character just typed, before the caret: kept only when it is a letter or a digit of the
    // plain alphabet, "_" or a blank. What else the field holds (a stored prefix, a pasted text)
    // stays, and is checked when the pane is left.
    if (!caret || *caret <= 0) return std::string(text);
    std::size_t begin = 0;
    int position = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++position == *caret) begin = i;
        if (position > *caret) break;
    }
    if (position < *caret) return std::string(text);
    std::size_t end = begin + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    const char c = text[begin];
    const bool allowed = end == begin + 1 && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                              (c >= 'a' && c <= 'z') || c == '_' || c == ' ');
    if (allowed) return std::string(text);
    --*caret;
    return std::string(text.substr(0, begin)) + std::string(text.substr(end));
}
