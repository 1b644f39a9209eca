/*
 * Builds an escaped LIKE pattern from user text: 50% becomes %50\%%, and empty text becomes %%,
 * which matches any value but NULL.
 */
#include "history/LikePattern.h"

#include "foundation/vocabulary/TextConvert.h"

std::string history::ContainsPattern(std::wstring_view text) {
    constexpr std::string_view kSpecial = "\\%_";
    std::string pattern(1, '%');
    // Going byte by byte works because the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above, never one of the specials.
    for (const char character : WideToUtf8(text)) {
        if (kSpecial.find(character) != std::string_view::npos) {
            pattern.push_back('\\');
        }
        pattern.push_back(character);
    }
    pattern.push_back('%');
    return pattern;
}
