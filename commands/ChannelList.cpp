#include "commands/ChannelList.h"

#include <string>

#include "client/CClient.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"

namespace commands {
namespace {

using Entry = BUDDY_::CBuddyList::ChannelListEntry;
using Entries = std::vector<Entry>;

constexpr int kMember = 1;
constexpr int kModerator = 3;
constexpr int kOwner = 5;

// A text; for the owned channels also an object's text "name".
const Json::Value* NameOf(const Json::Value& element, int role) {
    if (element.isString()) {
        return &element;
    }
    if (role == kOwner && element.isObject() && element["name"].isString()) {
        return &element["name"];
    }
    return nullptr;
}

// The names of `member` with `role`. Past the plain memberships a name the entries hold already takes the role, in
// every entry of it.
void ReadMember(const Json::Value& member, int role, Entries& entries) {
    if (!member.isArray()) {
        return;
    }
    for (const Json::Value& element : member) {
        const Json::Value* name = NameOf(element, role);
        if (!name) {
            continue;
        }
        const std::wstring text = Utf8ToWide(name->asString());
        bool found = false;
        for (Entry& entry : entries) {
            if (role != kMember && IsEqualNoCase(entry.name, text)) {
                entry.role = role;
                found = true;
            }
        }
        if (!found) {
            entries.push_back({text, role});
        }
    }
}

bool NamesAList(const Json::Value& reply) {
    return reply.isObject() &&
           (reply.isMember("channel_list") || reply.isMember("moderator") || reply.isMember("my_channel_list"));
}

}  // namespace

Entries ReadChannelList(const Json::Value& reply) {
    Entries entries;
    if (!reply.isObject()) {
        return entries;
    }
    ReadMember(reply["channel_list"], kMember, entries);
    ReadMember(reply["moderator"], kModerator, entries);
    ReadMember(reply["my_channel_list"], kOwner, entries);
    return entries;
}

void ApplyChannelList(CClient* client, const Json::Value& reply) {
    // The contact list drops every channel the entries do not name, so a reply that names none of the lists (an
    // error reply) must not reach it as an empty list.
    if (!NamesAList(reply)) {
        return;
    }
    if (const auto list = client->GetBuddyList()) {
        list->ApplyMyChannelList(ReadChannelList(reply));
    }
}

}  // namespace commands
