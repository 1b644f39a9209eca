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

}  // namespace history
