#include "sensorlink/MultiPortBuffer.h"

#include <algorithm>

#include "sensorlink/Talvik_Send.h"

namespace {

// No answer of the protocol is longer (a configuration block frame has 40 bytes).
constexpr std::size_t kMaxFrameLength = 41;
constexpr std::size_t kHeadLength = 5;  // start, command, two address bytes, data length

bool IsAnswerCommand(std::uint8_t command, std::uint8_t expected) {
    return command == expected || command == CTalvik_Send::CMD_HELLO || command == CTalvik_Send::CMD_ACK ||
           command == CTalvik_Send::CMD_NACK;
}

}  // namespace

CMultiPortBuffer::CMultiPortBuffer() {
    m_abyData.reserve(CAPACITY);
}

bool CMultiPortBuffer::Append(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > CAPACITY - m_abyData.size()) {
        m_abyData.clear();
        return false;
    }
    m_abyData.insert(m_abyData.end(), bytes.begin(), bytes.end());
    return true;
}

void CMultiPortBuffer::Consume(std::size_t count) {
    m_abyData.erase(m_abyData.begin(),
                    m_abyData.begin() + static_cast<std::ptrdiff_t>(std::min(count, Size())));
}

bool CMultiPortBuffer::DropToHead(std::uint8_t expectedCommand) {
    std::size_t i = 0;
    for (; i < m_abyData.size(); ++i) {
        if (m_abyData[i] != CTalvik_Send::STX) continue;
        if (i + 1 == m_abyData.size() || IsAnswerCommand(m_abyData[i + 1], expectedCommand)) break;
    }
    Consume(i);
    return !m_abyData.empty();
}

MultiFrameCut CMultiPortBuffer::CutFrame(std::uint8_t expectedCommand) {
    if (!DropToHead(expectedCommand)) return {};
    std::string frame(1, static_cast<char>(CTalvik_Send::STX));
    std::size_t length = kHeadLength;
    std::size_t i = 1;
    while (frame.size() < length) {
        if (i >= m_abyData.size()) return {MultiFrameCut::INCOMPLETE, {}};
        const std::uint8_t b = m_abyData[i];
        if (b == CTalvik_Send::STX) {
            if (i + 1 >= m_abyData.size()) return {MultiFrameCut::INCOMPLETE, {}};
            // A single 0x02 inside a frame is the start of another one: this frame broke off.
            if (m_abyData[i + 1] != CTalvik_Send::STX) {
                Consume(i);
                return {MultiFrameCut::BAD_FRAME, {}};
            }
            ++i;
        }
        ++i;
        frame += static_cast<char>(b);
        if (frame.size() == kHeadLength) {
            length = kHeadLength + 2 + b;
            if (length > kMaxFrameLength) break;
        }
    }
    if (length > kMaxFrameLength || CTalvik_Send::CheckAnswer(frame) != 0) {
        Consume(1);
        return {MultiFrameCut::BAD_FRAME, {}};
    }
    Consume(i);
    return {MultiFrameCut::FRAME, std::move(frame)};
}
