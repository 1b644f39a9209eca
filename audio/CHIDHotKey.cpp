/*
 * Ticks incoming HID reports off a working copy of the binding's patterns; when none is left, the
 * key fires and the copy is refilled. Enable has to come first, since a new key is disabled and
 * its working copy is empty.
 */
#include "audio/CHIDHotKey.h"

#include <algorithm>

CHIDHotKey::CHIDHotKey(const CHotKeyDataHID& data, PressCallback callback)
    : m_vendorId(data.GetVendorId()),
      m_productId(data.GetProductId()),
      m_versionNumber(data.GetVersionNumber()),
      m_patterns(data.GetPatterns()),
      m_callback(std::move(callback)) {}

bool CHIDHotKey::Enable(bool on) {
    m_enabled = on && m_callback && !IsEmpty();
    m_pressed = false;
    m_remaining = m_patterns;
    return m_enabled == on;
}

bool CHIDHotKey::MatchReport(std::uint32_t vendorId, std::uint32_t productId, std::uint32_t versionNumber,
                             std::span<const std::uint8_t> report) {
    if (!m_enabled || vendorId != m_vendorId || productId != m_productId || versionNumber != m_versionNumber) {
        return false;
    }
    auto found = std::find_if(m_remaining.begin(), m_remaining.end(), [&](const CHotKeyDataHID::Report& pattern) {
        // The form with both ends compares lengths too, so a report that merely starts with the
        // pattern does not match.
        return std::equal(pattern.begin(), pattern.end(), report.begin(), report.end());
    });
    if (found == m_remaining.end()) {
        return false;
    }
    // One report ticks off one pattern: with patterns A and B, the reports A, A, B fire once, at
    // B, and the second A returns false.
    m_remaining.erase(found);
    if (m_remaining.empty()) {
        Press();
        m_remaining = m_patterns;
    }
    return true;
}

bool CHIDHotKey::IsEmpty() const {
    return (m_vendorId == 0 && m_productId == 0 && m_versionNumber == 0) || m_patterns.empty();
}

std::shared_ptr<IHotKeyData> CHIDHotKey::GetData() const {
    return std::make_shared<CHotKeyDataHID>(
        CHotKeyDataHID::FromPatterns(m_vendorId, m_productId, m_versionNumber, m_patterns));
}

void CHIDHotKey::Press() {
    m_callback(true);
    m_pressed = !m_pressed;
}
