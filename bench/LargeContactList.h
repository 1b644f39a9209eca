#pragma once

#include <string>

namespace bench {

// The contact list of a large network as the sign-in meets it: 10 000 contacts named "contact-100000" onwards (each
// in one of 100 groups) and 1 000 channels named "channel-1000" onwards, with the listen-only setting of the first
// channel.
constexpr int kListContacts = 10000;
constexpr int kListChannels = 1000;
constexpr int kListGroups = 100;

// The service's text of that list, made once.
const std::string& LargeContactListText();

}  // namespace bench
