#pragma once

#include <json/value.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds the text of the settings file: one JSON object whose members each stand on a line of their own, CR LF
// between them, in the order the caller gives. A line member ends with a comma and CR LF, the one tail member
// with nothing, and every lead member after it begins with a comma and CR LF, so that the object stays valid
// whichever optional members are left out. Values are JSON texts made by the static helpers.
class CSettingsTextWriter {
public:
    // A key and its value as a JSON text.
    using Member = std::pair<std::string, std::string>;

    CSettingsTextWriter();

    void Line(std::string_view key, std::string_view value);
    // A line member written only while `condition` holds.
    void LineWhen(bool condition, std::string_view key, std::string_view value);
    // A member that its value wrote whole ("key":value), as a line member.
    void LineMember(std::string_view member);
    void Tail(std::string_view key, std::string_view value);
    void Lead(std::string_view key, std::string_view value);
    void LeadWhen(bool condition, std::string_view key, std::string_view value);
    // Closes the object and hands the text over.
    std::string Finish();

    static std::string Flag(bool value);
    static std::string Number(std::uint32_t value);
    static std::string Number(std::int32_t value);
    // A string in double quotes, escaped with EscapeJsonString; wide texts are converted to UTF-8 first.
    static std::string Text(std::string_view text);
    static std::string Text(std::wstring_view text);
    // An array of strings on one line without blanks.
    static std::string TextArray(const std::set<std::wstring>& texts);
    static std::string TextArray(const std::set<std::string>& texts);
    static std::string TextArray(const std::vector<std::string>& texts);
    // A JSON value written compactly, without the comments it was read with.
    static std::string Compact(const Json::Value& value);
    // An object nested `depth` (1 or more) levels deep: each member on a line of its own, indented by three blanks per
    // level, commas between them, and the closing brace indented one level less.
    static std::string Object(const std::vector<Member>& members, int depth);

private:
    std::string m_text;
};
