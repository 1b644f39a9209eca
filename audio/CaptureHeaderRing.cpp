/*
 * Splits one block into numbered headers and lists the finished ones by age. Allocate comes before
 * NumberAll, and numbering a header takes two calls, NextNumber to read the counter and Advance to
 * move it. The headers keep raw pointers into the block, so Free or a new Allocate must wait until
 * the device has let go of them.
 */
#include "audio/CaptureHeaderRing.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kHighestEarly = 50;
constexpr std::uint32_t kLowestLate = 0xFFFFFFCD;

}  // namespace

void CaptureHeaderRing::Allocate(unsigned count, std::uint32_t size) {
    m_headers = std::make_unique<plat::WAVEHDR[]>(count);
    m_block.assign(static_cast<std::size_t>(count) * size, 0);
    m_count = count;
    m_size = size;
    for (unsigned i = 0; i < count; ++i) {
        m_headers[i].lpData = m_block.data() + static_cast<std::size_t>(i) * size;
        m_headers[i].dwBufferLength = size;
    }
}

void CaptureHeaderRing::Free() {
    m_headers.reset();
    m_block = {};
    m_count = 0;
    m_size = 0;
}

std::uint32_t CaptureHeaderRing::NextNumber() {
    if (m_counter == kUnusedNumber) {
        m_counter = 0;
    }
    return m_counter;
}

void CaptureHeaderRing::NumberAll() {
    for (unsigned i = 0; i < m_count; ++i) {
        plat::WAVEHDR& header = m_headers[i];
        header.dwUser = NextNumber();
        header.dwBufferLength = m_size;
        header.dwBytesRecorded = 0;
        header.dwFlags |= plat::WHDR_DONE;
        Advance();
    }
}

std::vector<unsigned> CaptureHeaderRing::DoneInRecordingOrder() const {
    std::vector<unsigned> done;
    for (unsigned i = 0; i < m_count; ++i) {
        if ((m_headers[i].dwFlags & plat::WHDR_DONE) != 0) {
            done.push_back(i);
        }
    }
    std::sort(done.begin(), done.end(), [this](unsigned a, unsigned b) {
        return audio::IsRecordedBefore(static_cast<std::uint32_t>(m_headers[a].dwUser),
                                       static_cast<std::uint32_t>(m_headers[b].dwUser));
    });
    return done;
}

namespace audio {

// A plain comparison except across the wrap: 0xFFFFFFFE comes before 3 although it is larger. Two
// numbers on the same side of the wrap compare as they are.
bool IsRecordedBefore(std::uint32_t first, std::uint32_t second) {
    if (first >= kLowestLate && second <= kHighestEarly) {
        return true;
    }
    if (first <= kHighestEarly && second >= kLowestLate) {
        return false;
    }
    return first < second;
}

}  // namespace audio
