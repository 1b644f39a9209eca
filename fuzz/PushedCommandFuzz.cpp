// The members of the commands the network pushes about presence and the contact list: the platform words, the
// codec names, the role and option bits, the location lists, the contact-list edit records and the subscription
// records. None may throw, and an edit's value map holds only what its "value" gave as texts, booleans or integers.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "contacts/BuddyListCommand.h"
#include "contacts/CPremiumChannelSubscription.h"
#include "foundation/JsonRead.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/system/Json.h"
#include "session/JsonNumber.h"
#include "session/LocationList.h"
#include "session/StatusWords.h"

namespace {

void CheckValues(const Json::Value& command, const std::string& text) {
    const BUDDY_::BuddyListCommand edit = BUDDY_::BuddyListEditCommand(command);
    const Json::Value& values = command.isObject() ? command["value"] : Json::Value::nullSingleton();
    for (const auto& [name, value] : edit.values) {
        const Json::Value& source = values[name];
        const bool integer = foundation::IsJsonInteger(source);
        if (!source.isString() && !source.isBool() && !integer) {
            fuzz::Fail("the value map kept a member that is no text, boolean or integer", text);
        }
        if (source.isBool() && value != (source.asBool() ? "1" : "0")) {
            fuzz::Fail("a boolean value did not read as 1 or 0", text);
        }
        if (integer && value != (source.type() == Json::intValue ? std::to_string(source.asLargestInt())
                                                                 : std::to_string(source.asLargestUInt()))) {
            fuzz::Fail("an integer value did not read as its decimal text", text);
        }
    }
    if (!BUDDY_::ContactEditCommand(command).values.empty()) {
        fuzz::Fail("a contact edit kept a value map", text);
    }
}

void ReadMembers(const Json::Value& command) {
    session::ReadPlatformWords(command["platform"]);
    session::FeatureMaskOf(command["codec"]);
    const int role = session::ChannelRoleOf(session::ClampedInt(command["role"]));
    const int mode = session::ChannelModeOf(session::ClampedInt(command["channel_options"]));
    if (role < 1 || role > 5 || mode < 0 || mode > 3) {
        fuzz::Fail("a role or mode out of its range", command.toStyledString());
    }
    session::ClampedInt(command["users_online"]);
    session::ReadNumericLocationList(command["location"]);
    for (const Json::Value& entry : command["add"]) {
        CPremiumChannelSubscription::ReadJson(entry);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value command;
    if (!plat::ParseJson(text, command, nullptr, plat::JsonSyntax::kStrict)) {
        return 0;
    }
    CheckValues(command, text);
    if (command.isObject()) {
        ReadMembers(command);
    }
    return 0;
}
