#include "history/HistoryUserName.h"

#include "foundation/vocabulary/TextConvert.h"

namespace {

constexpr std::size_t kLongest = 50;
constexpr std::wstring_view kLeftOut = L"/\\|:<>\"?* '";

bool IsKept(wchar_t character) {
    return character >= L' ' && kLeftOut.find(character) == std::wstring_view::npos;
}

}  // namespace

std::string history::FileUserName(std::wstring_view userName) {
    std::wstring name;
    for (const wchar_t character : userName) {
        if (name.size() > kLongest) {
            break;
        }
        if (IsKept(character)) {
            name.push_back(character);
        }
    }
    return WideToUtf8(name);
}
