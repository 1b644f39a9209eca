/*
 * Paints the pictures of the conversation tabs from two frame strips loaded once at construction.
 * Each icon paint looks up the tab's contact by key through a cache that is filled from the buddy
 * list on demand. The cache is not compared with the list again, so OnContactChanged has to be
 * called when the list replaces a contact, or the tab goes on showing the old object's status.
 */
#include "ui/conversation/chat/CTextingTabIconManager.h"

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "platform/gdi/FrameControl.h"
#include "ui/kit/tabs/CTabViewTabItem.h"

using namespace plat;

CTextingTabIconManager::CTextingTabIconManager(CClient* client, UnreadQuery unread)
    : m_client(client), m_unread(std::move(unread)) {
    // Client and branding may both be null; the two strips then stay without a bitmap.
    const auto branding = m_client ? m_client->GetCustomization() : nullptr;
    if (branding) {
        m_statuses.SetBitmap(branding->LoadBuddySmallImage(CLR_NONE));
        m_dot.SetBitmap(branding->LoadPng401(CLR_NONE));
    }
}

CTextingTabIconManager::~CTextingTabIconManager() = default;

int CTextingTabIconManager::GetIconHeight() {
    return m_statuses.GetFrameHeight();
}

// A contact found is kept; one the list does not hold is asked for again next time.
std::shared_ptr<BUDDY_::CItem> CTextingTabIconManager::ContactOf(const std::string& key) {
    if (const auto cached = m_contacts.find(key); cached != m_contacts.end()) {
        return cached->second;
    }
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    auto contact = list ? list->FindByKey(key) : nullptr;
    // A miss is not stored: a null entry would be found next time and hide a contact added to the
    // list later.
    if (contact) {
        m_contacts[key] = contact;
    }
    return contact;
}

void CTextingTabIconManager::DrawIcon(HDC dc, const CTabViewTabItem& item, int x, int y, BYTE) {
    const auto contact = ContactOf(item.GetId());
    m_statuses.DrawFrame(dc, contact ? contact->GetStatus() : item.GetImageIndex(), x, y, 255);
}

void CTextingTabIconManager::DrawBadge(HDC dc, const CTabViewTabItem& item, const RECT& rect) {
    // The query may be empty, and calling an empty std::function throws. A dot 8 wide in a
    // rectangle ending at 100 is drawn from 92.
    if (m_unread && m_unread(item.GetId())) {
        m_dot.DrawFrame(dc, 0, rect.right - m_dot.GetFrameWidth(), rect.top, 255);
    }
}

// The layer draws no visual styles: the classic caption glyph.
void CTextingTabIconManager::DrawCloseButton(HDC dc, const RECT& rect, bool pressed, bool hot) {
    RECT glyph = rect;
    const UINT state =
        DFCS_CAPTIONCLOSE | DFCS_FLAT | DFCS_TRANSPARENT | (hot ? DFCS_HOT : 0) | (pressed ? DFCS_PUSHED : 0);
    DrawFrameControl(dc, &glyph, DFC_CAPTION, state);
}

void CTextingTabIconManager::OnContactChanged(const std::string& key, std::shared_ptr<BUDDY_::CItem> contact) {
    if (contact) {
        m_contacts[key] = std::move(contact);
    } else {
        // Without a replacement the entry goes, and the next paint asks the list again.
        m_contacts.erase(key);
    }
}
