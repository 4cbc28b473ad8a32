/*
 * Writes and reads a little-endian binary archive. Integers and doubles go byte by byte, strings
 * are converted between UTF-8 and the Western code page behind a variable-length prefix, and
 * LOGFONT records go field by field. Class tags name a class once and then refer to it by index.
 * Every read passes through Take, which throws CArchiveException rather than go past the end of
 * the input. Writer and reader keep the same class list and running index, so class references
 * resolve only when objects are read in the order they were written.
 */
#include "chart/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Utf8.h"

namespace {

// Stored texts are in the Western Windows code page; in the program they are UTF-8. Bytes 0x80 to
// 0x9F stand for these characters (0: unused byte).
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ASCII and U+00A0 to U+00FF become their own byte. A character found at index i of the table
// becomes byte 0x80 + i, and anything else becomes '?'.
std::string ToCodePage(std::string_view utf8) {
    std::string out;
    for (const char32_t c : plat::DecodeUtf8(utf8)) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == c) mapped = static_cast<char>(0x80 + i);
        out += mapped;
    }
    return out;
}

// Bytes below 0x80 and from 0xA0 up keep their value as the code point. Bytes 0x80 to 0x9F go
// through the table, and its unused entries become the replacement character.
std::string FromCodePage(std::string_view bytes) {
    std::string out;
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        const char32_t c = (u >= 0x80 && u <= 0x9F)
                               ? (kCp1252High[u - 0x80] ? kCp1252High[u - 0x80] : plat::kReplacementChar)
                               : u;
        plat::AppendUtf8(out, c);
    }
    return out;
}

constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kSchema = 1;
}  // namespace

// Multi-byte values are written low byte first, matching the Read functions.
void CArchive::WriteWord(std::uint16_t v) {
    WriteByte(static_cast<std::uint8_t>(v));
    WriteByte(static_cast<std::uint8_t>(v >> 8));
}

void CArchive::WriteDword(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) WriteByte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void CArchive::WriteDouble(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) WriteByte(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Length prefix: one byte below 255; otherwise 0xFF and a 16-bit length below 0xFFFE; otherwise
// 0xFF, 0xFFFF and a 32-bit length. For example, 300 bytes gives FF 2C 01. The length counted is
// the one after code-page conversion.
void CArchive::WriteString(std::string_view text) {
    const std::string s = ToCodePage(text);
    const std::size_t n = s.size();
    if (n < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(n));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<std::uint32_t>(n));
    }
    WriteRaw({reinterpret_cast<const std::uint8_t*>(s.data()), n});
}

// Five integers, eight bytes, then the entire face-name array, including any bytes after its
// terminator. ReadLogFont reads them back in this order.
void CArchive::WriteLogFont(const LOGFONT& lf) {
    WriteInt(lf.lfHeight);
    WriteInt(lf.lfWidth);
    WriteInt(lf.lfEscapement);
    WriteInt(lf.lfOrientation);
    WriteInt(lf.lfWeight);
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        WriteByte(b);
    WriteRaw({reinterpret_cast<const std::uint8_t*>(lf.lfFaceName.data()), lf.lfFaceName.size()});
}

// The single bounds check for all reads. On success it returns a pointer into the input and
// advances m_pos by n.
const std::uint8_t* CArchive::Take(std::size_t n) {
    if (n > Remaining()) throw CArchiveException("the file ends early");
    const std::uint8_t* p = m_in.data() + m_pos;
    m_pos += n;
    return p;
}

std::uint8_t CArchive::ReadByte() {
    return *Take(1);
}

std::uint16_t CArchive::ReadWord() {
    const std::uint8_t* p = Take(2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t CArchive::ReadDword() {
    const std::uint8_t* p = Take(4);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

double CArchive::ReadDouble() {
    const std::uint8_t* p = Take(8);
    std::uint64_t bits = 0;
    // Built from the last byte down so that p[0] ends up lowest, mirroring WriteDouble.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    return std::bit_cast<double>(bits);
}

// Mirrors WriteString's prefix: 0xFF escapes to a word, and a word of 0xFFFF escapes to a dword.
std::string CArchive::ReadString() {
    std::size_t n = ReadByte();
    if (n == 0xFF) {
        n = ReadWord();
        if (n == 0xFFFF) n = ReadDword();
    }
    const std::uint8_t* p = Take(n);
    return FromCodePage(std::string_view(reinterpret_cast<const char*>(p), n));
}

std::span<const std::uint8_t> CArchive::ReadRaw(std::size_t n) {
    return {Take(n), n};
}

LOGFONT CArchive::ReadLogFont() {
    LOGFONT lf;
    lf.lfHeight = ReadInt();
    lf.lfWidth = ReadInt();
    lf.lfEscapement = ReadInt();
    lf.lfOrientation = ReadInt();
    lf.lfWeight = ReadInt();
    for (BYTE* b : {&lf.lfItalic, &lf.lfUnderline, &lf.lfStrikeOut, &lf.lfCharSet, &lf.lfOutPrecision,
                    &lf.lfClipPrecision, &lf.lfQuality, &lf.lfPitchAndFamily})
        *b = ReadByte();
    std::memcpy(lf.lfFaceName.data(), Take(lf.lfFaceName.size()), lf.lfFaceName.size());
    // The last character is forced to zero, so the face name is terminated whatever the file held.
    lf.lfFaceName.back() = 0;
    return lf;
}

// Rejects a negative count and any count whose records could not fit in the rest of the input. For
// example, 10 remaining bytes with recordSize 4 allow at most 2. A recordSize of 0 is treated as
// 1.
std::int32_t CArchive::ReadCount(std::size_t recordSize) {
    const std::int32_t n = ReadInt();
    if (n < 0 || static_cast<std::size_t>(n) > Remaining() / std::max<std::size_t>(recordSize, 1))
        throw CArchiveException("a count exceeds the file");
    return n;
}

// A known class is written as 0x8000 | its index. A new one writes 0xFFFF, the schema, the name
// length and the name, and takes the current index. A new class at index n moves the next index to
// n+2 (class and object); each later reference adds 1.
void CArchive::WriteClassTag(std::string_view className) {
    for (const auto& [name, index] : m_classes) {
        if (name == className) {
            WriteWord(static_cast<std::uint16_t>(kClassTag | index));
            ++m_nextIndex;  // the object itself
            return;
        }
    }
    WriteWord(kNewClassTag);
    WriteWord(kSchema);
    WriteWord(static_cast<std::uint16_t>(className.size()));
    WriteRaw({reinterpret_cast<const std::uint8_t*>(className.data()), className.size()});
    m_classes.emplace_back(std::string(className), m_nextIndex);
    m_nextIndex += 2;  // the class, then the object
}

// Keeps the same index bookkeeping as WriteClassTag, so a reference resolves to the class
// registered at that index. A bad schema, a tag without the high bit, or an index never registered
// throws.
std::string CArchive::ReadClassTag() {
    const std::uint16_t tag = ReadWord();
    if (tag == kNewClassTag) {
        if (ReadWord() != kSchema) throw CArchiveException("unknown schema");
        const std::uint16_t length = ReadWord();
        const std::uint8_t* p = Take(length);
        std::string name(reinterpret_cast<const char*>(p), length);
        m_classes.emplace_back(name, m_nextIndex);
        m_nextIndex += 2;
        return name;
    }
    if (!(tag & kClassTag)) throw CArchiveException("not a class tag");
    const std::uint32_t index = tag & ~kClassTag;
    for (const auto& [name, i] : m_classes) {
        if (i == index) {
            ++m_nextIndex;
            return name;
        }
    }
    throw CArchiveException("unknown class reference");
}
