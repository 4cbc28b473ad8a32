#pragma once
// The receive buffer of one port of a multi-sensor interface, and the cutting of answer frames out
// of it.
//
// The buffer is bounded: a reception that does not fit means the bytes are not being consumed, so
// the buffer is emptied and the caller told; it never grows past its capacity. Bytes that cannot
// begin an answer are dropped from the head, so a burst of noise or the tail of a broken frame does
// not block the answers behind it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The result of cutting the answer at the head of a port buffer.
struct MultiFrameCut {
    enum Result {
        NO_HEAD,     // nothing that could begin an answer; the bytes before it were dropped
        INCOMPLETE,  // an answer has begun and waits for its rest
        FRAME,       // a complete answer with a good check, removed from the buffer
        BAD_FRAME,   // a head whose frame broke off, is too long or fails its check; its start byte was
                     // dropped
    };
    Result result = NO_HEAD;
    std::string strFrame;  // FRAME: the answer with its doubled 0x02 bytes made single
};

class CMultiPortBuffer {
public:
    static constexpr std::size_t CAPACITY = 10000;

    CMultiPortBuffer();

    // Appends a reception (an empty one changes nothing). False when it would not fit; the buffer
    // is then emptied, the reception included.
    bool Append(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> Bytes() const { return m_abyData; }
    std::span<std::uint8_t> MutableBytes() { return m_abyData; }
    std::size_t Size() const { return m_abyData.size(); }
    bool Empty() const { return m_abyData.empty(); }
    // Removes count bytes from the head (all of them when fewer are held).
    void Consume(std::size_t count);
    // Removes count bytes from position pos on (as many as are held there).
    void Erase(std::size_t pos, std::size_t count);
    void Clear() { m_abyData.clear(); }

    // Cuts the answer at the head. An answer begins with 0x02 followed by the command byte of the
    // request (expectedCommand), a hello, an acknowledgement or a negative acknowledgement.
    MultiFrameCut CutFrame(std::uint8_t expectedCommand);

private:
    bool DropToHead(std::uint8_t expectedCommand);

    std::vector<std::uint8_t> m_abyData;
};
