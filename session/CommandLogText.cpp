/*
 * Builds short log texts for commands, request bodies and locations; RequestLogText parses its
 * body and leaves the wording to CommandLogText.
 */
#include "session/CommandLogText.h"

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkLocation.h"
#include "platform/system/Json.h"

namespace session {

std::wstring CommandLogText(const Json::Value& command, std::size_t length) {
    // jsoncpp allows a lookup by name only on an object or null, hence the test. Without a text
    // name the line is just " (120 bytes)".
    const Json::Value& name = command.isObject() ? command["command"] : Json::Value::nullSingleton();
    return Utf8ToWide(name.isString() ? name.asString() : std::string()) + L" (" + std::to_wstring(length) + L" bytes)";
}

std::wstring LocationLogText(const CNetworkLocation& location) {
    return Utf8ToWide(FormatAddress(location.address, location.rank, location.tcp, false));
}

std::wstring RequestLogText(std::string_view body) {
    Json::Value command;
    plat::ParseJson(body, command);
    return CommandLogText(command, body.size());
}

}  // namespace session
