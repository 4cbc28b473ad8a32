// Fuzz target for the measuring-stream decoders: arbitrary bytes in receptions of arbitrary size,
// before and after the start acknowledgement, with the tolerant counter check on or off, a
// control-signal request waiting or not, and the run healthy or already broken.
//
// Input: byte 0 holds the flags (bit 0 streaming, 1 tolerant check, 2 run healthy, 3 a control
// request waits, 4 one channel), byte 1 the expected counter, byte 2 the reception size (1 to 64);
// the rest is what the port delivers. Besides not crashing or hanging, every whole record of a
// reception is consumed while the stream runs, unless it may begin the awaited acknowledgement.
#include <cstddef>
#include <cstdint>

#include "sensorlink/ComPort.h"
#include "tests/sensorlink/ComPortProbe.h"
#include "tests/support/FuzzTarget.h"

namespace stream_decode_fuzz {

using fuzzsupport::Require;

TRQK_FUZZ_TARGET(stream_decode) {
    if (size < 3) return 0;
    CComPort link;
    link.SetAddress(1, 0xFF);
    In(link).m_iZMCOMConfgFlow = ZM_START_MEASURE_SOSM;
    In(link).m_bStreaming = data[0] & 0x01;
    In(link).m_bSequenceRecovery = data[0] & 0x02;
    In(link).m_bMeasureRunning = data[0] & 0x04;
    In(link).m_iZMCOMConfgFlowOnAck = data[0] & 0x08 ? ZM_SET_CTRL_ON_SOSM : -1;
    const bool oneChannel = data[0] & 0x10;
    const std::size_t width = oneChannel ? 3 : 5;
    In(link).m_byExpectedCounter = data[1];
    const std::size_t chunk = 1 + data[2] % 64;
    for (std::size_t at = 3; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        In(link).m_strReceiveCOM.append(reinterpret_cast<const char*>(data + at), n);
        if (In(link).m_iZMCOMConfgFlow != ZM_START_MEASURE_SOSM)
            break;  // an acknowledgement ended the stream
        const bool streaming = In(link).m_bStreaming;
        if (oneChannel)
            link.COM_DecodeMeasureStreamOneChannel();
        else
            link.COM_DecodeMeasureStream();
        // What stays is less than a record, or the beginning of the awaited acknowledgement.
        if (streaming && In(link).m_bStreaming) {
            const std::size_t left = In(link).m_strReceiveCOM.size();
            Require(left < width || (In(link).m_iZMCOMConfgFlowOnAck != -1 &&
                                     left < static_cast<std::size_t>(CComPort::LEN_ACK)));
        }
        Require(In(link).m_strReceiveCOM.size() <= size);
    }
    return 0;
}

}  // namespace stream_decode_fuzz
