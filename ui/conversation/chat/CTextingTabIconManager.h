#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/kit/drawing/CAnimation.h"
#include "ui/kit/tabs/ITabResources.h"

class CClient;

namespace BUDDY_ {
class CItem;
}

// The chat window's tab icons: a conversation tab shows its contact's status picture, the unread dot in its top
// right corner while the window says the conversation is unread, and the caption's close glyph as its close button.
// Made by the chat window, which it outlives not. Called on the UI thread while the tab bar paints.
class CTextingTabIconManager : public ITabResources {
public:
    // Whether the conversation of a contact key has the unread mark.
    using UnreadQuery = std::function<bool(const std::string& key)>;

    // The pictures come from the client's branding; without one the tabs show no icons.
    CTextingTabIconManager(CClient* client, UnreadQuery unread);
    ~CTextingTabIconManager() override;

    int GetIconHeight() override;
    // The contact's status frame; for a contact not in the list, the frame the tab bar passed (and the list is asked
    // again at the next paint).
    void DrawIcon(plat::HDC dc, const CTabViewTabItem& item, int x, int y, plat::BYTE alpha) override;
    // The unread dot at the rectangle's top right corner.
    void DrawBadge(plat::HDC dc, const CTabViewTabItem& item, const plat::RECT& rect) override;
    void DrawCloseButton(plat::HDC dc, const plat::RECT& rect, bool pressed, bool hot) override;
    void OnItemSelected(const CTabViewTabItem&) override {}

    // The list replaced the contact of an open conversation: the tab shows the new one.
    void OnContactChanged(const std::string& key, std::shared_ptr<BUDDY_::CItem> contact);

    int GetDotWidth() const { return m_dot.GetFrameWidth(); }
    int GetDotHeight() const { return m_dot.GetFrameHeight(); }

private:
    std::shared_ptr<BUDDY_::CItem> ContactOf(const std::string& key);

    CClient* const m_client;
    const UnreadQuery m_unread;
    CAnimation m_statuses;
    CAnimation m_dot;
    std::map<std::string, std::shared_ptr<BUDDY_::CItem>> m_contacts;
};
