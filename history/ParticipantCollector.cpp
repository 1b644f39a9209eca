/*
 * Builds the recents key from participant ids and splits it again. A first id waits in m_first;
 * the set is filled only from the second Add on, and Key chooses its form by whether the set is
 * empty. Adding b, a, b gives a;b;.
 */
#include "history/ParticipantCollector.h"

namespace history {

void ParticipantCollector::Add(const std::string& id) {
    if (!m_first) {
        m_first = id;
        return;
    }
    if (m_ids.empty()) {
        m_ids.insert(*m_first);
    }
    m_ids.insert(id);
}

std::string ParticipantCollector::Key() const {
    if (m_ids.empty()) {
        return m_first.value_or(std::string());
    }
    std::string key;
    for (const std::string& id : m_ids) {
        key += id;
        key += ';';
    }
    return key;
}

std::vector<std::string> ParticipantCollector::Ids(const std::string& key) {
    if (key.empty() || key.back() != ';') {
        return key.empty() ? std::vector<std::string>() : std::vector<std::string>{key};
    }
    std::vector<std::string> ids;
    std::size_t start = 0;
    // For aaa;bbb; the separators are found at 3 and 7, so start moves to 4 and then 8, where the
    // search finds no more and the loop ends.
    for (std::size_t end = key.find(';'); end != std::string::npos; end = key.find(';', start)) {
        ids.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    return ids;
}

}  // namespace history
