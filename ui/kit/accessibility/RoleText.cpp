/*
 * Turns a role number into its spoken text by a linear search of a fixed table.
 */
#include "ui/kit/accessibility/RoleText.h"

#include <array>
#include <utility>

namespace kit {

std::wstring RoleText(plat::LONG role) {
    // The count must equal the rows: with 8 for these seven, the last pair would be {0, null}, and
    // role 0 would build a string from null.
    static constexpr std::array<std::pair<plat::LONG, const wchar_t*>, 7> kTexts{{
        {plat::ROLE_SYSTEM_GROUPING, L"grouping"},
        {plat::ROLE_SYSTEM_TOOLBAR, L"tool bar"},
        {plat::ROLE_SYSTEM_LIST, L"list"},
        {plat::ROLE_SYSTEM_LISTITEM, L"list item"},
        {plat::ROLE_SYSTEM_PAGETAB, L"page tab"},
        {plat::ROLE_SYSTEM_PUSHBUTTON, L"push button"},
        {plat::ROLE_SYSTEM_PAGETABLIST, L"page tab list"},
    }};
    for (const auto& [known, text] : kTexts) {
        if (known == role) {
            return text;
        }
    }
    return {};
}

}  // namespace kit
