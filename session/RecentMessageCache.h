#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// Remembers which (key, text) pairs arrived lately, so that a repeated delivery of received content is answered
// without a second effect. A pair is remembered for the cache's window from the tick it was first seen; older pairs
// are dropped at the next lookup, so the cache holds at most one window's arrivals. Any thread.
class RecentMessageCache {
public:
    explicit RecentMessageCache(std::uint64_t windowMs);

    // True when the pair was seen less than the window ago; otherwise remembers it from now and answers false.
    bool Seen(const std::string& key, const std::string& text);
    std::size_t Size() const;

private:
    using Pair = std::pair<std::string, std::string>;

    void DropOlderThan(std::uint64_t now);

    const std::uint64_t m_windowMs;
    mutable std::mutex m_mutex;
    std::map<Pair, std::uint64_t> m_firstSeen;
    // The pairs in the order they were first seen, oldest first, for dropping them when their window ends.
    std::deque<std::pair<std::uint64_t, Pair>> m_arrivals;
};
