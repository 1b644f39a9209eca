#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

class CLogger;

// The adaptive jitter buffer of one sender, outliving single messages. While a stream plays, packets are
// inserted as they arrive and popped in index order on the decoder's clock; each arrival is measured against the
// schedule the first packet set. At the end of the stream the measurements join a decaying histogram of the
// sender, from which the playback margin of the next stream is chosen. No lock of its own: used under the
// decoder's lock.
//
// Fill and overflow: the buffer holds whatever arrives for indexes not yet played; a packet for an index already
// played or given up is dropped and counted late. Nothing is dropped for size: the decoder's clock drains it.
class CJitterBuffer {
public:
    struct Packet {
        std::shared_ptr<std::uint8_t[]> data;
        std::uint32_t size = 0;
        std::uint32_t index = 0;
        std::uint64_t time = 0;  // ms
    };

    explicit CJitterBuffer(int initialMarginMs);

    // Starts a new stream of `packetMs` packets; the history and the margin stay.
    void Reset(std::uint32_t packetMs);
    void Insert(const Packet& packet, std::uint64_t arrivalTime);
    // The next packet in index order. False when the buffer is empty, or when the next index is missing: that
    // index then counts as lost and the decoder conceals or skips it.
    bool Pop(Packet& packet);

    int GetMarginMs() const { return m_marginMs; }
    int GetPacketCount() const { return static_cast<int>(m_packets.size()); }
    // Whether the first packet of the stream arrived at least `ms` before `now`.
    bool HasFirstPacketWaited(std::uint64_t now, int ms) const {
        return m_received > 0 && now >= m_baseTime && now - m_baseTime >= static_cast<std::uint64_t>(std::max(ms, 0));
    }
    bool IsHistogramEmpty() const { return m_current.empty(); }
    bool IsBusy() const { return m_busy; }
    // The sender's delay histogram over past streams: 50 ms bucket -> count.
    const std::map<int, int>& GetHistory() const { return m_history; }

    // The 50 ms bucket of a delay: rounded to the nearest step, delays of 5000 ms and more in the last one.
    static int DelayToBucket(int delayMs);

    // Ends the stream: logs its figures, merges its delays into the history and chooses the margin that
    // `thresholdPercent` of the packets would have met. Leaves the buffer idle.
    void ReportStatistics(CLogger* log, const std::wstring& senderText, int thresholdPercent);

private:
    void Measure(std::uint32_t index, std::uint64_t arrivalTime);
    void Store(const Packet& packet);
    void MergeCurrent();
    void ChooseMargin(CLogger* log, const std::wstring& senderText, int thresholdPercent);

    std::list<Packet> m_packets;  // descending index order; the back holds the lowest
    std::uint32_t m_packetMs = 0;
    int m_marginMs;
    int m_received = 0;
    int m_lost = 0;
    int m_late = 0;
    std::uint32_t m_baseIndex = 0;
    std::uint32_t m_lastTaken = 0;
    bool m_taken = false;  // a packet of this stream has been handed out or given up
    std::uint64_t m_baseTime = 0;
    std::map<int, int> m_history;  // 50 ms bucket -> count, over past streams
    std::map<int, int> m_current;  // 50 ms bucket -> count, this stream
    int m_minBucket = 0;
    bool m_busy = true;
};
