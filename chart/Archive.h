// The byte stream of a stored chart: little-endian integers, doubles, bytes for flags, length-
// prefixed strings (in the Western Windows code page) and raw records, written into or read from a
// buffer. A read past the end throws
// CArchiveException, so a short or foreign file ends the load without touching the chart.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"

class CArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CArchive {
public:
    // A storing archive into an empty buffer.
    CArchive() = default;
    // A loading archive over bytes that outlive it.
    explicit CArchive(std::span<const std::uint8_t> bytes) : m_in(bytes), m_loading(true) {}

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    const std::vector<std::uint8_t>& Bytes() const { return m_out; }
    std::size_t Remaining() const { return m_in.size() - m_pos; }

    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteByte(std::uint8_t v) { m_out.push_back(v); }
    void WriteWord(std::uint16_t v);
    void WriteDword(std::uint32_t v);
    void WriteInt(std::int32_t v) { WriteDword(static_cast<std::uint32_t>(v)); }
    void WriteDouble(double v);
    void WriteString(std::string_view text);
    void WriteRaw(std::span<const std::uint8_t> bytes) {
        m_out.insert(m_out.end(), bytes.begin(), bytes.end());
    }
    void WriteLogFont(const LOGFONT& lf);
    void WriteZeros(std::size_t n) { m_out.insert(m_out.end(), n, 0); }

    bool ReadBool() { return ReadByte() != 0; }
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDword();
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadDword()); }
    double ReadDouble();
    std::string ReadString();
    std::span<const std::uint8_t> ReadRaw(std::size_t n);
    LOGFONT ReadLogFont();
    // A count of records of at least recordSize bytes each that the rest of the buffer can hold.
    std::int32_t ReadCount(std::size_t recordSize);

    // Both directions in one call, for the record layouts.
    void Bool(bool& v) { IsLoading() ? void(v = ReadBool()) : WriteBool(v); }
    void Int(std::int32_t& v) { IsLoading() ? void(v = ReadInt()) : WriteInt(v); }
    void Dword(COLORREF& v) { IsLoading() ? void(v = ReadDword()) : WriteDword(v); }
    void Double(double& v) { IsLoading() ? void(v = ReadDouble()) : WriteDouble(v); }
    void String(std::string& v) { IsLoading() ? void(v = ReadString()) : WriteString(v); }
    void Font(LOGFONT& v) { IsLoading() ? void(v = ReadLogFont()) : WriteLogFont(v); }

    // The class tag before a stored object: the class's name the first time it is stored, a back
    // reference to it later. Loading gives the class name.
    void WriteClassTag(std::string_view className);
    std::string ReadClassTag();

private:
    const std::uint8_t* Take(std::size_t n);

    std::vector<std::uint8_t> m_out;
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    bool m_loading = false;
    // Class and object references share one numbering, from 1.
    std::vector<std::pair<std::string, std::uint32_t>> m_classes;
    std::uint32_t m_nextIndex = 1;
};
