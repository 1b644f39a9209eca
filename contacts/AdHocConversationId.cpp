/*
 * Tells ad-hoc conversation identifiers by length and prefix, with one template for narrow and
 * wide text.
 */
#include "contacts/AdHocConversationId.h"

namespace {

constexpr std::size_t kIdLength = 35;

template <class Char>
bool IsId(std::basic_string_view<Char> text) {
    // The length comes first, so the indexed characters exist.
    return text.size() == kIdLength && (text[0] == 'C' || text[0] == 'c') && text[1] == '#' && text[2] == '#';
}

}  // namespace

bool IsAdHocConversationId(std::string_view text) {
    return IsId(text);
}

bool IsAdHocConversationId(std::wstring_view text) {
    return IsId(text);
}
