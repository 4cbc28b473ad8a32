/*
 * Holds one port's received bytes in a vector capped at CAPACITY. CutFrame first drops bytes until
 * a plausible answer head, then unstuffs the five-byte head to learn the data length. It then
 * unstuffs the whole frame, checks it and removes it. On a bad frame it removes only the start
 * byte or the broken part, so a later call can search on from there.
 */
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
    // Written as a subtraction so the sum cannot overflow. Example: with 9990 bytes held, 20 more
    // do not fit and everything is cleared.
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

void CMultiPortBuffer::Erase(std::size_t pos, std::size_t count) {
    if (pos >= Size()) return;
    const auto first = m_abyData.begin() + static_cast<std::ptrdiff_t>(pos);
    m_abyData.erase(first, first + static_cast<std::ptrdiff_t>(std::min(count, Size() - pos)));
}

bool CMultiPortBuffer::DropToHead(std::uint8_t expectedCommand) {
    std::size_t i = 0;
    for (; i < m_abyData.size(); ++i) {
        if (m_abyData[i] != CTalvik_Send::STX) continue;
        // A 0x02 as the last byte is kept because its command byte has not arrived. Without any
        // head, i reaches the end and every byte is dropped, which gives NO_HEAD.
        if (i + 1 == m_abyData.size() || IsAnswerCommand(m_abyData[i + 1], expectedCommand)) break;
    }
    Consume(i);
    return !m_abyData.empty();
}

MultiFrameCut CMultiPortBuffer::CutFrame(std::uint8_t expectedCommand) {
    if (!DropToHead(expectedCommand)) return {};
    const std::string_view held(reinterpret_cast<const char*>(m_abyData.data()), m_abyData.size());
    // The head tells the length: start, command, two address bytes, data length.
    UnstuffResult cut = UnstuffHead(held, kHeadLength);
    if (cut.status == UnstuffResult::COMPLETE) {
        // The five head bytes, the data and two bytes after them. Example: a data length of 3
        // gives 10. A data length of 36 gives 43, which exceeds the limit.
        const std::size_t length = kHeadLength + 2 + static_cast<std::uint8_t>(cut.strBytes.back());
        if (length > kMaxFrameLength) {
            // Only the 0x02 goes, so the next call searches from the byte after it rather than
            // losing a frame that may start inside these bytes.
            Consume(1);
            return {MultiFrameCut::BAD_FRAME, {}};
        }
        // held still views the unchanged buffer, since nothing has been consumed since it was
        // taken.
        cut = UnstuffHead(held, length);
    }
    switch (cut.status) {
        case UnstuffResult::INCOMPLETE:
            return {MultiFrameCut::INCOMPLETE, {}};
        case UnstuffResult::BROKEN:
            // A single 0x02 inside a frame is the start of another one: this frame broke off.
            Consume(cut.nUsed);
            return {MultiFrameCut::BAD_FRAME, {}};
        case UnstuffResult::COMPLETE:
            break;
    }
    if (CTalvik_Send::CheckAnswer(cut.strBytes) != 0) {
        Consume(1);
        return {MultiFrameCut::BAD_FRAME, {}};
    }
    // nUsed counts the stuffed bytes, so the frame is removed as it stood in the buffer, doubled
    // 0x02 bytes included.
    Consume(cut.nUsed);
    return {MultiFrameCut::FRAME, std::move(cut.strBytes)};
}
