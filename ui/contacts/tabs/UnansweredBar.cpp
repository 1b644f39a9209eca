/*
 * Keeps the count and height of the bar under the recents list, builds the markup of its two links
 * and computes where the tab's children go. A count set through SetCount decides the height, and
 * Layout and the tab icon follow from that state. The height to use must be set before SetCount,
 * which is where it takes effect.
 */
#include "ui/contacts/tabs/UnansweredBar.h"

#include <algorithm>

namespace contactsui {

namespace {

constexpr wchar_t kCountPlace[] = L"$s";

}  // namespace

std::wstring UnansweredBar::CountMarkup(const std::wstring& text) {
    const bool hasPlace = text.find(kCountPlace) != std::wstring::npos;
    return L"%" + (hasPlace ? text : std::wstring(L"Unanswered: $s")) + L"%FirstCall%";
}

std::wstring UnansweredBar::DismissMarkup(const std::wstring& text) {
    return L"%" + text + L"%Dismiss%";
}

std::wstring UnansweredBar::CountText(const std::wstring& markup, int count) {
    const std::wstring number = std::to_wstring(count);
    std::wstring text = markup;
    const auto place = text.find(kCountPlace);
    if (place != std::wstring::npos) {
        // The 2 is the length of "$s".
        return text.replace(place, 2, number);
    }
    // Position 1 lies just after the markup's leading "%"; the minimum keeps an empty text from
    // making insert throw.
    return text.insert(std::min<std::size_t>(1, text.size()), number);
}

int UnansweredBar::Margin(int barHeight, int textHeight) {
    // A 20 high bar with a 14 high text gives 3; a text taller than the bar gives 0.
    return std::max(0, (barHeight - textHeight) / 2);
}

bool UnansweredBar::SetCount(int count) {
    m_count = count;
    const int height = count != 0 ? m_heightToUse : 0;
    // Going from 3 to 5 stores the new count but returns false, as the height stays the same.
    if (height == m_height) {
        return false;
    }
    m_height = height;
    return true;
}

int UnansweredBar::GetTabIconIndex(bool active) const {
    return !active && m_count != 0 ? kAttentionIcon : -1;
}

RecentTabLayout UnansweredBar::Layout(const plat::RECT& client, int dismissWidth) const {
    RecentTabLayout layout;
    layout.notice = client;
    plat::RECT above = client;
    if (m_height > 0) {
        const plat::LONG top = client.bottom - m_height;
        layout.barShown = true;
        // The links share an edge: with a client 200 wide and a dismiss width of 60, this one
        // spans 139 to 199 and the count link 1 to 139.
        layout.dismiss = {client.right - dismissWidth - 1, top, client.right - 1, client.bottom};
        layout.unanswered = {client.left + 1, top, client.right - dismissWidth - 1, client.bottom};
        above.bottom = top;
    }
    // One pixel stays free at the left, right and bottom for the frame; the bottom is the bar's
    // top while the bar is shown.
    layout.list = {above.left + 1, above.top, above.right - 1, above.bottom - 1};
    return layout;
}

}  // namespace contactsui
