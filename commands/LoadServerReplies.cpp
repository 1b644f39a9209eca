/*
 * Turns load servers' JSON replies into result codes. A member counts only when it has the
 * expected JSON type, so a missing "status" or a numeric one reads as no match.
 */
#include "commands/LoadServerReplies.h"

#include "foundation/vocabulary/AsciiText.h"

namespace commands {
namespace {

constexpr int kRefused = 1;
constexpr int kInvalidUser = 2;
constexpr int kNotStored = 7;

bool IsStatus(const Json::Value& reply, const char* status) {
    // JsonCpp's const lookup gives a null value for a missing name, but `reply` itself must be an
    // object or null.
    const Json::Value& value = reply["status"];
    return value.isString() && foundation::EqualsAsciiNoCase(value.asString(), status);
}

std::string ErrorText(const Json::Value& reply) {
    const Json::Value& error = reply["error"];
    return error.isString() ? error.asString() : std::string();
}

}  // namespace

int PasswordChangeCode(const Json::Value& reply, std::string& error) {
    if (IsStatus(reply, "success")) {
        return 0;
    }
    error = ErrorText(reply);
    // A missing "error" leaves the text empty and gives 1.
    return foundation::EqualsAsciiNoCase(error, "invalid username") ? kInvalidUser : kRefused;
}

int ContactListStoreCode(const Json::Value& reply, std::string& error) {
    if (IsStatus(reply, "success")) {
        return 0;
    }
    error = ErrorText(reply);
    return kNotStored;
}

FetchedList ReadFetchedList(const Json::Value& reply) {
    // Tested before the list, so an up-to-date reply wins even with an array in it; an empty array
    // still counts as a list.
    if (IsStatus(reply, "up to date")) {
        return FetchedList::UpToDate;
    }
    return reply["contact_list"].isArray() ? FetchedList::List : FetchedList::Unusable;
}

}  // namespace commands
