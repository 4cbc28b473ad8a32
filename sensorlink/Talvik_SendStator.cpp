// The four stator configuration blocks: header (0x10), hardware (0x12), operation (0x13) and
// software configuration (0x14).
#include "platform/Utf8.h"
#include "sensorlink/BlockFields.h"
#include "sensorlink/Talvik_Send.h"

using namespace blockfield;

namespace {

// Reads the stator blocks of a sensor answer into content structs, and edits the stator blocks of
// a frame from write structs. Each reader checks the answer with CheckBlockAnswer and then decodes
// every field from a padded copy whatever the result, so the caller gets both the values and the
// status. Each writer first checks that its set values fit, then changes only the fields whose
// optional is set, on a padded copy, and passes that copy to KeepWriteTrace with the original
// frame. Scale factors go through the shared m_Float32 member, where Encode must run before
// GetWireBytes.
constexpr int kUnitTextLength = 5;
// Upper bound of the reduce count: a read value of 0 or above this yields 1.
constexpr unsigned kMaxReduceCount = 9999;

// A unit text of the software configuration: five Latin-1 bytes, a 0 byte ends it, blanks around
// it do not count.
std::string ReadUnitText(std::string_view frame, int offset) {
    // Offsets count from kBlockStart. The bytes 'k', 'N', 0, 'x', 'x' read as "kN", because the
    // text ends at the first 0 byte.
    std::string bytes(frame.substr(kBlockStart + offset, kUnitTextLength));
    // With no 0 byte, find returns npos and all five bytes stay.
    bytes = bytes.substr(0, bytes.find('\0'));
    return plat::EncodeUtf8(wire::Trim(wire::FromLatin1(bytes)));
}

// Trims the caller's text in place and writes its first five characters, blank-padded.
void WriteUnitText(std::string& frame, int offset, std::string& text) {
    // The caller's string gets the whole trimmed text, even past five characters, while the frame
    // gets at most five.
    const std::u32string trimmed = wire::Trim(plat::DecodeUtf8(text));
    text = plat::EncodeUtf8(trimmed);
    // Cuts by code points before the Latin-1 conversion, then pads with blanks, so "N·m" is
    // written as 'N', '·', 'm', ' ', ' '.
    std::string bytes = wire::ToLatin1(std::u32string_view(trimmed).substr(0, kUnitTextLength));
    bytes.resize(kUnitTextLength, ' ');
    for (int i = 0; i < kUnitTextLength; ++i) SetByte(frame, offset + i, static_cast<std::uint8_t>(bytes[i]));
}

void WriteDate(std::string& frame, const std::optional<std::int64_t>& date) {
    // An unset date leaves the frame as it is. The narrowing cast relies on the caller's FitsDate
    // check.
    if (date) SetU32(frame, 1, static_cast<std::uint32_t>(*date));
}

void WriteByte(std::string& frame, int offset, const std::optional<std::uint8_t>& value) {
    // An unset optional keeps the frame's byte.
    if (value) SetByte(frame, offset, *value);
}

}  // namespace

int CTalvik_Send::TalSend_ReadBlockGetContentStatorHeader(std::string_view answer, StatorHeaderContent& out,
                                                          std::string* message) {
    // A failed check is only reported: the fields are still decoded, and the status is returned as
    // given.
    const int result = CheckBlockAnswer(answer, BLOCK_ST_HEADER, message);
    const std::string padded = PadAnswer(answer);  // a short answer reads blanks
    out.nTypeNumber = U24(padded, 1);
    out.nSerialNumber = U32(padded, 4);
    out.bySensorIndex = Byte(padded, 8);
    out.bySensorCount = Byte(padded, 9);
    return result;
}

int CTalvik_Send::TalSend_ReadBlockGetContentStatorHardware(std::string_view answer,
                                                            StatorHardwareContent& out, std::string* dateText,
                                                            std::string* message) {
    const int result = CheckBlockAnswer(answer, BLOCK_ST_HARDWARE, message);
    const std::string padded = PadAnswer(answer);  // a short answer reads blanks
    // Cleared first, so the caller sees a zeroed calendar instead of stale values when
    // BlockDateToText returns without filling it.
    out.tmDate = {};
    BlockDateToText(padded, &out.tDate, &out.tmDate, dateText, nullptr);
    out.byHardwareOption = Byte(padded, 10);
    out.byPulseCode = Byte(padded, 11);
    return result;
}

