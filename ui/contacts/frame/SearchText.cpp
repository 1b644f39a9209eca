/*
 * Derives the text to filter by from a field's content and its selection.
 */
#include "ui/contacts/frame/SearchText.h"

#include <algorithm>

#include "foundation/vocabulary/CaseFold.h"

namespace contactsui {

std::wstring SearchTextOf(const std::wstring& field, std::size_t selectionStart, std::size_t selectionEnd) {
    // The selection's ends may come in either order; equal ends mean nothing is selected.
    const std::size_t from = std::min(selectionStart, selectionEnd);
    const std::size_t to = std::max(selectionStart, selectionEnd);
    if (from != to && from == 0 && to == field.size()) {
        return {};
    }
    return foundation::FoldCase(std::wstring_view(field).substr(0, kSearchLength));
}

}  // namespace contactsui
