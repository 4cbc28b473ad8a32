/*
 * Converts the settings record to and from its fixed 240-byte block, each field at its own offset,
 * and fills the check fields at 224 to 235. Reserved bytes are read and written back as they are,
 * so a load and save leaves them unchanged. ToCheckedBytes gives the form that is stored,
 * FromBytes turns away a block of any other size, and CheckFieldsValid judges the block the record
 * would write now.
 */
#include "measurement/MeasureAdjustStruct.h"

#include <algorithm>

#include "measurement/RecordBytes.h"
#include "measurement/SettingsCheck.h"

using namespace recordbytes;

namespace {

// Copies a fixed-size byte group into or out of the block at an offset; the group's size comes
// from its array type, so the offset alone places it.
template <std::size_t N>
void PutBytes(std::span<std::uint8_t> block, std::size_t offset, const std::array<std::uint8_t, N>& bytes) {
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}
template <std::size_t N>
void GetBytes(std::span<const std::uint8_t> block, std::size_t offset, std::array<std::uint8_t, N>& bytes) {
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(offset), N, bytes.begin());
}

}  // namespace

std::array<std::uint8_t, MeasureAdjustStruct::SIZE> MeasureAdjustStruct::ToBytes() const {
    std::array<std::uint8_t, SIZE> bytes{};
    std::span<std::uint8_t> b(bytes);
    // Each channel takes five flag bytes from offset 5·n; channel 2, for example, takes 10 to 14.
    for (std::size_t n = 0; n < CHANNELS; ++n) {
        const Channel& c = sChannel[n];
        b[0 + 5 * n] = c.bActive;
        b[1 + 5 * n] = c.bActiveSaved;
        b[2 + 5 * n] = c.bEnabled;
        b[3 + 5 * n] = c.bVisible;
        b[4 + 5 * n] = c.bValid;
    }
    PutBytes(b, 20, reserved20);
    PutI32(b, 24, iTimeUnit);
    PutBytes(b, 28, reserved28);
    PutF64(b, 32, dMeasurePeriod);
    // Each axis takes 12 bytes from offset 40: source, on flag, six offered flags and one reserved
    // byte. Axis 2, for example, has its source at 64 to 67, on at 68, offered at 69 to 74 and
    // reserved at 75.
    for (std::size_t k = 0; k < AXES; ++k) {
        const Axis& a = sAxis[k];
        PutI32(b, 40 + 12 * k, a.iSource);
        b[44 + 12 * k] = a.bOn;
        PutBytes(b, 45 + 12 * k, a.bOffered);
        b[51 + 12 * k] = a.reserved;
    }
    PutBytes(b, 100, reserved100);
    PutF64(b, 104, dTrggrStartValue);
    PutI64(b, 112, tStartTime);
    PutI32(b, 120, iTrggrStartSource);
    b[124] = bStartTimeShown;
    // Six start sources are offered at 125 to 130 and seven stop sources at 174 to 180, matching
    // start source indices 0 to 5 and stop source indices 0 to 6.
    PutBytes(b, 125, bTrggrStartOffered);
    b[131] = reserved131;
    PutI32(b, 132, iTrggrStartDirection);
    b[136] = bTrggrStartValueShown;
    PutBytes(b, 137, bTrggrStartDirOffered);
    PutBytes(b, 139, reserved139);
    PutF64(b, 144, dTrggrStopValue);
    PutF64(b, 152, dMeasureDuration);
    PutF64(b, 160, dMeasureCount);
    PutI32(b, 168, iTrggrStopSource);
    b[172] = bDurationShown;
    b[173] = bCountShown;
    PutBytes(b, 174, bTrggrStopOffered);
    PutBytes(b, 181, reserved181);
    PutI32(b, 184, iTrggrStopDirection);
    b[188] = bTrggrStopValueShown;
    PutBytes(b, 189, bTrggrStopDirOffered);
    b[191] = reserved191;
    PutF64(b, 192, sIOLimit[0].dLower);
    PutF64(b, 200, sIOLimit[0].dUpper);
    PutF64(b, 208, sIOLimit[1].dLower);
    PutF64(b, 216, sIOLimit[1].dUpper);
    PutU32(b, 224, uCheckSize);
    PutU32(b, 228, uCheckSum);
    PutU32(b, 232, uCheckWeightedSum);
    PutBytes(b, 236, reserved236);
    return bytes;
}

