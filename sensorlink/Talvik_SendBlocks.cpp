// Configuration block envelope (IDs, block check, validation, write frames) and the long-status
// answer.
#include <algorithm>

#include "sensorlink/Talvik_Send.h"
#include "sensorlink/WireBytes.h"

namespace {

// Byte positions in a 40-byte block frame: 0 to 5 hold start, command, the two address bytes,
// length and block number. The 32-byte block runs from 6 to 37, with its four sum bytes at 34 to
// 37. The frame check fills 38 and 39.
constexpr std::size_t kBlockStart = 6;      // frame byte of the block ID
constexpr std::size_t kBlockSize = 32;      // ID, 27 content bytes, 4 check bytes
constexpr std::size_t kBlockSumStart = 34;  // frame byte of s1 high
constexpr std::size_t kFrameCheckStart = 38;
// A spoiled write adds this to each sum byte modulo 256. Being nonzero, it changes all four bytes,
// e.g. 0x40 becomes 0x0D.
constexpr std::uint8_t kSpoil = 0xCD;

// Known means the ID of one of the eight blocks or of the empty block 4. 0x00 and 0xFF are
// neither, so an unset ID also counts as unknown.
bool IsKnownId(std::uint8_t id) {
    return id == CTalvik_Send::EMPTY_BLOCK_ID || std::any_of(ConfigBlockTable.begin(), ConfigBlockTable.end(),
                                                             [id](const auto& b) { return b.byId == id; });
}

// Diagnostic texts, each 41 characters wide so that they line up in the sensor log.
constexpr const char* kMsgValid = "Block vollständig I.O. wird verwendet!   ";
constexpr const char* kMsgEmpty = "Block-Str ist Leer! Alles 0x00 or 0xFF   ";
constexpr const char* kMsgIdNotSet = "Block ID ist nicht gesetzt 0x00 or 0xFF  ";
constexpr const char* kMsgIdUnknown = "Block ID ist nicht bekannt!              ";
constexpr const char* kMsgSum = "          CheckSumme stimmt nicht!       ";
constexpr const char* kMsgWeightedSum = "GewichteteCheckSumme stimmt nicht!       ";
constexpr const char* kMsgNotThisBlock = "Rahmen ist nicht der angefragte Block!   ";

// BLOCK_EMPTY gives its text alone. Every other result gets 20 tabs and a blank, then one text per
// set bit in the order below, so result 12 appends the weighted-sum text before the sum text.
std::string ValidationMessage(int result) {
    if (result == CTalvik_Send::BLOCK_EMPTY) return kMsgEmpty;
    std::string message(20, '\t');
    message += ' ';
    if (result == 0) return message + kMsgValid;
    if (result & CTalvik_Send::BLOCK_NOT_THIS_BLOCK) message += kMsgNotThisBlock;
    if (result & CTalvik_Send::BLOCK_WEIGHTED_SUM_WRONG) message += kMsgWeightedSum;
    if (result & CTalvik_Send::BLOCK_SUM_WRONG) message += kMsgSum;
    if (result & CTalvik_Send::BLOCK_ID_UNKNOWN) message += kMsgIdUnknown;
    if (result & CTalvik_Send::BLOCK_ID_NOT_SET) message += kMsgIdNotSet;
    return message;
}

// The sums cover frame bytes 6 to 33 (the ID and 27 content bytes), so frame must hold at least 34
// bytes; callers pass padded frames.
std::array<std::uint8_t, 4> BlockCheckOf(std::string_view frame) {
    return CTalvik_Send::ComputeBlockCheck(wire::AsBytes(frame).subspan<kBlockStart, 28>());
}

// The long-status answer: where its fields stand.
constexpr std::size_t kStatusAddress = 3;
constexpr std::size_t kStatusDataLength = 4;
constexpr std::size_t kStatusOk = 5;
constexpr std::size_t kStatusFlags = 6;
constexpr std::size_t kStatusStatorId = 7;
constexpr std::size_t kStatusStatorRev = 8;
constexpr std::size_t kStatusRotorId = 9;
constexpr std::size_t kStatusRotorRev = 10;
constexpr std::size_t kStatusWatchdog = 18;

}  // namespace

