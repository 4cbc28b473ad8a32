#include "tools/sensor-sim/RequestParser.h"

namespace sensorsim {

using wire::kStx;

void CRequestParser::Reset() {
    m_state = State::Idle;
    m_frame.clear();
    m_pendingStx = false;
    m_stxRun = 0;
}

void CRequestParser::Begin() {
    m_frame.assign(1, kStx);
    m_pendingStx = false;
    m_state = State::AfterStart;
}

void CRequestParser::Feed(std::uint8_t byte, std::vector<Item>& out) {
    switch (m_state) {
        case State::Idle:
            if (byte == kStx)
                Begin();
            else
                out.push_back({Kind::StrayByte, Bytes{byte}, false});
            return;
        case State::AfterStart:
            if (byte == kStx) {
                // No command is 0x02: two of them where a frame starts is the stop sequence.
                m_state = State::StxRun;
                m_stxRun = 2;
                m_frame.clear();
                out.push_back({Kind::StopSequence, {}, false});
                return;
            }
            m_state = State::InFrame;
            Append(byte, out);
            return;
        case State::StxRun:
            if (byte == kStx) {
                ++m_stxRun;
                return;
            }
            // An odd run ends in a start byte: the stop bytes came in pairs and a frame follows.
            if (m_stxRun % 2 == 1) {
                Begin();
                m_state = State::InFrame;
                Append(byte, out);
                return;
            }
            m_state = State::Idle;
            Feed(byte, out);
            return;
        case State::InFrame:
            if (m_pendingStx) {
                m_pendingStx = false;
                if (byte == kStx) {
                    Append(kStx, out);
                    return;
                }
                // A lone 0x02 was the start of the next frame: this one was cut short.
                out.push_back({Kind::BrokenFrame, m_frame, false});
                Begin();
                m_state = State::InFrame;
                Append(byte, out);
                return;
            }
            if (byte == kStx) {
                m_pendingStx = true;
                return;
            }
            Append(byte, out);
            return;
    }
}

void CRequestParser::Append(std::uint8_t byte, std::vector<Item>& out) {
    m_frame.push_back(byte);
    if (m_frame.size() < 5) return;
    const std::size_t total = 7u + m_frame[4];
    if (m_frame.size() < total) return;
    const auto check = wire::FrameCheck(std::span(m_frame).subspan(1, total - 3));
    const bool ok = check[0] == m_frame[total - 2] && check[1] == m_frame[total - 1];
    out.push_back({Kind::Frame, m_frame, ok});
    m_frame.clear();
    m_state = State::Idle;
}

}  // namespace sensorsim
