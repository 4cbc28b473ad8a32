/*
 * Converts the documentation settings to and from their fixed block of 60 bytes, each field at a
 * fixed offset, and keeps the three check words that start at CHECK_OFFSET. ToBytes writes the
 * held fields as they are, check words included. ToCheckedBytes recomputes the check words over
 * the block and copies them back into the struct. FromBytes reads the same offsets back, and
 * CheckFieldsValid rebuilds the bytes and verifies them, so ToBytes and FromBytes must keep
 * identical offsets.
 */
#include "measurement/DocumentationStruct.h"

#include "measurement/RecordBytes.h"
#include "measurement/SettingsCheck.h"

using namespace recordbytes;

std::array<std::uint8_t, DocumentationStruct::SIZE> DocumentationStruct::ToBytes() const {
    // Every one of the 60 bytes is assigned below; the value-initialisation only gives the array a
    // defined start.
    std::array<std::uint8_t, SIZE> bytes{};
    std::span<std::uint8_t> b(bytes);
    PutI32(b, 0, iLineEnd);
    PutI32(b, 4, iColumnSeparator);
    PutI32(b, 8, iDecimalSeparator);
    PutI32(b, 12, sAutoStorageMW.iSelected);
    b[16] = sAutoStorageMW.bShowNotice;
    PutI32(b, 20, sAutoStorageIONIO.iSelected);
    b[24] = sAutoStorageIONIO.bShowNotice;
    PutI32(b, 28, sAutoStorageDM.iSelected);
    PutI32(b, 32, iDiagramSize);
    b[36] = bHeadline;
    b[37] = bAddress;
    b[38] = bUncertainty;
    b[39] = bUncertaintySaved;
    b[40] = bComment;
    b[41] = bDateTime;
    b[42] = bPhysUnit;
    b[43] = bHiddenHeadline;
    b[44] = bHiddenAddress;
    b[45] = bHiddenUncertainty;
    b[46] = bHiddenComment;
    // Reserved bytes are copied as held, so a block that is read and then written again keeps the
    // same check sums.
    for (std::size_t i = 0; i < 3; ++i) {
        b[17 + i] = reserved17[i];
        b[25 + i] = reserved25[i];
    }
    b[47] = reserved47;
    // The stored check words are written unchanged here; only ToCheckedBytes replaces them.
    PutU32(b, 48, uCheckSize);
    PutU32(b, 52, uCheckSum);
    PutU32(b, 56, uCheckWeightedSum);
    return bytes;
}

std::array<std::uint8_t, DocumentationStruct::SIZE> DocumentationStruct::ToCheckedBytes() {
    std::array<std::uint8_t, SIZE> bytes = ToBytes();
    FillSettingsCheck(bytes, CHECK_OFFSET);
    // The fresh check words are read back so the held fields equal the written block and a later
    // CheckFieldsValid on this struct passes.
    uCheckSize = GetU32(bytes, 48);
    uCheckSum = GetU32(bytes, 52);
    uCheckWeightedSum = GetU32(bytes, 56);
    return bytes;
}

std::optional<DocumentationStruct> DocumentationStruct::FromBytes(std::span<const std::uint8_t> b) {
    // Any other length yields nothing, which also keeps the reads up to offset 59 inside the span.
    if (b.size() != SIZE) return std::nullopt;
    DocumentationStruct s;
    s.iLineEnd = GetI32(b, 0);
    s.iColumnSeparator = GetI32(b, 4);
    s.iDecimalSeparator = GetI32(b, 8);
    s.sAutoStorageMW.iSelected = GetI32(b, 12);
    s.sAutoStorageMW.bShowNotice = b[16];
    s.sAutoStorageIONIO.iSelected = GetI32(b, 20);
    s.sAutoStorageIONIO.bShowNotice = b[24];
    s.sAutoStorageDM.iSelected = GetI32(b, 28);
    s.iDiagramSize = GetI32(b, 32);
    s.bHeadline = b[36];
    s.bAddress = b[37];
    s.bUncertainty = b[38];
    s.bUncertaintySaved = b[39];
    s.bComment = b[40];
    s.bDateTime = b[41];
    s.bPhysUnit = b[42];
    s.bHiddenHeadline = b[43];
    s.bHiddenAddress = b[44];
    s.bHiddenUncertainty = b[45];
    s.bHiddenComment = b[46];
    for (std::size_t i = 0; i < 3; ++i) {
        s.reserved17[i] = b[17 + i];
        s.reserved25[i] = b[25 + i];
    }
    s.reserved47 = b[47];
    s.uCheckSize = GetU32(b, 48);
    s.uCheckSum = GetU32(b, 52);
    s.uCheckWeightedSum = GetU32(b, 56);
    return s;
}

// The exact bytes are rebuilt, reserved bytes and held check words included, so a block that
// FromBytes read verifies as it was stored.
bool DocumentationStruct::CheckFieldsValid() const {
    const std::array<std::uint8_t, SIZE> bytes = ToBytes();
    return VerifySettingsCheck(bytes, CHECK_OFFSET);
}
