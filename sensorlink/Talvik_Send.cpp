// Construction, request frames, frame check, byte stuffing, byte order and bits.
#include "sensorlink/Talvik_Send.h"

#include <vector>

#include "sensorlink/WireBytes.h"

namespace {

// Longer answers are rejected by CheckAnswer before any byte is inspected.
constexpr std::size_t kMaxAnswerLength = 41;
constexpr std::size_t kNackBufferMin = 11;  // 7 bytes, and each of 4 may be doubled

// Keeps the constructor's name loop and BlockDump's block loop within ConfigBlockTable.
static_assert(ConfigBlockTable.size() == CTalvik_Send::BLOCK_COUNT);

// Frame check: s1 is the byte sum modulo 256, s2 the running sum of s1 with end-around carry.
std::array<std::uint8_t, 2> FrameCheck(std::span<const std::uint8_t> bytes) {
    // Bytes {1,2} give s1 1 then 3 and s2 1 then 4, so the check is {3,4}; no bytes give {0,0}.
    unsigned s1 = 0;
    unsigned s2 = 0;
    for (std::uint8_t b : bytes) {
        s1 += b;
        if (s1 > 255) s1 -= 256;
        s2 += s1;
        // Subtracting 255 adds the carry back in: s2 250 plus s1 10 gives 5, where modulo 256
        // would give 4.
        if (s2 > 255) s2 -= 255;
    }
    return {static_cast<std::uint8_t>(s1), static_cast<std::uint8_t>(s2)};
}

}  // namespace

void AppendFrameCheck(std::string& frame) {
    // Byte 0, the STX, stays outside the check, and the two check bytes are appended unstuffed; an
    // empty frame gets {0,0}.
    const std::string_view body = frame.empty() ? std::string_view{} : std::string_view(frame).substr(1);
    const auto check = FrameCheck(wire::AsBytes(body));
    frame += static_cast<char>(check[0]);
    frame += static_cast<char>(check[1]);
}

// Takes up to length unstuffed bytes. From index from on, a doubled STX yields one byte; in strict
// mode a lone STX stops the scan as INCOMPLETE at the very end, since its partner may follow, and
// as BROKEN elsewhere. {STX,STX,5} with from 0 and length 2 gives {STX,5} and nUsed 3.
UnstuffResult UnstuffHead(std::string_view text, std::size_t length, std::size_t from, bool strict) {
    UnstuffResult r;
    std::size_t i = 0;
    while (r.strBytes.size() < length && i < text.size()) {
        const char c = text[i];
        if (i >= from && wire::At(text, i) == CTalvik_Send::STX) {
            const bool last = i + 1 >= text.size();
            if (!last && wire::At(text, i + 1) == CTalvik_Send::STX) {
                ++i;  // the doubled byte stands for one
            } else if (strict) {
                r.status = last ? UnstuffResult::INCOMPLETE : UnstuffResult::BROKEN;
                r.nUsed = i;
                return r;
            }
        }
        r.strBytes.push_back(c);
        ++i;
    }
    r.nUsed = i;
    // npos asks for everything, so any count is COMPLETE; otherwise a short result means the text
    // ran out.
    r.status = r.strBytes.size() == length || length == std::string_view::npos ? UnstuffResult::COMPLETE
                                                                               : UnstuffResult::INCOMPLETE;
    return r;
}

void StuffFrameString(std::string& frame) {
    // Byte 0 is replaced by a fresh STX and each later STX is doubled; an empty frame becomes a
    // lone STX.
    std::string stuffed(1, static_cast<char>(CTalvik_Send::STX));
    for (std::size_t i = 1; i < frame.size(); ++i) {
        stuffed += frame[i];
        if (wire::At(frame, i) == CTalvik_Send::STX) stuffed += frame[i];
    }
    frame = std::move(stuffed);
}

CTalvik_Send::CTalvik_Send() {
    for (int i = 0; i < BLOCK_COUNT; ++i) m_aBlock[i].strName = ConfigBlockTable[i].szName;
    for (int i = 0; i < 8; ++i) {
        // Bit 3, for example, gives mask 0x08 and inverse 0xF7, used by CopyBit.
        m_abyBitMask[i] = static_cast<std::uint8_t>(1u << i);
        m_abyBitMaskInv[i] = static_cast<std::uint8_t>(~m_abyBitMask[i]);
    }
}

int CTalvik_Send::SetAddress(std::uint8_t address0, std::uint8_t address1) {
    m_abyAddress = {address0, address1};
    m_bAddressSet = true;
    // Only stores the swapped ACK check in m_abyAckCheck; as a side effect the last command and
    // expected length become those of an ACK.
    BuildAck(nullptr, true);
    return 0;
}

