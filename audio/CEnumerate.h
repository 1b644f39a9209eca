#pragma once

#include <string>
#include <vector>

namespace DEVICES {

// A list of radio interface devices for the options page and for finding a configured one.
class CEnumerate {
public:
    struct Entry {
        std::wstring name;  // the device path
        std::wstring friendlyName;
        int number = 0;
    };

    std::size_t GetCount() const { return m_entries.size(); }
    // Empty for an index out of range.
    std::wstring GetName(int index) const;
    // The friendly name when there is one, else the name; empty for an index out of range.
    std::wstring GetDisplayName(int index) const;
    // Ignores case; -1 when absent.
    int FindIndex(const std::wstring& name) const;

protected:
    std::vector<Entry> m_entries;

private:
    const Entry* At(int index) const;
};

}  // namespace DEVICES
