#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace history {

// Gathers the contact ids of an item's participants into the key of its recents entry: one id alone is the key;
// two or more make the sorted set of distinct ids, each followed by ";" (aaa;bbb;).
class ParticipantCollector {
public:
    void Add(const std::string& id);
    // Empty when no id was added.
    std::string Key() const;
    // The ids a key was made of, in its order: the key itself when it has no ";".
    static std::vector<std::string> Ids(const std::string& key);

private:
    std::optional<std::string> m_first;
    std::set<std::string> m_ids;
};

}  // namespace history
