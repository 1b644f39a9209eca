/*
 * Looks devices up in a list that derived classes fill in their constructors. Both name getters go
 * through one bounds check, so the -1 of a failed search can be passed on and gives an empty name.
 */
#include "audio/CEnumerate.h"

#include "foundation/vocabulary/CaseFold.h"

namespace DEVICES {

const CEnumerate::Entry* CEnumerate::At(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_entries.size() ? &m_entries[index] : nullptr;
}

std::wstring CEnumerate::GetName(int index) const {
    const Entry* entry = At(index);
    return entry ? entry->name : std::wstring();
}

std::wstring CEnumerate::GetDisplayName(int index) const {
    const Entry* entry = At(index);
    if (!entry) {
        return {};
    }
    return entry->friendlyName.empty() ? entry->name : entry->friendlyName;
}

int CEnumerate::FindIndex(const std::wstring& name) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // The first match wins when names differ only in case.
        if (IsEqualNoCase(m_entries[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace DEVICES