int CTalvik_Send::TalSend_ReadBlockGetContentStatorOperation(std::string_view answer,
                                                             StatorOperationContent& out,
                                                             std::string* dateText, std::string* message) {
    const int result = CheckBlockAnswer(answer, BLOCK_ST_OPERATION, message);
    const std::string padded = PadAnswer(answer);  // a short answer reads blanks
    out.tmDate = {};
    BlockDateToText(padded, &out.tDate, &out.tmDate, dateText, nullptr);
    out.byOperation6 = Byte(padded, 6);
    // Byte 6 is delivered both whole and as its bit 0. Byte 9 is delivered only as its bit 0.
    out.bOperation6Bit0 = (Byte(padded, 6) & 0x01) != 0;
    out.byAddress = Byte(padded, 7);
    out.bOperation9Bit0 = (Byte(padded, 9) & 0x01) != 0;
    out.byBaudCode = Byte(padded, 10);
    out.byOperation11 = Byte(padded, 11);
    out.byOperation12 = Byte(padded, 12);
    // Two 16-bit low-pass values follow, at offsets 13 and 15.
    out.nLowPassA = U16(padded, 13);
    out.nLowPassB = U16(padded, 15);
    return result;
}

int CTalvik_Send::TalSend_ReadBlockGetContentStatorSoftwareConfiguration(std::string_view answer,
                                                                         StatorSoftwareConfigContent& out,
                                                                         std::string* message) {
    const int result = CheckBlockAnswer(answer, BLOCK_ST_SOFTWARECONFIG, message);
    const std::string padded = PadAnswer(answer);  // a short answer reads blanks
    out.byConfigMarker = Byte(padded, 1);
    // Each scale factor is four wire bytes, decoded by m_Float32.
    out.dScaleFactorA = m_Float32.Decode(Byte(padded, 2), Byte(padded, 3), Byte(padded, 4), Byte(padded, 5));
    out.dScaleFactorB = m_Float32.Decode(Byte(padded, 6), Byte(padded, 7), Byte(padded, 8), Byte(padded, 9));
    out.strUnitA = ReadUnitText(padded, 10);
    out.strUnitB = ReadUnitText(padded, 15);
    // Bytes 20 and 21 each pack a 5-bit unit index (0 to 31) under a 3-bit decimal count (0 to 7).
    // For example, 0x45 gives index 5 and 2 decimals.
    out.byUnitIndexA = Byte(padded, 20) & 0x1F;
    out.byDecimalsA = Byte(padded, 20) >> 5;
    out.byUnitIndexB = Byte(padded, 21) & 0x1F;
    out.byDecimalsB = Byte(padded, 21) >> 5;
    const std::uint8_t a = Byte(padded, 22);
    const std::uint8_t b = Byte(padded, 23);
    // Bytes 22 and 23 each pack averaging in bits 0 to 3, the display switch in bits 4 and 5,
    // scaling in bit 6 and sign in bit 7.
    out.byAveragingA = a & 0x0F;
    out.byAveragingB = b & 0x0F;
    out.byDisplaySwitchA = (a >> 4) & 0x03;
    out.byDisplaySwitchB = (b >> 4) & 0x03;
    // A channel's software scaling counts only in a block that validates.
    out.bScalingOnA = (a & 0x40) != 0 && result == 0;
    out.bScalingOnB = (b & 0x40) != 0 && result == 0;
    out.bSignA = (a & 0x80) != 0;
    out.bSignB = (b & 0x80) != 0;
    const unsigned reduce = U16(padded, 24);
    // 0 and values above 9999 both read as 1. For example, 10000 gives 1, and 250 stays 250.
    out.nReduceCount = reduce == 0 || reduce > kMaxReduceCount ? 1 : reduce;
    out.nRateIndex = Byte(padded, 26);
    return result;
}

