#pragma once

#include <json/value.h>

#include <string>

namespace commands {

// What the load servers' replies to the account requests say.

// "setpass": 0 for the "status" "success" (any letter case); 2 for the "error" "invalid username" (any letter case);
// 1 for any other reply. A refusal's "error" text, when not empty, goes to `error` for the log.
int PasswordChangeCode(const Json::Value& reply, std::string& error);

// "set_buddy_list": 0 for the "status" "success" (any letter case), 7 for any other reply; its "error" text, when
// not empty, goes to `error`.
int ContactListStoreCode(const Json::Value& reply, std::string& error);

// "get_buddy_list": what a reply holds of the list.
enum class FetchedList { UpToDate, List, Unusable };
FetchedList ReadFetchedList(const Json::Value& reply);

}  // namespace commands
