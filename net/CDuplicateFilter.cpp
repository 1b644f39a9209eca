/*
 * Keeps pairs in arrival order, so expiry looks only at the front. Contains ignores age, so a
 * caller prunes before it admits.
 */
#include "net/CDuplicateFilter.h"

#include <algorithm>

#include "foundation/vocabulary/CaseFold.h"
#include "net/DueTicks.h"

void CDuplicateFilter::Prune(std::uint64_t now) {
    // An entry of tick 1000 stays through 31000 and goes at 31001, the tick NextExpiry gives.
    while (!m_entries.empty() && now - m_entries.front().tick > kWindowMs) {
        m_entries.pop_front();
    }
}

std::uint64_t CDuplicateFilter::NextExpiry() const {
    return m_entries.empty() ? net::kNeverDue : m_entries.front().tick + kWindowMs + 1;
}

bool CDuplicateFilter::Contains(const std::string& cid, const std::string& rid) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const CFilterEntry& entry) {
        return IsEqualNoCaseA(entry.cid, cid) && IsEqualNoCaseA(entry.rid, rid);
    });
}

bool CDuplicateFilter::Admit(std::uint64_t now, const std::string& cid, const std::string& rid) {
    if (Contains(cid, rid)) {
        return false;
    }
    m_entries.push_back({now, cid, rid});
    return true;
}

void CDuplicateFilter::Clear() {
    m_entries.clear();
}
