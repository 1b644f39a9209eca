/*
 * Holds one combination as a single number and hands that number to the callback on a press.
 * Without a callback or with value 0, Enable(true) returns false and presses do nothing.
 */
#include "audio/CHotKeyW2K.h"

#include "audio/vocabulary/CHotKeyDataSimple.h"

CHotKeyW2K::CHotKeyW2K(std::uint32_t value, ValueCallback callback) : m_value(value), m_callback(std::move(callback)) {}

bool CHotKeyW2K::Enable(bool on) {
    m_enabled = on && m_callback && !IsEmpty();
    return m_enabled == on;
}

std::shared_ptr<IHotKeyData> CHotKeyW2K::GetData() const {
    return std::make_shared<CHotKeyDataSimple>(m_value);
}

void CHotKeyW2K::Press() {
    if (m_enabled) {
        m_callback(m_value);
    }
}
