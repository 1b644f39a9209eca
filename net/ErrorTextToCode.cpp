/*
 * Looks a whole error text up in a small table; a longer text that merely contains an entry gives
 * 1.
 */
#include "net/ErrorTextToCode.h"

#include "foundation/vocabulary/CaseFold.h"

int ErrorTextToCode(std::string_view text) {
    constexpr struct {
        std::string_view text;
        int code;
    } kCodes[] = {{"success", 0}, {"no permission", 25}, {"not found", 22}, {"invalid username", 4}};
    for (const auto& entry : kCodes) {
        if (IsEqualNoCaseA(text, entry.text)) {
            return entry.code;
        }
    }
    return 1;
}
