#include "audio/CJitterBuffer.h"

#include <algorithm>
#include <cmath>

#include "foundation/CLogger.h"

namespace {

constexpr int kBucketMs = 50;
constexpr int kMaxDelayMs = 5000;
constexpr int kMaxMarginMs = 5000;

int CeilDiv(int value, std::uint32_t divisor) {
    if (divisor == 0) {
        return 0;
    }
    const auto d = static_cast<int>(divisor);
    return value > 0 ? (value + d - 1) / d : value / d;  // division truncates negatives towards the ceiling
}

}  // namespace

CJitterBuffer::CJitterBuffer(int initialMarginMs) : m_marginMs(initialMarginMs) {}

void CJitterBuffer::Reset(std::uint32_t packetMs) {
    m_packets.clear();
    m_received = 0;
    m_lost = 0;
    m_late = 0;
    m_baseIndex = 0;
    m_lastTaken = 0;
    m_taken = false;
    m_baseTime = 0;
    m_current.clear();
    m_minBucket = 0;
    m_packetMs = packetMs;
    m_busy = true;
}

void CJitterBuffer::Insert(const Packet& packet, std::uint64_t arrivalTime) {
    if (m_received == 0) {
        m_baseTime = arrivalTime;
        m_baseIndex = m_lastTaken = packet.index;
    }
    if (packet.index > m_baseIndex) {
        Measure(packet.index, arrivalTime);
    }
    ++m_received;
    Store(packet);
}

void CJitterBuffer::Measure(std::uint32_t index, std::uint64_t arrivalTime) {
    const std::uint64_t scheduled = static_cast<std::uint64_t>(index - m_baseIndex) * m_packetMs;
    // On the low 32 bits, so that a tick that wraps between two packets still gives their true distance.
    const int delay = static_cast<std::int32_t>(static_cast<std::uint32_t>(arrivalTime - scheduled - m_baseTime));
    const int bucket = DelayToBucket(delay);
    ++m_current[bucket];
    m_minBucket = std::min(m_minBucket, bucket);
}

int CJitterBuffer::DelayToBucket(int delayMs) {
    const int delay = std::min(delayMs, kMaxDelayMs);
    return static_cast<int>(std::floor(static_cast<double>(delay) / kBucketMs + 0.5));
}

void CJitterBuffer::Store(const Packet& packet) {
    // An index already handed out, or given up as lost, can no longer be played in order.
    if (packet.index < m_lastTaken || (m_taken && packet.index == m_lastTaken)) {
        ++m_late;
        return;
    }
    // In front of the first stored packet with a lower index, so an equal index goes behind its twin; an index
    // below every stored one but not yet played goes to the back.
    const auto before = std::find_if(m_packets.begin(), m_packets.end(),
                                     [&](const Packet& stored) { return stored.index < packet.index; });
    m_packets.insert(before, packet);
}

bool CJitterBuffer::Pop(Packet& packet) {
    // A duplicate of the packet handed out last is not played twice.
    while (!m_packets.empty() && m_taken && m_packets.back().index == m_lastTaken) {
        m_packets.pop_back();
    }
    if (m_packets.empty()) {
        return false;
    }
    const std::uint32_t lowest = m_packets.back().index;
    if (lowest == m_lastTaken || lowest == m_lastTaken + 1) {
        packet = m_packets.back();
        m_packets.pop_back();
        m_lastTaken = lowest;
        m_taken = true;
        return true;
    }
    ++m_lost;
    ++m_lastTaken;
    m_taken = true;
    return false;
}

void CJitterBuffer::ReportStatistics(CLogger* log, const std::wstring& senderText, int thresholdPercent) {
    if (!m_current.empty()) {
        Log(log, kLogInfo, L"Statistics for incoming message from %s", senderText);
        Log(log, kLogInfo, L"Buffer margin: %d packets(%dms)", CeilDiv(m_marginMs, m_packetMs), m_marginMs);
        Log(log, kLogInfo, L"Packets arrived: %d / %d / %d", m_received, m_lost, m_late);
        MergeCurrent();
        ChooseMargin(log, senderText, thresholdPercent);
    }
    m_busy = false;
}

void CJitterBuffer::MergeCurrent() {
    for (auto& [bucket, count] : m_history) {
        count = count * 3 / 4;
    }
    // Shifted so that the earliest arrival of the stream counts as on time.
    for (const auto& [bucket, count] : m_current) {
        m_history[bucket - m_minBucket] += count;
    }
    m_current.clear();
    m_minBucket = 0;
}

void CJitterBuffer::ChooseMargin(CLogger* log, const std::wstring& senderText, int thresholdPercent) {
    int total = 0;
    for (const auto& [bucket, count] : m_history) {
        total += count;
    }
    int remaining = thresholdPercent * total / 100;
    for (const auto& [bucket, count] : m_history) {
        remaining -= count;
        if (remaining <= 0) {
            const int packets = CeilDiv(bucket * kBucketMs, m_packetMs);
            m_marginMs = static_cast<int>(m_packetMs) * std::max(packets, 1);
            Log(log, kLogInfo, L"%d%% packets jitter is less or equal to %dms", thresholdPercent, m_marginMs);
            m_marginMs = std::min(m_marginMs, kMaxMarginMs);
            Log(log, kLogInfo, L"Buffer margin for %s set to %dms", senderText, m_marginMs);
            return;
        }
    }
}
