/*
 * Maps refusal texts to result codes with one table for each reply and a shared lookup, CodeOf.
 * The tables differ, so a text must be looked up in that of its own reply: "suspended" gives 11
 * for "logon_init" but falls back to 7 for "logon".
 */
#include "session/SigninErrorCodes.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/vocabulary/CaseFold.h"

namespace session {
namespace {

// Equal to LogonInitReply::kRefused, so an unknown error text and a missing one give the same
// result.
constexpr int kRefused = 7;

using CodeTable = std::pair<std::string_view, int>;

constexpr CodeTable kLogonInitCodes[] = {
    {"invalid username", 2}, {"invalid password", 2}, {"update", 10},        {"brute force", 37},
    {"banned", 38},          {"suspended", 11},       {"wrong network", 31},
};

constexpr CodeTable kLogonCodes[] = {
    {"2fa", 42},
    {"invalid code", 43},
    {"inactive account", 44},
    {"invalid username", 2},
    {"invalid password", 2},
    {"brute force", 37},
    {"banned", 38},
    {"update", 10},
};

// N is deduced from the array, so a table can grow without a count to maintain.
template <std::size_t N>
int CodeOf(const CodeTable (&table)[N], std::string_view text) {
    const auto* found = std::find_if(std::begin(table), std::end(table),
                                     [text](const CodeTable& entry) { return IsEqualNoCaseA(entry.first, text); });
    return found == std::end(table) ? kRefused : found->second;
}

}  // namespace

int LogonInitErrorCode(std::string_view text) {
    return CodeOf(kLogonInitCodes, text);
}

int LogonErrorCode(std::string_view text) {
    return CodeOf(kLogonCodes, text);
}

}  // namespace session
