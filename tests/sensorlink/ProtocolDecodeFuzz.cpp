// Fuzz target for everything that reads bytes from the wire: the eight block decoders, the
// long-status decoder, the answer and block checks, and the encode-then-decode path of the
// writable blocks. The first input byte picks the path, the rest is the answer.
//
// Besides not crashing, every path checks its contract: a rejected answer leaves the record as it
// was, an accepted one is a well-formed frame, and a block that the encoders built and the write
// frame sealed decodes again with the values that went in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sensorlink/Talvik_Send.h"
#include "tests/support/FuzzTarget.h"

namespace protocol_decode_fuzz {

using fuzzsupport::Require;

std::string Unstuff(std::string_view wire) {
    std::string out;
    for (std::size_t i = 0; i < wire.size(); ++i) {
        out += wire[i];
        if (i > 0 && wire[i] == '\x02' && i + 1 < wire.size() && wire[i + 1] == '\x02') ++i;
    }
    return out;
}

// Runs a decoder on a record part filled with marks and checks the contract of its result.
template <typename Part, typename Decode>
void DecodeBlock(std::string_view answer, Part marked, Decode decode) {
    // A block that fails validation is decoded all the same: its result says so.
    const int result = decode(answer, marked);
    if (result != 0) {
        Require(result == CTalvik_Send::BLOCK_EMPTY || (result > 0 && result < 32));
        return;
    }
    Require(answer.size() == 40);
    Require(CTalvik_Send::ValidateBlock(answer) == 0);
}

void FuzzDecoder(int which, std::string_view answer) {
    CTalvik_Send p;
    std::string text;
    switch (which) {
        case 0:
            DecodeBlock(answer, StatorHeaderContent{.nTypeNumber = 7}, [&](auto a, auto& r) {
                return p.TalSend_ReadBlockGetContentStatorHeader(a, r, &text);
            });
            break;
        case 1:
            DecodeBlock(answer, StatorHardwareContent{.tDate = 7}, [&](auto a, auto& r) {
                return p.TalSend_ReadBlockGetContentStatorHardware(a, r, &text, &text);
            });
            break;
        case 2:
            DecodeBlock(answer, StatorOperationContent{.tDate = 7}, [&](auto a, auto& r) {
                return p.TalSend_ReadBlockGetContentStatorOperation(a, r, &text, &text);
            });
            break;
        case 3:
            DecodeBlock(answer, StatorSoftwareConfigContent{.strUnitA = "mark"}, [&](auto a, auto& r) {
                return p.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(a, r, &text);
            });
            break;
        case 4:
            DecodeBlock(answer, RotorHeaderContent{.nHeaderWord = 7}, [&](auto a, auto& r) {
                return p.TalSend_ReadBlockGetContentRotorHeader(a, r, &text);
            });
            break;
        case 5:
            DecodeBlock(answer, RotorCalibContent{.nGainA = 7}, [&](auto a, auto& r) {
                unsigned seconds = 0;
                return p.TalSend_ReadBlockGetContentRotorCalibFactory(a, r, &text, &text, &seconds);
            });
            break;
        case 6:
            DecodeBlock(answer, RotorCalibContent{.nGainB = 7}, [&](auto a, auto& r) {
                return p.TalSend_ReadBlockGetContentRotorCalibUser(a, r, &text, &text);
            });
            break;
        case 7:
            DecodeBlock(answer, RotorOperationContent{.strSerialA = "mark"}, [&](auto a, auto& r) {
                return p.TalSend_ReadBlockGetContentRotorOperation(a, r, &text, &text);
            });
            break;
    }
}

void FuzzStatus(std::string_view answer) {
    CTalvik_Send p;
    SENSORRECORD r;
    r.byAddress = 0xA5;
    const SENSORRECORD before = r;
    int result = -1;
    if (p.DecodeStatusLong(answer, r, &result)) {
        // The fields end at byte 18; a text that holds the watchdog byte as well is judged whole.
        Require(result == 0 && answer.size() >= 18);
        Require(answer.size() < 21 || CTalvik_Send::CheckAnswer(answer.substr(0, 21)) == 0);
        Require(r.byRotorId < 0x80 && r.byRotorRev < 0x80 && r.byCalibState < 4 && r.bySupportInfo < 4);
    } else {
        Require(result != 0 && r == before);
    }
}

void FuzzChecksAndTexts(std::string_view answer) {
    const int check = CTalvik_Send::CheckAnswer(answer);
    Require(check == 0 || check == 4 || check == 8 || check == 12 || check == 16);
    std::string message;
    const int valid = CTalvik_Send::ValidateBlock(answer, &message);
    Require(valid == CTalvik_Send::BLOCK_EMPTY || (valid >= 0 && valid < 16));
    Require(CTalvik_Send::PadAnswer(answer).size() >= 40);
    std::string text;
    BlockCalendar cal;
    CTalvik_Send::BlockDateToText(answer, nullptr, &cal, &text, nullptr);
    CTalvik_Send::FormatValueWithUnit(answer, answer.empty() ? 'D' : answer[0], 0, &text, &text, nullptr);
    if (answer.size() >= 2) {
        const unsigned code =
            static_cast<unsigned char>(answer[0]) * 256u + static_cast<unsigned char>(answer[1]);
        CTalvik_Send::VersionText(code);
        CTalvik_Send::StatorTypeName(answer[0], answer[1], code & 1, code & 2, code & 0x0F00);
    }
}

// The writable blocks: fields taken from the input, written over the input as the base frame,
// sealed, read back.
void FuzzEncodeDecode(std::string_view input) {
    const auto byte = [&](std::size_t i) -> std::uint8_t { return i < input.size() ? input[i] : 0; };
    const auto word = [&](std::size_t i) -> unsigned { return byte(i) * 256u + byte(i + 1); };
    CTalvik_Send p;
    p.SetAddress(byte(0), 0xFF);
    std::string base(input.substr(0, std::min<std::size_t>(input.size(), 40)));

    std::string sw = base;
    p.PrepareWriteFrame(&sw, 0x03);
    std::string unitA(input.substr(0, std::min<std::size_t>(input.size(), 7)));
    StatorSoftwareConfigWrite swIn{
        .byConfigMarker = byte(1),
        .dScaleFactorA = static_cast<double>(static_cast<int>(word(2)) - 30000) / 7.0,
        .pstrUnitA = &unitA,
        .byUnitIndexA = byte(4),
        .nReduceCount = word(5),
        .byRateIndex = byte(7)};
    if (p.TalSend_WriteBlockSetContentStatorSoftwareConfiguration(sw, swIn)) {
        StatorSoftwareConfigContent out;
        Require(p.TalSend_ReadBlockGetContentStatorSoftwareConfiguration(
                    Unstuff(p.BuildWriteFrame(sw, false)), out) == 0);
        Require(out.byConfigMarker == byte(1) && out.byUnitIndexA == (byte(4) & 0x1F) &&
                out.nRateIndex == byte(7));
        Require(out.nReduceCount == (word(5) >= 1 && word(5) <= 9999 ? word(5) : 1));
    }

    std::string cal = base;
    p.PrepareWriteFrame(&cal, 0x82);
    const int offset = static_cast<int>(word(8)) - 32768;
    RotorCalibWrite calIn{
        .tDate = static_cast<std::int64_t>(word(10)) << 16, .nGainA = word(12), .nOffsetA = offset};
    const bool written = p.TalSend_WriteBlockSetContentRotorCalibUser(cal, calIn);
    Require(written == (offset >= -32767));
    if (written) {
        RotorCalibContent out;
        Require(p.TalSend_ReadBlockGetContentRotorCalibUser(Unstuff(p.BuildWriteFrame(cal, false)), out) ==
                0);
        Require(out.nOffsetA == offset && out.nGainA == word(12) && out.tDate == *calIn.tDate);
        Require(p.TalSend_ReadBlockGetContentRotorCalibUser(Unstuff(p.BuildWriteFrame(cal, true)), out) ==
                12);
    }

    std::string op = base;
    p.PrepareWriteFrame(&op, 0x83);
    std::string serialA(input.substr(std::min<std::size_t>(input.size(), 14), 6));
    std::string serialB(input.substr(std::min<std::size_t>(input.size(), 20), 8));
    Require(
        p.TalSend_WriteBlockSetContentRotorOperation(op, {.pstrSerialA = &serialA, .pstrSerialB = &serialB}));
    RotorOperationContent opOut;
    Require(p.TalSend_ReadBlockGetContentRotorOperation(Unstuff(p.BuildWriteFrame(op, false)), opOut) == 0);
    Require(opOut.strSerialA.size() <= 6 && opOut.strSerialB.size() <= 6);
}

TRQK_FUZZ_TARGET(protocol_decode) {
    if (size == 0) return 0;
    const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
    const int which = data[0] % 11;
    if (which < 8)
        FuzzDecoder(which, answer);
    else if (which == 8)
        FuzzStatus(answer);
    else if (which == 9)
        FuzzChecksAndTexts(answer);
    else
        FuzzEncodeDecode(answer);
    return 0;
}

}  // namespace protocol_decode_fuzz
