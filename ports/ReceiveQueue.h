// What a port's receive thread has received and raised, kept in order for the UI thread.
//
// The receive thread appends and goes on reading; it never waits for the UI thread. The UI thread
// drains every port's queue at once (one coalesced wake-up, see plat::SignalHandOver) and hands the
// notify window whole batches in the order they arrived: received bytes as the data message
// (count, pointer to the bytes; at most the block size each, valid during the handler only), events
// as the event message (bits, value). Across ports, an item is handed over after every item that
// was queued before it.
//
// The queue is bounded. Bytes that do not fit are dropped and counted, and the loss takes its place
// in the order as one event (the loss bits, the number of bytes lost), so the window learns what
// was lost and where. Events are never dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/WinTypes.h"

class CReceiveQueue {
public:
    // About eleven seconds of a port at 230400 baud.
    static constexpr std::size_t DEFAULT_CAPACITY = 256 * 1024;

    explicit CReceiveQueue(std::size_t capacityBytes = DEFAULT_CAPACITY);
    ~CReceiveQueue();
    CReceiveQueue(const CReceiveQueue&) = delete;
    CReceiveQueue& operator=(const CReceiveQueue&) = delete;

    // Where items go. A message of 0 or no window drops that kind of item when it is handed over.
    void SetTarget(HWND window, UINT dataMessage, UINT eventMessage, DWORD lossBits);
    // The most bytes one data message carries.
    void SetBlockSize(DWORD blockSize);

    // Any thread (the receive thread, or the UI thread raising an event).
    void PushData(const BYTE* bytes, std::size_t count);
    void PushEvent(DWORD bits, DWORD value);

    // UI thread: hands over everything queued so far, before Deliver returns. Called from a handler
    // of this queue's own items it does nothing: the rest follows once that handler has returned.
    void Deliver();
    // Drops what is queued and everything pushed from now on (the owner is going away).
    void Discard();

    // Bytes dropped because the queue was full, since construction.
    std::uint64_t LostBytes() const;
    // UI thread: received bytes not handed over yet, queued or left in the batch being handed over.
    std::size_t UndeliveredBytes() const;
    std::size_t Capacity() const { return m_capacity; }

private:
    friend class CReceiveQueues;

    struct Item {
        std::uint64_t seq = 0;
        bool data = false;
        std::size_t offset = 0;  // data: where the bytes start in the byte buffer
        std::size_t length = 0;  // data: how many
        DWORD bits = 0;          // event
        DWORD value = 0;
    };
    struct Batch {
        std::vector<Item> items;
        std::vector<BYTE> bytes;
        void Clear() {
            items.clear();
            bytes.clear();
        }
    };

    // UI thread. The sequence number of the next item to hand over, taking the queued items over
    // when the batch is used up and take is set; false when there is none.
    bool HeadSeq(bool take, std::uint64_t* seq);
    // UI thread: hands over the next block or event of the batch. The object may be gone when this
    // returns (a handler may destroy the port that owns it).
    void DeliverHead();
    bool TakePending();

    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    Batch m_pending;  // filled by the receive thread, under the lock
    bool m_bDiscarding = false;
    std::uint64_t m_nLost = 0;
    std::uint64_t m_nLossSeq = 0;  // the loss item at the tail, which further losses join
    HWND m_hWnd = nullptr;
    UINT m_nDataMessage = 0;
    UINT m_nEventMessage = 0;
    DWORD m_dwLossBits = 0;
    DWORD m_dwBlockSize = 256;

    // UI thread only.
    Batch m_delivering;
    std::size_t m_nNextItem = 0;
    std::size_t m_nNextByte = 0;  // within the next item, when it is data
    bool m_bInHandler = false;
    // Expires with the object: a handler may destroy the port that owns the queue.
    std::shared_ptr<int> m_alive;
};
