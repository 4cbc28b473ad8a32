#include "ports/ReceiveQueue.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

#include "platform/MessageLoop.h"
#include "platform/MsgWnd.h"

namespace {

// One count for the items of every port: the order in which they were queued.
std::atomic<std::uint64_t> g_nextSeq{1};

}  // namespace

// Every port's queue, drained together on the UI thread in the order the items were queued.
class CReceiveQueues : public plat::IHandOverSink {
public:
    static CReceiveQueues& Get() {
        // Never destroyed: queues of ports that outlive the statics may still leave it.
        static CReceiveQueues* queues = new CReceiveQueues;
        return *queues;
    }

    void Add(CReceiveQueue* queue) {
        std::lock_guard lock(m_mutex);
        m_queues.push_back(queue);
    }
    void Remove(CReceiveQueue* queue) {
        std::lock_guard lock(m_mutex);
        m_queues.erase(std::remove(m_queues.begin(), m_queues.end(), queue), m_queues.end());
    }

    // Hands over, port by port as they were queued, everything queued before the drain began.
    // Items queued meanwhile wait for the next drain, so a stream that never pauses cannot hold
    // the UI thread here. A queue whose handler is running (an event loop inside it drains again)
    // waits until that handler has returned; the other ports go on.
    void DrainHandOver() override {
        const std::uint64_t cutoff = g_nextSeq.load();
        for (;;) {
            CReceiveQueue* next = nullptr;
            std::uint64_t nextSeq = cutoff;
            {
                std::lock_guard lock(m_mutex);
                for (CReceiveQueue* queue : m_queues) {
                    std::uint64_t seq = 0;
                    if (queue->m_bInHandler || !queue->HeadSeq(true, &seq) || seq >= nextSeq) continue;
                    next = queue;
                    nextSeq = seq;
                }
            }
            if (!next) return;
            next->DeliverHead();
        }
    }

private:
    CReceiveQueues() { plat::RegisterHandOver(this); }

    std::mutex m_mutex;
    std::vector<CReceiveQueue*> m_queues;
};

CReceiveQueue::CReceiveQueue(std::size_t capacityBytes)
    : m_capacity(std::max<std::size_t>(capacityBytes, 1)), m_alive(std::make_shared<int>(0)) {
    CReceiveQueues::Get().Add(this);
}

CReceiveQueue::~CReceiveQueue() {
    CReceiveQueues::Get().Remove(this);
}

void CReceiveQueue::SetTarget(HWND window, UINT dataMessage, UINT eventMessage, DWORD lossBits) {
    std::lock_guard lock(m_mutex);
    m_hWnd = window;
    m_nDataMessage = dataMessage;
    m_nEventMessage = eventMessage;
    m_dwLossBits = lossBits;
}

void CReceiveQueue::SetBlockSize(DWORD blockSize) {
    std::lock_guard lock(m_mutex);
    m_dwBlockSize = std::max<DWORD>(blockSize, 1);
}

void CReceiveQueue::PushData(const BYTE* bytes, std::size_t count) {
    if (!bytes || count == 0) return;
    {
        std::lock_guard lock(m_mutex);
        if (m_bDiscarding) return;
        std::vector<Item>& items = m_pending.items;
        if (m_pending.bytes.size() + count > m_capacity) {
            // Full: the UI thread has not come round for a long time. The loss takes its place in
            // the order; further losses before the next accepted bytes join it.
            m_nLost += count;
            if (!items.empty() && !items.back().data && items.back().bits == m_dwLossBits &&
                items.back().seq == m_nLossSeq)
                items.back().value = static_cast<DWORD>(std::min<std::uint64_t>(
                    std::uint64_t{items.back().value} + count, std::numeric_limits<DWORD>::max()));
            else {
                m_nLossSeq = g_nextSeq++;
                items.push_back(
                    {m_nLossSeq, false, 0, 0, m_dwLossBits,
                     static_cast<DWORD>(std::min<std::uint64_t>(count, std::numeric_limits<DWORD>::max()))});
            }
        } else {
            if (items.empty() || !items.back().data)
                items.push_back({g_nextSeq++, true, m_pending.bytes.size(), 0, 0, 0});
            m_pending.bytes.insert(m_pending.bytes.end(), bytes, bytes + count);
            items.back().length += count;
        }
    }
    plat::SignalHandOver();
}

