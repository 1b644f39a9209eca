/*
 * Writes a one-number binding as a JSON member, with the name escaped and the number unquoted:
 * talk with 131192 gives "talk":131192.
 */
#include "audio/vocabulary/CHotKeyDataSimple.h"

#include "foundation/vocabulary/JsonEscape.h"

std::string CHotKeyDataSimple::WriteJson(std::string_view name) const {
    std::string key(name);
    return '"' + EscapeJsonString(key) + "\":" + std::to_string(m_value);
}

std::shared_ptr<IHotKeyData> CHotKeyDataSimple::Clone() const {
    return std::make_shared<CHotKeyDataSimple>(m_value);
}
