#pragma once

#include <string>

class CRecentItem;

namespace contactsui {

// The user name the contact menu of a recents row offers to talk to: the author of the entry's latest message when
// that is an incoming voice message (in a channel, its speaker); empty otherwise.
std::wstring RecentMenuAuthor(const CRecentItem& entry);

}  // namespace contactsui