void CReceiveQueue::PushEvent(DWORD bits, DWORD value) {
    {
        std::lock_guard lock(m_mutex);
        if (m_bDiscarding) return;
        m_pending.items.push_back({g_nextSeq++, false, 0, 0, bits, value});
    }
    plat::SignalHandOver();
}

std::size_t CReceiveQueue::UndeliveredBytes() const {
    std::size_t bytes = 0;
    for (std::size_t i = m_nNextItem; i < m_delivering.items.size(); ++i)
        if (m_delivering.items[i].data)
            bytes += m_delivering.items[i].length - (i == m_nNextItem ? m_nNextByte : 0);
    std::lock_guard lock(m_mutex);
    for (const Item& item : m_pending.items)
        if (item.data) bytes += item.length;
    return bytes;
}

bool CReceiveQueue::TakePending() {
    m_delivering.Clear();
    m_nNextItem = 0;
    m_nNextByte = 0;
    std::lock_guard lock(m_mutex);
    std::swap(m_delivering, m_pending);
    return !m_delivering.items.empty();
}

bool CReceiveQueue::HeadSeq(bool take, std::uint64_t* seq) {
    if (m_nNextItem >= m_delivering.items.size() && (!take || !TakePending())) return false;
    *seq = m_delivering.items[m_nNextItem].seq;
    return true;
}

void CReceiveQueue::DeliverHead() {
    const Item& item = m_delivering.items[m_nNextItem];
    HWND window = nullptr;
    UINT message = 0;
    DWORD blockSize = 0;
    {
        std::lock_guard lock(m_mutex);
        window = m_hWnd;
        message = item.data ? m_nDataMessage : m_nEventMessage;
        blockSize = m_dwBlockSize;
    }
    WPARAM wParam = item.bits;
    LPARAM lParam = item.value;
    // A handler may run an event loop that drains again, or end this port: the bytes it is given
    // are its own copy, and nothing of this object is touched after it returned unless it is alive.
    std::vector<BYTE> block;
    if (item.data) {
        const std::size_t n = std::min<std::size_t>(blockSize, item.length - m_nNextByte);
        const BYTE* from = m_delivering.bytes.data() + item.offset + m_nNextByte;
        block.assign(from, from + n);
        m_nNextByte += n;
        if (m_nNextByte >= item.length) {
            ++m_nNextItem;
            m_nNextByte = 0;
        }
        wParam = static_cast<WPARAM>(n);
        lParam = reinterpret_cast<LPARAM>(block.data());
    } else {
        ++m_nNextItem;
    }
    if (!window || !message) return;
    const std::weak_ptr<int> alive = m_alive;
    m_bInHandler = true;
    ::SendMessage(window, message, wParam, lParam);
    if (alive.lock()) m_bInHandler = false;
}

void CReceiveQueue::Deliver() {
    if (m_bInHandler) return;
    const std::uint64_t cutoff = g_nextSeq.load();
    const std::weak_ptr<int> alive = m_alive;
    std::uint64_t seq = 0;
    while (HeadSeq(true, &seq) && seq < cutoff) {
        DeliverHead();
        if (alive.expired() || m_bInHandler) return;
    }
}

void CReceiveQueue::Discard() {
    {
        std::lock_guard lock(m_mutex);
        m_bDiscarding = true;
        m_pending.Clear();
    }
    m_delivering.Clear();
    m_nNextItem = 0;
    m_nNextByte = 0;
}

std::uint64_t CReceiveQueue::LostBytes() const {
    std::lock_guard lock(m_mutex);
    return m_nLost;
}
