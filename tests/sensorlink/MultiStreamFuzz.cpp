// Fuzz target for the receive side of a multi-sensor interface: receptions of arbitrary bytes and
// sizes on up to four ports go through the bounded port buffers, the stream decoder and the answer
// cut.
//
// Input: byte 0 sets the number of ports (1 to 4) and the counter check; then chunks, each a header
// byte (port slot in bits 0-1, length in bits 2-7) and that many bytes. Besides not crashing, the
// decoder keeps its bounds: no queue past its capacity, a vector per active port, and after an
// ordinary call fewer bytes than a record stay behind.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sensorlink/MultiPortBuffer.h"
#include "sensorlink/MultiStreamDecoder.h"
#include "sensorlink/Talvik_Send.h"
#include "tests/support/FuzzTarget.h"

namespace multi_stream_fuzz {

using fuzzsupport::Require;

class CheckingSink : public IMultiStreamSink {
public:
    explicit CheckingSink(int ports) : m_nPorts(ports) {}
    bool OnSampleVector(std::span<const int> readings) override {
        Require(static_cast<int>(readings.size()) == m_nPorts);
        for (int r : readings) Require(r >= -32768 && r <= 32767);
        return ++m_nVectors % 5000 != 0;
    }
    void OnMissingValue(int slot) override { Require(slot >= 0 && slot < m_nPorts); }

private:
    int m_nPorts;
    long m_nVectors = 0;
};

constexpr std::uint8_t kAck[7] = {0x02, 0x06, 0xFF, 0x01, 0x00, 0x06, 0x17};

TRQK_FUZZ_TARGET(multi_stream) {
    if (size == 0) return 0;
    const int ports = 1 + (data[0] & 3);
    const bool recovery = (data[0] & 4) == 0;
    CMultiStreamDecoder decoder;
    decoder.BeginRun(ports, recovery, std::span<const std::uint8_t, 7>(kAck));
    CheckingSink sink(ports);
    CMultiPortBuffer buffers[4];
    CMultiPortBuffer answers;
    const std::uint8_t expected = (data[0] & 8) ? 'D' : 'A';
    bool running = true;

    std::size_t i = 1;
    while (i < size) {
        const int slot = data[i] & 3;
        const std::size_t length = std::min<std::size_t>(data[i] >> 2, size - i - 1);
        const std::span<const std::uint8_t> chunk(data + i + 1, length);
        i += 1 + length;

        if (answers.Append(chunk)) {
            for (MultiFrameCut cut = answers.CutFrame(expected); cut.result == MultiFrameCut::FRAME;
                 cut = answers.CutFrame(expected)) {
                Require(cut.strFrame.size() >= 7 && cut.strFrame.size() <= 41);
                Require(cut.strFrame.size() ==
                        static_cast<std::size_t>(static_cast<std::uint8_t>(cut.strFrame[4])) + 7);
                Require(CTalvik_Send::CheckAnswer(cut.strFrame) == 0);
            }
        }
        Require(answers.Size() <= CMultiPortBuffer::CAPACITY);

        if (slot >= ports || !running) continue;
        CMultiPortBuffer& b = buffers[slot];
        if (!b.Append(chunk)) continue;
        if (b.Size() < 3) continue;
        const bool streaming = decoder.IsStreaming();
        const MultiStreamResult r = decoder.Decode(slot, buffers, sink);
        for (int p = 0; p < ports; ++p)
            Require(decoder.GetPort(p).anQueue.size() <= CMultiStreamDecoder::QUEUE_CAPACITY);
        switch (r.event) {
            case MultiStreamEvent::NONE:
            case MultiStreamEvent::RUN_ENDED:
                if (streaming) Require(b.Size() < 3);
                break;
            case MultiStreamEvent::SLAVE_ACK_FIRST:
            case MultiStreamEvent::SEQUENCE_LOST:
            case MultiStreamEvent::SEQUENCE_ERROR:
            case MultiStreamEvent::QUEUE_OVERFLOW:
                running = false;  // the link ends the run
                break;
            default:
                break;
        }
        if (r.event == MultiStreamEvent::RUN_ENDED) running = false;
    }
    return 0;
}

}  // namespace multi_stream_fuzz
