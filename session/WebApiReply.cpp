/*
 * Parses a web host reply once, as strict JSON, and answers later queries from the kept tree.
 * GetCode and GetStatus go through GetString, so a reply that failed to parse or is no object has
 * neither.
 */
#include "session/WebApiReply.h"

#include <charconv>

#include "foundation/vocabulary/AsciiText.h"
#include "platform/system/Json.h"

namespace session {

WebApiReply::WebApiReply(std::string_view body) {
    if (!plat::ParseJson(body, m_root, &m_errors, plat::JsonSyntax::kStrict)) {
        return;
    }
    m_shape = m_root.isObject() ? Shape::kObject : Shape::kNotObject;
}

std::optional<int> WebApiReply::GetCode() const {
    const std::optional<std::string> text = GetString("code");
    if (!text) {
        return std::nullopt;
    }
    int code = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, code);
    // The whole text must be a number that fits: "200" gives 200, while "200x" stops before the
    // end and gives 0, as does an overflow.
    return error == std::errc() && stop == end ? code : 0;
}

bool WebApiReply::HasBadStatus() const {
    const std::optional<std::string> status = GetStatus();
    return status && !foundation::EqualsAsciiNoCase(*status, "OK");
}

std::optional<std::string> WebApiReply::GetString(const char* name) const {
    if (m_shape != Shape::kObject) {
        return std::nullopt;
    }
    const Json::Value* member = m_root.find(name, name + std::char_traits<char>::length(name));
    if (member == nullptr || !member->isString()) {
        return std::nullopt;
    }
    return member->asString();
}

}  // namespace session
