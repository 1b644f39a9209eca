#pragma once

#include <string>

#include "platform/ui/Messages.h"

namespace contactsui {

// Where the recents tab puts its children: the notice over the whole client area, the list inside the frame above
// the bar, and the bar's two links side by side at the bottom while it is shown.
struct RecentTabLayout {
    plat::RECT notice{};
    plat::RECT list{};
    plat::RECT unanswered{};
    plat::RECT dismiss{};
    bool barShown = false;
};

// The bar at the bottom of the recents tab: shown while conversations are unanswered, with their count as a link
// to the oldest one and a link that dismisses them all. The tab's header shows the attention icon meanwhile.
class UnansweredBar {
public:
    static constexpr int kAttentionIcon = 4;

    // The count link's markup, a link to "FirstCall"; a text without "$s" for the count gives the built-in one.
    static std::wstring CountMarkup(const std::wstring& text);
    static std::wstring DismissMarkup(const std::wstring& text);
    // The markup with its first "$s" replaced by the count, or the count after its first character.
    static std::wstring CountText(const std::wstring& markup, int count);
    // The links' margins that centre a text of `textHeight` in the bar.
    static int Margin(int barHeight, int textHeight);

    // The height the bar takes when shown.
    void SetHeightToUse(int height) { m_heightToUse = height; }
    // True when the bar's height changed, so that the tab is laid out again.
    bool SetCount(int count);
    int GetCount() const { return m_count; }
    int GetHeight() const { return m_height; }
    // None while the tab is current.
    int GetTabIconIndex(bool active) const;

    RecentTabLayout Layout(const plat::RECT& client, int dismissWidth) const;

private:
    int m_heightToUse = 0;
    int m_height = 0;
    int m_count = 0;
};

}  // namespace contactsui
