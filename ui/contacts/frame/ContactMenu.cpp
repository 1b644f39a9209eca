/*
 * Builds a popup menu for one row, shows it and destroys it again. ShowContactMenu picks the
 * channel member menu or the ordinary item menu. Both take a newly gathered context from
 * MenuContext, get a plain list of entries from contactsui and turn it into native menu items
 * through Append. The entries for removing a recent and marking as answered depend on the call
 * rather than on the item, so they are added last.
 */
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CHiddenGroup.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/menu/Menu.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/frame/ContactMenuEntries.h"

// The context menu of a row: its entries from the item (ContactMenuEntries), tracked by the main window.

using namespace plat;

namespace {

void Append(HMENU menu, const contactsui::MenuEntries& entries) {
    for (const contactsui::MenuEntry& entry : entries) {
        if (entry.id == 0) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(menu, MF_STRING, entry.id, entry.text.c_str());
        }
    }
}

}  // namespace

void CContactsTabbedDlg::ShowContactMenu(const Item& item, const Item& channel, const std::wstring& userName,
                                         bool markAnswered, HWND tab, POINT point) {
    const HMENU menu = CreatePopupMenu();
    if (!menu) {
        return;
    }
    // With a channel but no item the other branch runs, and an empty item yields no entries.
    if (channel && item) {
        BuildChannelMemberMenu(item, channel, menu);
    } else {
        BuildContactMenu(item, userName, menu);
    }
    // The handle is tested first, so a null tab does not match a recents tab that has no window.
    if (m_recents->GetHwnd() && tab == m_recents->GetHwnd()) {
        AppendMenu(menu, MF_STRING, contactsui::kCommandRemoveRecent, m_texts[contactsui::kRemoveRecent].c_str());
    }
    if (markAnswered) {
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, contactsui::kCommandMarkAnswered, m_texts[contactsui::kMarkAnswered].c_str());
    }
    m_client.TrackPopupMenu(menu, tab, point);
    // The menu belongs to no window, so the system would not free it by itself.
    DestroyMenu(menu);
}

void CContactsTabbedDlg::BuildContactMenu(const Item& item, const std::wstring& userName, HMENU menu) {
    Append(menu, contactsui::ContactMenuEntries(item, userName, MenuContext()));
}

void CContactsTabbedDlg::BuildChannelMemberMenu(const Item& item, const Item& channel, HMENU menu) {
    Append(menu, contactsui::ChannelMemberMenuEntries(item, channel, MenuContext()));
}

contactsui::ContactMenuContext CContactsTabbedDlg::MenuContext() {
    contactsui::ContactMenuContext context;
    context.texts = m_texts;
    const auto language = m_client.GetLanguage();
    const auto section = language ? language->GetSection("channel") : nullptr;
    // Captures section by value because the function is called after this method has returned. A
    // translation that is empty falls back to the English too.
    context.channelText = [section](const char* key, const wchar_t* english) {
        std::wstring text = section ? section->GetText(key) : std::wstring();
        return text.empty() ? std::wstring(english) : text;
    };
    context.historyEnabled = m_historyEnabled;
    // Without settings the defaults stay: no text messages and no map, but images are not
    // restricted.
    if (const auto settings = m_client.GetSettings()) {
        context.imagesRestricted = settings->GetImagesRestricted();
        context.textsAllowed = settings->GetAllowTextMessage();
        context.geotracking = settings->GetGeotrackingEnabled();
    }
    if (const auto list = m_client.GetBuddyList()) {
        context.mapViewer = list->IsSettingsFlagSet();
        context.favourites = list->GetFavourites();
    }
    context.shownChannel = m_current->GetShownChannel();
    // The second snapshot stored by RebuildContactsSnapshot; when it is null, no entry for talking
    // to a named user is offered.
    context.contacts = m_companion;
    return context;
}
