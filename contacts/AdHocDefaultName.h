#pragma once

#include <set>
#include <string>
#include <string_view>

namespace BUDDY_ {

// The name an ad-hoc conversation shows while it has no conversation name: up to three participants in set order,
// leaving out the signed-in user (whose contact key is the user's), then " + " and the number of participants not
// shown, the user counted among them.
std::wstring MakeAdHocDefaultName(const std::set<std::string>& participants, std::wstring_view userName);

}  // namespace BUDDY_
