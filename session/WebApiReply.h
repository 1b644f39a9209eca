#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <string_view>

namespace session {

// One reply of the web host, outside input: a JSON object whose "code" and "status" count only as strings.
class WebApiReply {
public:
    enum class Shape { kUnparsed, kNotObject, kObject };

    explicit WebApiReply(std::string_view body);

    Shape GetShape() const { return m_shape; }
    // The parser's messages, for a reply that does not parse.
    const std::string& GetErrors() const { return m_errors; }
    // The JSON value type of a root that is no object.
    int GetRootType() const { return static_cast<int>(m_root.type()); }

    // "code" converted to an integer (0 for a text that is no number); none when it is absent or no string.
    std::optional<int> GetCode() const;
    bool IsCode200() const { return GetCode() == 200; }
    // "status"; none when it is absent or no string.
    std::optional<std::string> GetStatus() const { return GetString("status"); }
    // "status" is a text other than "OK" (ignoring case).
    bool HasBadStatus() const;
    std::optional<std::string> GetString(const char* name) const;

private:
    Shape m_shape = Shape::kUnparsed;
    std::string m_errors;
    Json::Value m_root;
};

}  // namespace session
