#pragma once

#include <json/value.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "foundation/CLock.h"

// A set of user or channel names with a fast negative membership test: the count and a counter per name length
// let Contains answer false without the shared lock when the set is empty or holds no name of the asked length.
// Names are kept folded, as the list's look-ups compare them, so that "Alice" and "alice" are one name however
// they arrive. The contact list passes its model lock, so the sets share it with the items.
class CNameSet {
public:
    // `objectForm`: entries are written and read as {"name": ...} rather than as plain strings.
    CNameSet(std::shared_ptr<THREAD_MISC::CLock> lock, bool objectForm);
    CNameSet(const CNameSet&) = delete;
    CNameSet& operator=(const CNameSet&) = delete;

    // Each returns whether the set changed.
    bool Add(std::wstring_view name);
    bool Remove(std::wstring_view name);
    bool Contains(std::wstring_view name) const;
    void Clear();
    // Inserts every name into `names`; returns the count.
    std::uint32_t CopyTo(std::set<std::wstring>& names) const;

    // Adds the names of a JSON array to those held. In the object form, plain string entries are taken too and
    // set `plainEntriesFound`, so that the caller rewrites the stored form.
    void ReadJson(const Json::Value& names, bool& plainEntriesFound);
    // Appends the names as a JSON array in set order.
    void WriteJson(std::string& text) const;

private:
    static constexpr std::size_t kCountedLengths = 32;

    // Called with the lock held.
    bool Insert(std::wstring folded);
    void Count(std::size_t length, int step);

    const std::shared_ptr<THREAD_MISC::CLock> m_lock;
    const bool m_objectForm;
    std::set<std::wstring> m_names;
    // Read without the lock by Contains.
    std::atomic<std::uint32_t> m_count{0};
    std::array<std::atomic<std::uint16_t>, kCountedLengths> m_lengthCounts{};
};
