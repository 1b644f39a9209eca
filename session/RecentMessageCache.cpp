/*
 * Tells whether a pair was seen within the window, with a map for the lookup and a queue for the
 * expiry, changed together under one mutex.
 */
#include "session/RecentMessageCache.h"

#include "foundation/Clocks.h"

RecentMessageCache::RecentMessageCache(std::uint64_t windowMs) : m_windowMs(windowMs) {}

bool RecentMessageCache::Seen(const std::string& key, const std::string& text) {
    const std::uint64_t now = GetTickCount64Ms();
    std::lock_guard lock(m_mutex);
    DropOlderThan(now);
    Pair pair(key, text);
    if (m_firstSeen.contains(pair)) {
        // A repeat leaves the first tick alone, so it does not prolong the window.
        return true;
    }
    m_firstSeen.emplace(pair, now);
    m_arrivals.emplace_back(now, std::move(pair));
    return false;
}

std::size_t RecentMessageCache::Size() const {
    std::lock_guard lock(m_mutex);
    return m_firstSeen.size();
}

// The caller holds m_mutex. With a window of 500, a pair from tick 1000 goes at 1500.
void RecentMessageCache::DropOlderThan(std::uint64_t now) {
    while (!m_arrivals.empty() && now - m_arrivals.front().first >= m_windowMs) {
        m_firstSeen.erase(m_arrivals.front().second);
        m_arrivals.pop_front();
    }
}
