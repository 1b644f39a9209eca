/*
 * Holds a HID button binding and writes it as a JSON member. Both ways of making one drop empty
 * reports, so the patterns kept are never empty and IsEmpty needs to look only at their number.
 */
#include "audio/vocabulary/CHotKeyDataHID.h"

#include "foundation/vocabulary/JsonEscape.h"

CHotKeyDataHID::CHotKeyDataHID(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t versionNumber,
                               Report reportBytes)
    : m_vendorId(vendorId), m_productId(productId), m_versionNumber(versionNumber) {
    if (!reportBytes.empty()) {
        m_patterns.push_back(std::move(reportBytes));
    }
}

CHotKeyDataHID CHotKeyDataHID::FromPatterns(std::uint32_t vendorId, std::uint32_t productId,
                                            std::uint32_t versionNumber, const std::vector<Report>& patterns) {
    // The empty report adds no pattern, so the loop alone decides what is stored.
    CHotKeyDataHID data(vendorId, productId, versionNumber, {});
    for (const Report& pattern : patterns) {
        if (!pattern.empty()) {
            data.m_patterns.push_back(pattern);
        }
    }
    return data;
}

std::string CHotKeyDataHID::WriteJson(std::string_view name) const {
    std::string key(name);
    std::string text = '"' + EscapeJsonString(key) + "\":{   \"HIDVendor\":" + std::to_string(m_vendorId) +
                       ",\r\n   \"HIDProduct\":" + std::to_string(m_productId) +
                       ",\r\n   \"HIDVersion\":" + std::to_string(m_versionNumber);
    if (!m_patterns.empty()) {
        text += ",\r\n   \"HIDBytes\":[";
        const char* separator = "";
        // Only the first report reaches the text, so HotKeyDataEquals does not see later ones.
        // Bytes 0 and 255 become "0","255".
        for (const std::uint8_t byte : m_patterns.front()) {
            text += separator;
            text += '"' + std::to_string(byte) + '"';
            separator = ",";
        }
        text += ']';
    }
    return text + "\r\n}";
}

bool CHotKeyDataHID::IsEmpty() const {
    // One nonzero id is enough: 0, 0 and version 1 with a report is a binding.
    return (m_vendorId == 0 && m_productId == 0 && m_versionNumber == 0) || m_patterns.empty();
}

std::shared_ptr<IHotKeyData> CHotKeyDataHID::Clone() const {
    // Copying the object keeps all patterns, which the JSON text would not.
    return std::make_shared<CHotKeyDataHID>(*this);
}
