#include "contacts/BuddyListCommand.h"

#include "contacts/vocabulary/NameTexts.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"

namespace BUDDY_ {
namespace {

// A boolean "channel" decides; without one, an "item" of exactly "channel" does.
bool IsChannelEdit(const Json::Value& command) {
    const Json::Value& channel = command["channel"];
    if (channel.isBool()) {
        return channel.asBool();
    }
    const Json::Value& item = command["item"];
    return item.isString() && item.asString() == "channel";
}

// Texts as they are, booleans as "1" or "0", integers in decimal; nothing else.
bool ValueText(const Json::Value& value, std::string& text) {
    if (value.isString()) {
        text = value.asString();
    } else if (value.isBool()) {
        text.assign(1, value.asBool() ? '1' : '0');
    } else if (foundation::IsJsonInteger(value)) {
        // An integer's own decimal text; a real number never counts, however whole it is.
        text = value.asString();
    } else {
        return false;
    }
    return true;
}

}  // namespace

BuddyListCommand ContactEditCommand(const Json::Value& command) {
    BuddyListCommand record;
    if (!command.isObject()) {
        return record;
    }
    record.clts = JsonReadUInt(command["clts"], 0);
    record.channel = IsChannelEdit(command);
    if (const Json::Value& name = command["name"]; name.isString()) {
        record.name = TrimSpaces(Utf8ToWide(name.asString()));
    }
    if (const Json::Value& name = command["command"]; name.isString()) {
        record.command = name.asString();
    }
    return record;
}

BuddyListCommand BuddyListEditCommand(const Json::Value& command) {
    BuddyListCommand record = ContactEditCommand(command);
    const Json::Value& values = command.isObject() ? command["value"] : Json::Value::nullSingleton();
    if (!values.isObject()) {
        return record;
    }
    for (const std::string& member : values.getMemberNames()) {
        std::string text;
        if (ValueText(values[member], text)) {
            record.values.emplace(member, std::move(text));
        }
    }
    return record;
}

}  // namespace BUDDY_
