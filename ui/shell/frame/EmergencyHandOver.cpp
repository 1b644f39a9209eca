/*
 * Passes shared records between threads through one mutex-guarded queue, first in, first out.
 */
#include "ui/shell/frame/EmergencyHandOver.h"

namespace shell {

void EmergencyHandOver::Put(std::shared_ptr<CEmergencyData> record) {
    const std::lock_guard lock(m_lock);
    m_records.push_back(std::move(record));
}

std::shared_ptr<CEmergencyData> EmergencyHandOver::Take() {
    const std::lock_guard lock(m_lock);
    if (m_records.empty()) {
        return nullptr;
    }
    // Moved out first, since pop_front destroys the element and returns nothing.
    auto record = std::move(m_records.front());
    m_records.pop_front();
    return record;
}

}  // namespace shell