std::uint8_t CTalvik_Send::BlockIdOf(std::uint8_t blockNumber) {
    if (blockNumber == CTalvik_Send::EMPTY_BLOCK_NUMBER) return CTalvik_Send::EMPTY_BLOCK_ID;
    const int entry = BlockEntryOf(blockNumber);
    return entry < 0 ? 0xFF : ConfigBlockTable[static_cast<std::size_t>(entry)].byId;
}

int CTalvik_Send::BlockEntryOf(std::uint8_t blockNumber) {
    for (std::size_t i = 0; i < ConfigBlockTable.size(); ++i)
        if (ConfigBlockTable[i].byNumber == blockNumber) return static_cast<int>(i);
    return -1;
}

std::string CTalvik_Send::PadAnswer(std::string_view answer) {
    std::string padded(answer);
    if (padded.size() < static_cast<std::size_t>(LEN_BLOCK_FRAME)) padded.resize(LEN_BLOCK_FRAME, ' ');
    return padded;
}

// Fletcher-style sums: s1 adds each byte and s2 adds each new s1, both kept within 16 bits (s2 by
// taking 65535 off). Example: ID 0x40 then 0x01 give s1 0x40, s2 0x40, then s1 0x41, s2 0x81.
std::array<std::uint8_t, 4> CTalvik_Send::ComputeBlockCheck(std::span<const std::uint8_t, 28> idAndContent) {
    unsigned s1 = 0;
    unsigned s2 = 0;
    for (std::uint8_t b : idAndContent) {
        s1 += b;
        if (s1 > 65535) s1 -= 65536;
        s2 += s1;
        if (s2 > 65535) s2 -= 65535;
    }
    return {static_cast<std::uint8_t>(s1 >> 8), static_cast<std::uint8_t>(s1),
            static_cast<std::uint8_t>(s2 >> 8), static_cast<std::uint8_t>(s2)};
}

// An all-0x00 or all-0xFF block is BLOCK_EMPTY with no further check; otherwise the bits add up.
// An ID of 0xFF gives 3 (not set plus unknown) before the sums are judged. A short answer is
// judged on its blank padding, which is never empty.
int CTalvik_Send::ValidateBlock(std::string_view answer, std::string* message) {
    const std::string frame = PadAnswer(answer);
    const auto block = wire::AsBytes(frame).subspan(kBlockStart, kBlockSize);
    const bool allFF = std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0xFF; });
    const bool all00 = std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0x00; });
    int result = 0;
    if (allFF || all00) {
        result = BLOCK_EMPTY;
    } else {
        const std::uint8_t id = block[0];
        if (id == 0x00 || id == 0xFF) result += BLOCK_ID_NOT_SET;
        if (!IsKnownId(id)) result += BLOCK_ID_UNKNOWN;
        const auto sums = BlockCheckOf(frame);
        if (sums[0] != block[28] || sums[1] != block[29]) result += BLOCK_SUM_WRONG;
        if (sums[2] != block[30] || sums[3] != block[31]) result += BLOCK_WEIGHTED_SUM_WRONG;
    }
    if (message) *message = ValidationMessage(result);
    return result;
}

// Records the raw answer as read trace, then validates the padded copy. A frame of the wrong
// length, or one whose ID belongs to another known block (the empty block's 0x15 included), gets
// BLOCK_NOT_THIS_BLOCK. An unknown ID is left to BLOCK_ID_UNKNOWN, and an empty block stays
// BLOCK_EMPTY alone.
int CTalvik_Send::CheckBlockAnswer(std::string_view answer, int entry, std::string* message) {
    TalSendBlockEntry& e = m_aBlock[entry];
    e.strReadTrace = std::string(answer);
    const std::string padded = PadAnswer(answer);
    int result = ValidateBlock(padded);
    if (result != BLOCK_EMPTY) {
        const std::uint8_t id = wire::At(padded, kBlockStart);
        const bool otherBlock = IsKnownId(id) && id != ConfigBlockTable[static_cast<std::size_t>(entry)].byId;
        if (answer.size() != static_cast<std::size_t>(LEN_BLOCK_FRAME) || otherBlock)
            result |= BLOCK_NOT_THIS_BLOCK;
    }
    e.nReadResult = result;
    if (message) *message = ValidationMessage(result);
    return result;
}

