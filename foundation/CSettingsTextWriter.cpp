/*
 * Builds the settings as JSON text by appending, one member per line, between the brace the
 * constructor opens and the one Finish closes. The ways to add a member differ in their comma:
 * Line puts it after the member, Lead before it, and Tail writes none. A valid text therefore has
 * its Line calls first, then one Tail, then any Lead calls, then Finish. Keys are escaped here,
 * but values go in as they are and must already be JSON, as the static helpers return it.
 */
#include "foundation/CSettingsTextWriter.h"

#include <json/writer.h>

#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kIndentPerLevel = 3;

std::string MemberText(std::string_view key, std::string_view value) {
    return CSettingsTextWriter::Text(key) + ":" + std::string(value);
}

template <class Texts>
std::string ArrayOf(const Texts& texts) {
    std::string array = "[";
    for (const auto& text : texts) {
        // Anything beyond the opening bracket means an element is there already; even an empty
        // text adds its two quotes. The texts a and b give ["a","b"].
        if (array.size() > 1) {
            array += ',';
        }
        array += CSettingsTextWriter::Text(text);
    }
    return array + "]";
}

}  // namespace

CSettingsTextWriter::CSettingsTextWriter() : m_text("{\r\n") {}

void CSettingsTextWriter::Line(std::string_view key, std::string_view value) {
    LineMember(MemberText(key, value));
}

void CSettingsTextWriter::LineWhen(bool condition, std::string_view key, std::string_view value) {
    if (condition) {
        Line(key, value);
    }
}

void CSettingsTextWriter::LineMember(std::string_view member) {
    m_text += member;
    m_text += ',';
    m_text += kLineEnd;
}

void CSettingsTextWriter::Tail(std::string_view key, std::string_view value) {
    m_text += MemberText(key, value);
}

void CSettingsTextWriter::Lead(std::string_view key, std::string_view value) {
    // The member before has no comma or line end yet, so both are supplied here. An optional
    // member that is skipped thus leaves no stray comma at the end.
    m_text += ',';
    m_text += kLineEnd;
    m_text += MemberText(key, value);
}

void CSettingsTextWriter::LeadWhen(bool condition, std::string_view key, std::string_view value) {
    if (condition) {
        Lead(key, value);
    }
}

std::string CSettingsTextWriter::Finish() {
    m_text += kLineEnd;
    m_text += '}';
    m_text += kLineEnd;
    // The text is moved out, so the writer is used up after this call.
    return std::move(m_text);
}

std::string CSettingsTextWriter::Flag(bool value) {
    return value ? "true" : "false";
}

std::string CSettingsTextWriter::Number(std::uint32_t value) {
    return std::to_string(value);
}

std::string CSettingsTextWriter::Number(std::int32_t value) {
    return std::to_string(value);
}

std::string CSettingsTextWriter::Text(std::string_view text) {
    std::string escaped(text);
    return '"' + EscapeJsonString(escaped) + '"';
}

std::string CSettingsTextWriter::Text(std::wstring_view text) {
    return Text(WideToUtf8(text));
}

// A set is walked in sorted order, so equal sets give the same text however they were filled; the
// vector version keeps the caller's order and duplicates.
std::string CSettingsTextWriter::TextArray(const std::set<std::wstring>& texts) {
    return ArrayOf(texts);
}

std::string CSettingsTextWriter::TextArray(const std::set<std::string>& texts) {
    return ArrayOf(texts);
}

std::string CSettingsTextWriter::TextArray(const std::vector<std::string>& texts) {
    return ArrayOf(texts);
}

// Comments of a hand-edited file stay behind: one that ends its line would swallow the comma written after the
// value and leave the file unreadable.
std::string CSettingsTextWriter::Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    return Json::writeString(builder, value);
}

// The depth is that of the members and must be at least 1. Depth 2 indents them by 6 spaces and
// the closing brace by 3, while the opening brace gets no indent because it follows its key on the
// same line.
std::string CSettingsTextWriter::Object(const std::vector<Member>& members, int depth) {
    const std::string indent(static_cast<std::size_t>(depth * kIndentPerLevel), ' ');
    std::string object = "{";
    for (const auto& [key, value] : members) {
        if (object.size() > 1) {
            object += ',';
        }
        object += kLineEnd;
        object += indent + MemberText(key, value);
    }
    object += kLineEnd;
    // Drops one level of indent; at depth 1 nothing remains, and at depth 0 substr would throw.
    object += indent.substr(kIndentPerLevel);
    return object + '}';
}
