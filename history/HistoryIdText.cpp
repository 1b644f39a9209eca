/*
 * Tests a history id's length first and then its characters, so an empty text fails before the
 * scan.
 */
#include "history/HistoryIdText.h"

#include <algorithm>

namespace history {
namespace {

constexpr std::size_t kShortestId = 8;
constexpr std::size_t kLongestId = 64;

// Explicit ranges keep the locale out, and negative char values simply fail.
bool IsAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool IsSafeHistoryId(std::string_view historyId) {
    return historyId.size() >= kShortestId && historyId.size() <= kLongestId &&
           std::all_of(historyId.begin(), historyId.end(), IsAsciiLetterOrDigit);
}

}  // namespace history
