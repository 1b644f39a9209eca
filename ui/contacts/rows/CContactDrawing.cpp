/*
 * Sets up the row drawer and answers the questions about a row that layout, painting and mouse
 * handling share. The constructor reads the history setting and the markers, while fonts arrive
 * separately through SetFonts. The predicates for replay, solo and muted feed Layout as flags, and
 * painting and hit testing ask them again, so a changed rule here moves zones, drawing and clicks
 * together.
 */
#include "ui/contacts/rows/CContactDrawing.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/kit/rows/ContactRowPainting.h"

CContactDrawing::CContactDrawing(CClient& client, ITabsCB* host, CAnimationSource& icons,
                                 std::function<void()> releaseTalkButton)
    : m_client(client), m_host(host), m_icons(icons), m_releaseTalkButton(std::move(releaseTalkButton)) {
    ReloadHistorySetting();
    LoadTexts();
}

void CContactDrawing::SetFonts(plat::HFONT dialogFont, plat::HWND parent) {
    const auto customization = m_client.GetCustomization();
    // Without a customization the fonts are set as for normal DPI.
    m_fonts.Set(dialogFont, parent, customization && customization->IsHighDpi());
}

void CContactDrawing::LoadTexts() {
    m_markers = kit::LoadRowMarkers(m_client);
}

void CContactDrawing::ReloadHistorySetting() {
    const auto settings = m_client.GetSettings();
    // The setting is cached, so a change shows only after the next call; missing settings count as
    // history off.
    m_history = settings && settings->GetEnableHistory();
}

void CContactDrawing::BuildTexts(const Item& item, const Item& /*shownChannel*/, bool withMarkers, std::wstring& name,
                                 std::wstring& status, CStatusRecord& record, bool& bold) const {
    // Null markers ask for the texts without the solo and new-messages markers.
    kit::ContactRowTexts texts = kit::BuildContactRowTexts(m_client, item, withMarkers ? &m_markers : nullptr);
    name = std::move(texts.name);
    status = std::move(texts.status);
    record = texts.record;
    bold = texts.bold;
}

CAnimation& CContactDrawing::Strip() const {
    return m_icons.GetAnimation(m_compact ? CAnimationSource::kStatusSmall : CAnimationSource::kStatusLarge);
}

bool CContactDrawing::IsReplayShown(const Item& item, bool selected) const {
    // Replay belongs to the selected row alone, so moving the selection moves the button.
    return m_history && item && (item->IsContactItem() || item->IsMultiUser()) && selected;
}

bool CContactDrawing::IsSolo(const Item& item) {
    return kit::IsSoloItem(item);
}

// In a channel's user list, muted means muted in that channel by this user.
bool CContactDrawing::IsMuted(const Item& item, const Item& shownChannel) {
    if (!item) {
        return false;
    }
    // Only a real channel switches to the per-channel mute; with a null or other shown item the
    // contact's own mute counts, and an item that is no CBuddy is not muted.
    if (const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(shownChannel)) {
        return channel->IsUserMutedLocally(item->GetName());
    }
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    return buddy && buddy->IsMuted();
}

int CContactDrawing::GetStatusFrame(const Item& item, int frames) {
    return kit::ContactStatusFrame(item, frames);
}