void CTalvik_Send::BuildRequest(std::string* out, std::uint8_t command, std::span<const std::uint8_t> data) {
    // The command is recorded even with a null out, which builds nothing.
    m_byLastCommand = command;
    if (!out) return;
    // STX, command, two address bytes, data length, data, then the check over all but STX, stuffed
    // last.
    std::vector<std::uint8_t> frame{STX, command, m_abyAddress[0], m_abyAddress[1],
                                    static_cast<std::uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    const auto check = FrameCheck(std::span(frame).subspan(1));
    frame.insert(frame.end(), check.begin(), check.end());
    StuffFrame(out, std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
}

void CTalvik_Send::SingleShot(std::string* out) {
    m_nExpectedLength = LEN_SINGLE_SHOT;
    BuildRequest(out, CMD_SINGLE_SHOT, {});
}

void CTalvik_Send::ReadStatusLong(std::string* out) {
    m_nExpectedLength = LEN_STATUS_LONG;
    BuildRequest(out, CMD_STATUS_LONG, {});
}

void CTalvik_Send::RestartSensor(std::string* out) {
    BuildRequest(out, CMD_RESTART, {});
}

void CTalvik_Send::ReadConfig(std::string* out, std::uint8_t blockNumber) {
    m_nExpectedLength = LEN_BLOCK_FRAME;
    m_byBlockNumber = blockNumber;
    const std::array<std::uint8_t, 1> data{blockNumber};
    BuildRequest(out, CMD_READ_CONFIG, data);
}

void CTalvik_Send::SetControlOn(std::string* out) {
    const std::array<std::uint8_t, 1> data{0x01};
    BuildRequest(out, CMD_CONTROL, data);
}

void CTalvik_Send::SetControlOff(std::string* out) {
    const std::array<std::uint8_t, 1> data{0x00};
    BuildRequest(out, CMD_CONTROL, data);
}

void CTalvik_Send::StartStream(std::string* out, std::uint8_t channel) {
    // Mode 0x03, rate code, the parameter's high byte then low byte (0x1234 gives 0x12, 0x34),
    // then the channel letter.
    const std::array<std::uint8_t, 5> data{0x03, m_byRateCode,
                                           static_cast<std::uint8_t>(m_nStreamParameter >> 8),
                                           static_cast<std::uint8_t>(m_nStreamParameter), channel};
    BuildRequest(out, CMD_STREAM, data);
}

void CTalvik_Send::StartStreamBoth(std::string* out) {
    StartStream(out, 'C');
}
void CTalvik_Send::StartStreamA(std::string* out) {
    StartStream(out, 'A');
}
void CTalvik_Send::StartStreamB(std::string* out) {
    StartStream(out, 'B');
}

void CTalvik_Send::SetRateCode(int rateIndex) {
    // An index outside RateCodeTable leaves the current rate code unchanged.
    if (rateIndex < 0 || rateIndex >= static_cast<int>(RateCodeTable.size())) return;
    m_byRateCode = RateCodeTable[rateIndex];
}

void CTalvik_Send::BuildAck(std::string* out, bool swapAndKeep) {
    m_byLastCommand = CMD_ACK;
    m_nExpectedLength = LEN_ACK;
    // With swapAndKeep the address bytes trade places, so addresses {1,2} give body
    // {CMD_ACK,2,1,0}, and the check is kept.
    const std::uint8_t first = swapAndKeep ? m_abyAddress[1] : m_abyAddress[0];
    const std::uint8_t second = swapAndKeep ? m_abyAddress[0] : m_abyAddress[1];
    const std::array<std::uint8_t, 4> body{CMD_ACK, first, second, 0};
    const auto check = FrameCheck(body);
    if (swapAndKeep) m_abyAckCheck = check;
    if (!out) return;
    const std::array<std::uint8_t, 7> frame{STX, CMD_ACK, first, second, 0, check[0], check[1]};
    StuffFrame(out, std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
}

int CTalvik_Send::BuildNack(std::span<std::uint8_t> buffer) {
    m_byLastCommand = CMD_NACK;
    m_nExpectedLength = LEN_NACK;
    // Under 11 bytes nothing is written and 0 is returned, though the last command and expected
    // length already say NACK.
    if (buffer.size() < kNackBufferMin) return 0;
    const std::array<std::uint8_t, 4> body{CMD_NACK, m_abyAddress[0], m_abyAddress[1], 0};
    const auto check = FrameCheck(body);
    const std::array<std::uint8_t, 7> frame{STX, CMD_NACK, m_abyAddress[0], m_abyAddress[1],
                                            0,   check[0], check[1]};
    std::copy(frame.begin(), frame.end(), buffer.begin());
    return static_cast<int>(*StuffRaw(buffer, frame.size()));
}

std::array<std::uint8_t, 2> CTalvik_Send::ComputeCheck(std::span<const std::uint8_t> bytes) {
    return FrameCheck(bytes);
}

void CTalvik_Send::StuffFrame(std::string* out, std::string_view frame) {
    // Appends to out, so its earlier content stays; a null out or an empty frame adds nothing.
    if (!out || frame.empty()) return;
    *out += frame[0];
    for (std::size_t i = 1; i < frame.size(); ++i) {
        *out += frame[i];
        if (wire::At(frame, i) == STX) *out += frame[i];
    }
}

std::optional<std::size_t> CTalvik_Send::StuffRaw(std::span<std::uint8_t> buffer, std::size_t length) {
    // Returns nullopt, leaving the buffer unchanged, when the frame or its stuffed form does not
    // fit; byte 0 is never doubled.
    if (length > buffer.size()) return std::nullopt;
    std::size_t stuffed = length;
    for (std::size_t i = 1; i < length; ++i)
        if (buffer[i] == STX) ++stuffed;
    if (stuffed > buffer.size()) return std::nullopt;
    // Fill from the back so that no byte is overwritten before it has moved.
    std::size_t to = stuffed;
    // For {STX,a,STX,b} and length 4: stuffed is 5, b moves to index 4, STX fills 3 and 2, a stays
    // at 1, giving {STX,a,STX,STX,b}.
    for (std::size_t from = length; from-- > 1;) {
        buffer[--to] = buffer[from];
        if (buffer[from] == STX) buffer[--to] = STX;
    }
    return stuffed;
}

int CTalvik_Send::CheckAnswer(std::string_view answer) {
    if (answer.size() > kMaxAnswerLength) return ANSWER_LENGTH_WRONG;
    if (answer.size() < static_cast<std::size_t>(LEN_ACK)) return ANSWER_LENGTH_WRONG;
    // Byte 4 is the data length n; STX, command, two address bytes, length, n data bytes and two
    // check bytes make n+7.
    const std::size_t n = wire::At(answer, 4);
    if (answer.size() < n + 7) return ANSWER_LENGTH_WRONG;
    // The check covers bytes 1 to n+4 and is compared with the answer's last two bytes; the result
    // adds CHECK_BYTE1_WRONG and CHECK_BYTE2_WRONG, 0 meaning both match.
    const auto check = FrameCheck(wire::AsBytes(answer.substr(1, n + 4)));
    int result = 0;
    if (check[0] != wire::At(answer, answer.size() - 2)) result += CHECK_BYTE1_WRONG;
    if (check[1] != wire::At(answer, answer.size() - 1)) result += CHECK_BYTE2_WRONG;
    return result;
}

int CTalvik_Send::BytesToInt16(std::uint8_t high, std::uint8_t low) {
    // High 0xFF and low 0xFE give 0xFFFE, read as -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((high << 8) | low));
}

unsigned CTalvik_Send::BytesToUInt16(std::uint8_t high, std::uint8_t low) {
    return high * 256u + low;
}

bool CTalvik_Send::Int16ToBytes(int value, std::uint8_t* high, std::uint8_t* low) {
    // -32768 is refused along with anything outside ±32767; the outputs then stay untouched.
    if (value > 32767 || value < -32767) return false;
    const auto word = static_cast<std::uint16_t>(value);
    if (high) *high = static_cast<std::uint8_t>(word >> 8);
    if (low) *low = static_cast<std::uint8_t>(word);
    return true;
}

bool CTalvik_Send::UInt16ToBytes(unsigned value, std::uint8_t* high, std::uint8_t* low) {
    const bool fits = value <= 65535;
    // A value above 65535 writes 0x80, 0x00 and returns false.
    if (high) *high = fits ? static_cast<std::uint8_t>(value >> 8) : 0x80;
    if (low) *low = fits ? static_cast<std::uint8_t>(value) : 0x00;
    return fits;
}

void CTalvik_Send::UInt32ToBytes(std::uint64_t value, std::uint8_t* b0, std::uint8_t* b1, std::uint8_t* b2,
                                 std::uint8_t* b3) {
    if (b0) *b0 = static_cast<std::uint8_t>(value >> 24);
    if (b1) *b1 = static_cast<std::uint8_t>(value >> 16);
    if (b2) *b2 = static_cast<std::uint8_t>(value >> 8);
    if (b3) *b3 = static_cast<std::uint8_t>(value);
}

bool CTalvik_Send::CopyBit(std::uint8_t* target, int targetBit, const std::uint8_t* source,
                           int sourceBit) const {
    // Null pointers or a bit outside 0 to 7 return false with the target untouched.
    if (!target || !source || targetBit < 0 || targetBit > 7 || sourceBit < 0 || sourceBit > 7) return false;
    if (*source & m_abyBitMask[sourceBit])
        *target |= m_abyBitMask[targetBit];
    else
        *target &= m_abyBitMaskInv[targetBit];
    return true;
}
