#pragma once

#include <cstdint>
#include <deque>
#include <string>

// One envelope the link delivered: when, and its connection and request ids.
struct CFilterEntry {
    std::uint64_t tick = 0;
    std::string cid;
    std::string rid;
};

// The (cid, rid) pairs of the JSON envelopes delivered within the last 30000 ms, in arrival order, so that an
// envelope the peer sent again (its confirmation was lost) is delivered once. Ids are compared without regard to
// case; an empty id equals only an empty one. Used by the link's receiving thread alone.
class CDuplicateFilter {
public:
    static constexpr std::uint64_t kWindowMs = 30000;

    // Drops the entries more than the window old, from the front.
    void Prune(std::uint64_t now);
    // The tick from which Prune drops the oldest entry; net::kNeverDue when there is none.
    std::uint64_t NextExpiry() const;
    bool Contains(const std::string& cid, const std::string& rid) const;
    // Records the pair and gives true, or gives false when it is already recorded.
    bool Admit(std::uint64_t now, const std::string& cid, const std::string& rid);
    void Clear();

private:
    std::deque<CFilterEntry> m_entries;
};
