/*
 * Reads text from a command, testing isString first since jsoncpp's asString would also turn a
 * number into text.
 */
#include "session/CommandMembers.h"

#include "contacts/JsonValues.h"

std::string session::TextMember(const Json::Value& command, const char* name) {
    const Json::Value& value = BUDDY_::MemberOf(command, name);
    return value.isString() ? value.asString() : std::string();
}
