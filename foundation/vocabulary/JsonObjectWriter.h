#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

// Writes one JSON object member by member, in the order of the calls, with the program's one escaping of string
// values (EscapeJsonString); no white space. For the hand-built bodies of requests whose member order matters.
class JsonObjectWriter {
public:
    JsonObjectWriter& AddText(std::string_view name, std::string_view value);
    JsonObjectWriter& AddInteger(std::string_view name, std::int64_t value);
    JsonObjectWriter& AddBool(std::string_view name, bool value);
    // A value already written as JSON: a nested object's `Text`, an array, null.
    JsonObjectWriter& AddRaw(std::string_view name, std::string_view json);

    // The object so far; "{}" without members.
    std::string Text() const;
    // Appends `Text` to `text` without making it first.
    void AppendTo(std::string& text) const;

private:
    void AddName(std::string_view name);
    void AppendQuoted(std::string_view text);

    std::string m_members;
};

}  // namespace foundation