void CTalvik_Send::PrepareWriteFrame(std::string* frame, std::uint8_t blockNumber) {
    BuildAck(nullptr, false);  // a write is answered by an acknowledgement
    // The expectation is set even when frame is null. Bytes 0 and 4 and the block content keep
    // what the stored answer held; an unknown block number writes ID 0xFF.
    if (!frame) return;
    *frame = PadAnswer(*frame);
    wire::Put(*frame, 1, CMD_WRITE_CONFIG);
    wire::Put(*frame, 2, m_abyAddress[0]);
    wire::Put(*frame, 3, m_abyAddress[1]);
    wire::Put(*frame, 5, blockNumber);
    wire::Put(*frame, kBlockStart, BlockIdOf(blockNumber));
}

// Pads or cuts to 40 bytes, writes fresh sums into 34 to 37, then writes the frame check over
// bytes 1 to 37 into 38 and 39. The frame check is computed after spoiling, so a spoiled frame
// passes the frame check but fails the block sums.
std::string CTalvik_Send::BuildWriteFrame(std::string_view frame, bool spoil) {
    std::string raw = PadAnswer(frame).substr(0, LEN_BLOCK_FRAME);
    const auto sums = BlockCheckOf(raw);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const std::uint8_t sum = spoil ? static_cast<std::uint8_t>(sums[i] + kSpoil) : sums[i];
        wire::Put(raw, kBlockSumStart + i, sum);
    }
    const auto check = ComputeCheck(wire::AsBytes(raw).subspan(1, kFrameCheckStart - 1));
    wire::Put(raw, kFrameCheckStart, check[0]);
    wire::Put(raw, kFrameCheckStart + 1, check[1]);
    std::string out;
    StuffFrame(&out, raw);
    return out;
}

bool CTalvik_Send::DecodeStatusLong(std::string_view answer, SENSORRECORD& record, int* result) const {
    // The fields end at byte 17; the watchdog byte and the check bytes follow. A shorter text cannot
    // be decoded. One that holds the fields but stops before its watchdog byte reads that time as 0,
    // and its frame check, which it does not hold, is not judged; a whole answer must pass the check.
    constexpr std::size_t kFieldsEnd = kStatusWatchdog;
    int r = 0;
    // The checks run in order and the first failure decides. Too short comes first. Next is a
    // wrong start, command or length byte; the length byte must be 14, the 21 bytes less start,
    // command, two address, length and two check bytes. Last come wrong check bytes over the first
    // 21 bytes, a check that an 18- to 20-byte text skips.
    if (answer.size() < kFieldsEnd) {
        r = ANSWER_LENGTH_WRONG;
    } else if (wire::At(answer, 0) != STX || wire::At(answer, 1) != CMD_STATUS_LONG ||
               wire::At(answer, kStatusDataLength) != LEN_STATUS_LONG - 7) {
        r = ANSWER_NOT_EXPECTED;
    } else if (answer.size() >= static_cast<std::size_t>(LEN_STATUS_LONG)) {
        r = CheckAnswer(answer.substr(0, LEN_STATUS_LONG));
    }
    if (result) *result = r;
    if (r != 0) return false;

    // Flag bits: 0 and 1 give the calibration state, 2 and 3 the support info, 5 no digital input,
    // 6 AMX USB and 7 OEM; bit 4 is not read. Example: 0xA6 gives state 2, support 1, no digital
    // input and OEM.
    const std::uint8_t flags = wire::At(answer, kStatusFlags);
    record.byAddress = wire::At(answer, kStatusAddress);
    record.byOkByte = wire::At(answer, kStatusOk);
    record.byCalibState = flags & 0x03;
    record.bySupportInfo = (flags >> 2) & 0x03;
    record.bNoDigitalInput = (flags & 0x20) != 0;
    record.bAmxUsb = (flags & 0x40) != 0;
    record.bOem = (flags & 0x80) != 0;
    record.byStatorId = wire::At(answer, kStatusStatorId);
    record.byStatorRev = wire::At(answer, kStatusStatorRev);
    // Bit 7 of the rotor ID and revision bytes is dropped.
    record.byRotorId = wire::At(answer, kStatusRotorId) & 0x7F;
    record.byRotorRev = wire::At(answer, kStatusRotorRev) & 0x7F;
    record.byWatchdogT = answer.size() > kStatusWatchdog ? wire::At(answer, kStatusWatchdog) : 0;
    return true;
}

// The trace is copied before the move into frame; in the other order the trace would receive a
// moved-from string.
void CTalvik_Send::KeepWriteTrace(std::string& frame, std::string&& edited, int entry) {
    m_aBlock[entry].strWriteTrace = edited;
    frame = std::move(edited);
}
