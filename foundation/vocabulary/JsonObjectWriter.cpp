/*
 * Collects the members as text without the outer braces, which AppendTo adds only on output, so
 * the object can be read midway and then extended. Every Add method for a member passes through
 * AddName, which places the comma and the colon.
 */
#include "foundation/vocabulary/JsonObjectWriter.h"

#include "foundation/vocabulary/JsonEscape.h"

namespace foundation {

// Names and values are escaped straight into the members: a large list writes tens of thousands of them.
void JsonObjectWriter::AddName(std::string_view name) {
    // Empty text means no member yet, since even an empty name leaves its quotes and colon behind.
    if (!m_members.empty()) {
        m_members += ',';
    }
    AppendQuoted(name);
    m_members += ':';
}

void JsonObjectWriter::AppendQuoted(std::string_view text) {
    m_members += '"';
    AppendJsonEscaped(m_members, text);
    m_members += '"';
}

JsonObjectWriter& JsonObjectWriter::AddText(std::string_view name, std::string_view value) {
    AddName(name);
    AppendQuoted(value);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::AddInteger(std::string_view name, std::int64_t value) {
    return AddRaw(name, std::to_string(value));
}

JsonObjectWriter& JsonObjectWriter::AddBool(std::string_view name, bool value) {
    return AddRaw(name, value ? "true" : "false");
}

JsonObjectWriter& JsonObjectWriter::AddRaw(std::string_view name, std::string_view json) {
    AddName(name);
    // Copied as it stands, so the caller must pass one complete JSON value.
    m_members += json;
    return *this;
}

std::string JsonObjectWriter::Text() const {
    std::string text;
    AppendTo(text);
    return text;
}

void JsonObjectWriter::AppendTo(std::string& text) const {
    text.reserve(text.size() + m_members.size() + 2);
    text += '{';
    text += m_members;
    text += '}';
}

}  // namespace foundation
