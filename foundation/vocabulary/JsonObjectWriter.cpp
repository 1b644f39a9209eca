#include "foundation/vocabulary/JsonObjectWriter.h"

#include "foundation/vocabulary/JsonEscape.h"

namespace foundation {
namespace {

std::string Quoted(std::string_view text) {
    std::string escaped(text);
    return '"' + EscapeJsonString(escaped) + '"';
}

}  // namespace

void JsonObjectWriter::AddName(std::string_view name) {
    if (!m_members.empty()) {
        m_members += ',';
    }
    m_members += Quoted(name);
    m_members += ':';
}

JsonObjectWriter& JsonObjectWriter::AddText(std::string_view name, std::string_view value) {
    return AddRaw(name, Quoted(value));
}

JsonObjectWriter& JsonObjectWriter::AddInteger(std::string_view name, std::int64_t value) {
    return AddRaw(name, std::to_string(value));
}

JsonObjectWriter& JsonObjectWriter::AddBool(std::string_view name, bool value) {
    return AddRaw(name, value ? "true" : "false");
}

JsonObjectWriter& JsonObjectWriter::AddRaw(std::string_view name, std::string_view json) {
    AddName(name);
    m_members += json;
    return *this;
}

std::string JsonObjectWriter::Text() const {
    return '{' + m_members + '}';
}

}  // namespace foundation
