#pragma once

#include <json/value.h>

#include <vector>

#include "contacts/CBuddyList.h"

class CClient;

// The load servers' reply to "channel_list": the channels the user belongs to, moderates and owns.
namespace commands {

// Every text of "channel_list" is a channel the user belongs to (role 1), of "moderator" one the user moderates (3),
// and every text of "my_channel_list", or object's text "name", one the user owns (5). A later member's role goes to
// every entry of an equal name (letter case ignored), else the name is appended; a name given twice in
// "channel_list" gives two entries. Members that are no array, and elements of no such form, are skipped.
std::vector<BUDDY_::CBuddyList::ChannelListEntry> ReadChannelList(const Json::Value& reply);
// Hands the channels of `reply` to the client's contact list, which sets the roles of those it holds, creates the
// others and removes the channels that are not named. Nothing without a contact list, or for a reply that names none
// of the three lists (an error reply).
void ApplyChannelList(CClient* client, const Json::Value& reply);

}  // namespace commands