bool CTalvik_Send::TalSend_WriteBlockSetContentStatorOperation(std::string& frame,
                                                               const StatorOperationWrite& in) {
    // All range checks run before any edit, so a false return leaves frame as it was.
    if (!FitsDate(in.tDate) || !Fits16(in.nLowPassA) || !Fits16(in.nLowPassB)) return false;
    // Edits go to a padded copy, and fields whose optional is unset keep the frame's bytes.
    std::string edited = PadAnswer(frame);
    WriteDate(edited, in.tDate);
    WriteByte(edited, 6, in.byOperation6);
    WriteByte(edited, 7, in.byAddress);
    // Only the value 1 sets bit 0, and any other set value clears it. The other bits of byte 9
    // stay.
    if (in.nOperation9Bit0) SetBits(edited, 9, 0x01, *in.nOperation9Bit0 == 1 ? 0x01 : 0x00);
    WriteByte(edited, 10, in.byBaudCode);
    WriteByte(edited, 11, in.byOperation11);
    WriteByte(edited, 12, in.byOperation12);
    if (in.nLowPassA) SetU16(edited, 13, *in.nLowPassA);
    if (in.nLowPassB) SetU16(edited, 15, *in.nLowPassB);
    // KeepWriteTrace receives the original frame, the edited copy and the block id.
    KeepWriteTrace(frame, std::move(edited), BLOCK_ST_OPERATION);
    return true;
}

bool CTalvik_Send::TalSend_WriteBlockSetContentStatorSoftwareConfiguration(
    std::string& frame, const StatorSoftwareConfigWrite& in) {
    // Both factors are encoded before the frame copy is made, so a failed Encode returns false
    // with frame unchanged.
    if (!Fits16(in.nReduceCount)) return false;
    std::optional<std::array<std::uint8_t, 4>> factorA;
    std::optional<std::array<std::uint8_t, 4>> factorB;
    if (in.dScaleFactorA) {
        if (!m_Float32.Encode(&*in.dScaleFactorA)) return false;
        // m_Float32 keeps only its latest encoding, so factor A's bytes are copied out before B is
        // encoded.
        factorA = m_Float32.GetWireBytes();
    }
    if (in.dScaleFactorB) {
        if (!m_Float32.Encode(&*in.dScaleFactorB)) return false;
        factorB = m_Float32.GetWireBytes();
    }

    std::string edited = PadAnswer(frame);
    WriteByte(edited, 1, in.byConfigMarker);
    for (int i = 0; i < 4; ++i) {
        if (factorA) SetByte(edited, 2 + i, (*factorA)[i]);
        if (factorB) SetByte(edited, 6 + i, (*factorB)[i]);
    }
    // WriteUnitText trims the caller's strings in place through these pointers.
    if (in.pstrUnitA) WriteUnitText(edited, 10, *in.pstrUnitA);
    if (in.pstrUnitB) WriteUnitText(edited, 15, *in.pstrUnitB);
    if (in.byUnitIndexA) SetBits(edited, 20, 0x1F, *in.byUnitIndexA);
    if (in.byUnitIndexB) SetBits(edited, 21, 0x1F, *in.byUnitIndexB);
    // The decimal count moves to bits 5 to 7, so 2 becomes 0x40. Bits shifted past bit 7 are lost
    // by the cast.
    if (in.byDecimalsA) SetBits(edited, 20, 0xE0, static_cast<std::uint8_t>(*in.byDecimalsA << 5));
    if (in.byDecimalsB) SetBits(edited, 21, 0xE0, static_cast<std::uint8_t>(*in.byDecimalsB << 5));
    if (in.byAveragingA) SetBits(edited, 22, 0x0F, *in.byAveragingA);
    if (in.byAveragingB) SetBits(edited, 23, 0x0F, *in.byAveragingB);
    if (in.byDisplaySwitchA) SetBits(edited, 22, 0x30, static_cast<std::uint8_t>(*in.byDisplaySwitchA << 4));
    if (in.byDisplaySwitchB) SetBits(edited, 23, 0x30, static_cast<std::uint8_t>(*in.byDisplaySwitchB << 4));
    // An optional that is set to false still clears the bit; only an unset one leaves it as it is.
    if (in.bScalingOnA) SetBits(edited, 22, 0x40, *in.bScalingOnA ? 0x40 : 0x00);
    if (in.bScalingOnB) SetBits(edited, 23, 0x40, *in.bScalingOnB ? 0x40 : 0x00);
    if (in.bSignA) SetBits(edited, 22, 0x80, *in.bSignA ? 0x80 : 0x00);
    if (in.bSignB) SetBits(edited, 23, 0x80, *in.bSignB ? 0x80 : 0x00);
    if (in.nReduceCount) SetU16(edited, 24, *in.nReduceCount);
    WriteByte(edited, 26, in.byRateIndex);
    KeepWriteTrace(frame, std::move(edited), BLOCK_ST_SOFTWARECONFIG);
    return true;
}