std::array<std::uint8_t, MeasureAdjustStruct::SIZE> MeasureAdjustStruct::ToCheckedBytes() {
    std::array<std::uint8_t, SIZE> bytes = ToBytes();
    // The check fields are copied back from the filled block, so the record holds the values that
    // were stored and a later ToBytes reproduces that block.
    FillSettingsCheck(bytes, CHECK_OFFSET);
    uCheckSize = GetU32(bytes, 224);
    uCheckSum = GetU32(bytes, 228);
    uCheckWeightedSum = GetU32(bytes, 232);
    return bytes;
}

std::optional<MeasureAdjustStruct> MeasureAdjustStruct::FromBytes(std::span<const std::uint8_t> b) {
    // Only a block of exactly SIZE bytes is read; any other size gives nothing, which LoadSettings
    // treats as no record.
    if (b.size() != SIZE) return std::nullopt;
    MeasureAdjustStruct s;
    for (std::size_t n = 0; n < CHANNELS; ++n) {
        Channel& c = s.sChannel[n];
        c.bActive = b[0 + 5 * n];
        c.bActiveSaved = b[1 + 5 * n];
        c.bEnabled = b[2 + 5 * n];
        c.bVisible = b[3 + 5 * n];
        c.bValid = b[4 + 5 * n];
    }
    GetBytes(b, 20, s.reserved20);
    s.iTimeUnit = GetI32(b, 24);
    GetBytes(b, 28, s.reserved28);
    s.dMeasurePeriod = GetF64(b, 32);
    for (std::size_t k = 0; k < AXES; ++k) {
        Axis& a = s.sAxis[k];
        a.iSource = GetI32(b, 40 + 12 * k);
        a.bOn = b[44 + 12 * k];
        GetBytes(b, 45 + 12 * k, a.bOffered);
        a.reserved = b[51 + 12 * k];
    }
    GetBytes(b, 100, s.reserved100);
    s.dTrggrStartValue = GetF64(b, 104);
    s.tStartTime = GetI64(b, 112);
    s.iTrggrStartSource = GetI32(b, 120);
    s.bStartTimeShown = b[124];
    GetBytes(b, 125, s.bTrggrStartOffered);
    s.reserved131 = b[131];
    s.iTrggrStartDirection = GetI32(b, 132);
    s.bTrggrStartValueShown = b[136];
    GetBytes(b, 137, s.bTrggrStartDirOffered);
    GetBytes(b, 139, s.reserved139);
    s.dTrggrStopValue = GetF64(b, 144);
    s.dMeasureDuration = GetF64(b, 152);
    s.dMeasureCount = GetF64(b, 160);
    s.iTrggrStopSource = GetI32(b, 168);
    s.bDurationShown = b[172];
    s.bCountShown = b[173];
    GetBytes(b, 174, s.bTrggrStopOffered);
    GetBytes(b, 181, s.reserved181);
    s.iTrggrStopDirection = GetI32(b, 184);
    s.bTrggrStopValueShown = b[188];
    GetBytes(b, 189, s.bTrggrStopDirOffered);
    s.reserved191 = b[191];
    s.sIOLimit[0].dLower = GetF64(b, 192);
    s.sIOLimit[0].dUpper = GetF64(b, 200);
    s.sIOLimit[1].dLower = GetF64(b, 208);
    s.sIOLimit[1].dUpper = GetF64(b, 216);
    s.uCheckSize = GetU32(b, 224);
    s.uCheckSum = GetU32(b, 228);
    s.uCheckWeightedSum = GetU32(b, 232);
    GetBytes(b, 236, s.reserved236);
    return s;
}

bool MeasureAdjustStruct::CheckFieldsValid() const {
    // Serializes the record as it stands, check fields included, and hands that block to
    // VerifySettingsCheck at CHECK_OFFSET.
    const std::array<std::uint8_t, SIZE> bytes = ToBytes();
    return VerifySettingsCheck(bytes, CHECK_OFFSET);
}
