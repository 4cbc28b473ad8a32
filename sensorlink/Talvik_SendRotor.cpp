// The four rotor configuration blocks: header (0x40), factory and user calibration (0x41, 0x42)
// and operation (0x43).
#include <algorithm>
#include <charconv>

#include "platform/Utf8.h"
#include "sensorlink/BlockFields.h"
#include "sensorlink/Talvik_Send.h"

using namespace blockfield;

namespace {

// Gain and control words are read as multiples of 1/32768: 0x8000 reads 1.0 and 0x4000 reads 0.5.
constexpr double kUnitGain = 32768.0;
// An uncertainty word counts ten-thousandths of a percent: 250 reads 0.025 %.
constexpr double kUncertaintyPerPercent = 10000.0;
// Both 0 and this value mean no uncertainty and read as code 0 and 0.0 %.
constexpr unsigned kNoUncertainty = 65535;

// The two serial numbers of the rotor operation block: six 6-bit codes each in offsets 17 to 25.
constexpr int kSerialStart = 17;
// Offsets count within the block, so the nine serial bytes are frame bytes 23 to 31, the span the
// operation decoder tests for all 0xFF.
constexpr int kSerialBytes = 9;
constexpr int kSerialLength = 6;
constexpr const char* kSerialUnset = "n.a.";

// The upper range code is the sensor's decimal code; its text read as a number (a hexadecimal
// letter ends the number, an empty text reads as 0).
double UpperRangeValue(unsigned code) {
    const std::string text = CTalvik_Send::VersionText(code);
    double value = 0.0;
    // The parse result is not checked: a text that does not start with a number leaves the 0.0 set
    // above.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Both outputs are written in every case, so no value from an earlier decode survives.
void ReadUncertainty(std::string_view frame, int offset, std::uint32_t& code, double& percent) {
    const unsigned u = U16(frame, offset);
    const bool none = u == 0 || u == kNoUncertainty;
    code = none ? 0 : u;
    percent = none ? 0.0 : u / kUncertaintyPerPercent;
}

// Serial A is the low six bits of offsets 17 to 22; the top two bits belong to serial B.
std::array<std::uint8_t, kSerialLength> SerialCodesA(std::string_view frame) {
    std::array<std::uint8_t, kSerialLength> c{};
    for (int i = 0; i < kSerialLength; ++i) c[i] = Byte(frame, kSerialStart + i) & 0x3F;
    return c;
}

// Characters 0 to 2 of serial B sit in the low bits of offsets 23 to 25; characters 3 to 5 are
// spread two bits at a time over the top bits of three bytes each.
std::array<std::uint8_t, kSerialLength> SerialCodesB(std::string_view frame) {
    std::array<std::uint8_t, kSerialLength> c{};
    for (int i = 0; i < 3; ++i) c[i] = Byte(frame, kSerialStart + kSerialLength + i) & 0x3F;
    // Character 3+i takes the top bits of offsets 17+3i to 19+3i, the first of them into bits 0
    // and 1. Example: top bits 01, 10, 11 at offsets 17 to 19 make code 1 + 8 + 48 = 57.
    for (int i = 0; i < 3; ++i) {
        std::uint8_t code = 0;
        for (int pair = 0; pair < 3; ++pair)
            code |= static_cast<std::uint8_t>((Byte(frame, kSerialStart + 3 * i + pair) >> 6) << (2 * pair));
        c[3 + i] = code;
    }
    return c;
}

// Leading and trailing blanks are cut, and six blank codes give an empty text.
std::string SerialText(const std::array<std::uint8_t, kSerialLength>& codes) {
    std::string text;
    for (std::uint8_t code : codes) text += CTalvik_Send::SixBitToChar(code);
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The six codes of a serial text as the block writes it. "n.a." (no serial) turns the caller's
// text into "??????", whose codes set every bit.
std::array<std::uint8_t, kSerialLength> SerialCodesOf(std::string& text) {
    if (text == kSerialUnset) text = "??????";
    // Only the first six characters of the trimmed text count. A shorter text is filled with
    // blanks, and a character at or above 0x80 gets code 63.
    std::u32string chars = wire::Trim(plat::DecodeUtf8(text));
    chars.resize(std::max<std::size_t>(chars.size(), kSerialLength), U' ');
    std::array<std::uint8_t, kSerialLength> codes{};
    for (int i = 0; i < kSerialLength; ++i)
        codes[i] = chars[i] < 0x80 ? CTalvik_Send::CharToSixBit(static_cast<char>(chars[i])) : 63;
    return codes;
}

// Mask 0x3F keeps to the bits SerialCodesA reads; the top two bits of offsets 17 to 22 belong to
// serial B.
void WriteSerialA(std::string& frame, const std::array<std::uint8_t, kSerialLength>& codes) {
    for (int i = 0; i < kSerialLength; ++i) SetBits(frame, kSerialStart + i, 0x3F, codes[i]);
}

// This is the inverse of SerialCodesB: code 57 for character 3 goes out as top bits 01, 10, 11 at
// offsets 17, 18 and 19.
void WriteSerialB(std::string& frame, const std::array<std::uint8_t, kSerialLength>& codes) {
    for (int i = 0; i < 3; ++i) SetBits(frame, kSerialStart + kSerialLength + i, 0x3F, codes[i]);
    for (int i = 0; i < 3; ++i)
        for (int pair = 0; pair < 3; ++pair)
            SetBits(frame, kSerialStart + 3 * i + pair, 0xC0,
                    static_cast<std::uint8_t>(((codes[3 + i] >> (2 * pair)) & 0x03) << 6));
}

// An absent value leaves the frame's bytes as they are.
void WriteU16(std::string& frame, int offset, const std::optional<std::uint32_t>& value) {
    if (value) SetU16(frame, offset, *value);
}

// The signed offset goes out as its 16-bit two's complement, e.g. -1 as 0xFFFF. FitsOffset has
// checked its range beforehand.
void WriteOffset(std::string& frame, int offset, const std::optional<std::int32_t>& value) {
    if (value) SetU16(frame, offset, static_cast<std::uint16_t>(*value));
}

}  // namespace

// Validation and bookkeeping come first; the fields are then read from the padded copy whatever
// the result. Channel A's quantity, range code and accuracy code sit at offsets 9 to 12, channel
// B's at 13 to 16.
int CTalvik_Send::TalSend_ReadBlockGetContentRotorHeader(std::string_view answer, RotorHeaderContent& out,
                                                         std::string* message) {
    const int result = CheckBlockAnswer(answer, BLOCK_RT_HEADER, message);
    const std::string padded = PadAnswer(answer);  // a short answer reads blanks
    out.nHeaderNumber = U24(padded, 1);
    out.nHeaderWord = U32(padded, 4);
    out.byHeaderByte8 = Byte(padded, 8);
    out.byQuantityA = Byte(padded, 9);
    out.nRangeCodeA = U16(padded, 10);
    out.dUpperRangeA = UpperRangeValue(out.nRangeCodeA);
    out.byAccuracyCodeA = Byte(padded, 12);
    out.byQuantityB = Byte(padded, 13);
    out.nRangeCodeB = U16(padded, 14);
    out.dUpperRangeB = UpperRangeValue(out.nRangeCodeB);
    out.byAccuracyCodeB = Byte(padded, 16);
    return result;
}

// Both calibration blocks share this layout, and entry only chooses which bookkeeping records the
// answer. The date stamp fills offsets 1 to 4, followed by the gain, offset and control words of
// channels A and B, then the nominal counts and the uncertainties.
int CTalvik_Send::DecodeRotorCalib(std::string_view answer, int entry, RotorCalibContent& out,
                                   std::string* dateText, std::string* message, unsigned* dateSeconds) {
    const int result = CheckBlockAnswer(answer, entry, message);
    const std::string padded = PadAnswer(answer);  // a short answer reads blanks
    out.tmDate = {};
    BlockDateToText(padded, &out.tDate, &out.tmDate, dateText, dateSeconds);
    out.nGainA = U16(padded, 5);
    out.dGainA = out.nGainA / kUnitGain;
    out.nOffsetA = BytesToInt16(Byte(padded, 7), Byte(padded, 8));
    out.nGainB = U16(padded, 9);
    out.dGainB = out.nGainB / kUnitGain;
    out.nOffsetB = BytesToInt16(Byte(padded, 11), Byte(padded, 12));
    out.nControlA = U16(padded, 13);
    out.dControlA = out.nControlA / kUnitGain;
    out.nControlB = U16(padded, 15);
    out.dControlB = out.nControlB / kUnitGain;
    out.nNominalCountA = U16(padded, 17);
    out.nNominalCountB = U16(padded, 19);
    ReadUncertainty(padded, 21, out.nUncertaintyA, out.dUncertaintyA);
    ReadUncertainty(padded, 23, out.nUncertaintyB, out.dUncertaintyB);
    return result;
}

int CTalvik_Send::TalSend_ReadBlockGetContentRotorCalibFactory(std::string_view answer,
                                                               RotorCalibContent& out, std::string* dateText,
                                                               std::string* message, unsigned* dateSeconds) {
    return DecodeRotorCalib(answer, BLOCK_RT_FACTORYCALIB, out, dateText, message, dateSeconds);
}

int CTalvik_Send::TalSend_ReadBlockGetContentRotorCalibUser(std::string_view answer, RotorCalibContent& out,
                                                            std::string* dateText, std::string* message,
                                                            unsigned* dateSeconds) {
    return DecodeRotorCalib(answer, BLOCK_RT_USERCALIB, out, dateText, message, dateSeconds);
}

// A serial span of nine 0xFF bytes reads as "n.a." for both serials. The blank padding of a short
// answer is not 0xFF, so it decodes as blank codes.
int CTalvik_Send::TalSend_ReadBlockGetContentRotorOperation(std::string_view answer,
                                                            RotorOperationContent& out, std::string* dateText,
                                                            std::string* message) {
    const int result = CheckBlockAnswer(answer, BLOCK_RT_OPERATION, message);
    const std::string padded = PadAnswer(answer);  // a short answer reads blanks
    out.tmDate = {};
    BlockDateToText(padded, &out.tDate, &out.tmDate, dateText, nullptr);
    const std::string_view serialBytes = std::string_view(padded).substr(kBlockStart + kSerialStart, kSerialBytes);
    if (serialBytes.find_first_not_of('\xFF') == std::string_view::npos) {
        out.strSerialA = kSerialUnset;
        out.strSerialB = kSerialUnset;
    } else {
        out.strSerialA = SerialText(SerialCodesA(padded));
        out.strSerialB = SerialText(SerialCodesB(padded));
    }
    return result;
}

// Every field is range-checked before anything changes, so a refusal leaves frame and trace
// untouched. Absent fields keep the frame's bytes, and the date goes out as 32 bits at offsets 1
// to 4.
bool CTalvik_Send::TalSend_WriteBlockSetContentRotorCalibFactory(std::string& frame,
                                                                 const RotorCalibWrite& in, bool userBlock) {
    const bool fits = FitsDate(in.tDate) && Fits16(in.nGainA) && Fits16(in.nGainB) && Fits16(in.nControlA) &&
                      Fits16(in.nControlB) && Fits16(in.nNominalCountA) && Fits16(in.nNominalCountB) &&
                      Fits16(in.nUncertaintyA) && Fits16(in.nUncertaintyB) && FitsOffset(in.nOffsetA) &&
                      FitsOffset(in.nOffsetB);
    if (!fits) return false;
    std::string edited = PadAnswer(frame);
    if (in.tDate) SetU32(edited, 1, static_cast<std::uint32_t>(*in.tDate));
    WriteU16(edited, 5, in.nGainA);
    WriteOffset(edited, 7, in.nOffsetA);
    WriteU16(edited, 9, in.nGainB);
    WriteOffset(edited, 11, in.nOffsetB);
    WriteU16(edited, 13, in.nControlA);
    WriteU16(edited, 15, in.nControlB);
    WriteU16(edited, 17, in.nNominalCountA);
    WriteU16(edited, 19, in.nNominalCountB);
    WriteU16(edited, 21, in.nUncertaintyA);
    WriteU16(edited, 23, in.nUncertaintyB);
    KeepWriteTrace(frame, std::move(edited), userBlock ? BLOCK_RT_USERCALIB : BLOCK_RT_FACTORYCALIB);
    return true;
}

// Same layout as the factory block; only the entry that records the frame differs.
bool CTalvik_Send::TalSend_WriteBlockSetContentRotorCalibUser(std::string& frame, const RotorCalibWrite& in) {
    return TalSend_WriteBlockSetContentRotorCalibFactory(frame, in, true);
}

bool CTalvik_Send::TalSend_WriteBlockSetContentRotorOperation(std::string& frame,
                                                              const RotorOperationWrite& in) {
    if (!FitsDate(in.tDate)) return false;
    std::string edited = PadAnswer(frame);
    if (in.tDate) SetU32(edited, 1, static_cast<std::uint32_t>(*in.tDate));
    if (in.pstrSerialA) WriteSerialA(edited, SerialCodesOf(*in.pstrSerialA));
    if (in.pstrSerialB) WriteSerialB(edited, SerialCodesOf(*in.pstrSerialB));
    KeepWriteTrace(frame, std::move(edited), BLOCK_RT_OPERATION);
    return true;
}
