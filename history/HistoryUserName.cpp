/*
 * Both forms of the name run through one filter and differ only in the set of characters it drops.
 */
#include "history/HistoryUserName.h"

#include "foundation/vocabulary/TextConvert.h"

namespace {

constexpr std::size_t kLongest = 50;
constexpr std::wstring_view kLeftOutOfFileNames = L"/\\|:<>\"?* '";
constexpr std::wstring_view kLeftOutOfDataNames = L"/\\|:<>\"?*";

std::string UserNameWithout(std::wstring_view userName, std::wstring_view leftOut) {
    std::wstring name;
    for (const wchar_t character : userName) {
        // Only copied characters count towards the limit: 60 letters stop at 51, while a dropped
        // character takes up none of that room.
        if (name.size() > kLongest) {
            break;
        }
        if (character >= L' ' && leftOut.find(character) == std::wstring_view::npos) {
            name.push_back(character);
        }
    }
    return WideToUtf8(name);
}

}  // namespace

std::string history::FileUserName(std::wstring_view userName) {
    return UserNameWithout(userName, kLeftOutOfFileNames);
}

std::string history::DataUserName(std::wstring_view userName) {
    return UserNameWithout(userName, kLeftOutOfDataNames);
}
