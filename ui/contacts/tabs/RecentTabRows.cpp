/*
 * A row is worked out afresh whenever it is needed: BuildRow gathers the entry's message, partner,
 * flags and texts, m_drawing lays that row out into zones, and the mouse point is tested against
 * the zones. The drag image, hover, clicks and logo tips all start from BuildRow, so they judge a
 * row by the same facts. Rows are addressed by index through EntryAt, and a null entry ends the
 * handling. ShowContextMenu leaves the menu's partner, entry and author in members, which
 * OnCommand and MenuEntry read when a command arrives.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CCrosslinkManager.h"
#include "foundation/CCustomization.h"
#include "foundation/CucooClock.h"
#include "foundation/OpenUrl.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "history/CRecentItem.h"
#include "history/ParticipantCollector.h"
#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/contacts/tabs/RecentMenu.h"
#include "ui/kit/rows/ContactRowTexts.h"

// The recents rows as the tab derives, paints and lays them out for the mouse, and what a click, a double click or
// the context menu on a row does.

using namespace plat;

namespace {

bool In(const RECT& zone, POINT point) {
    // The left and top edges count as inside, the right and bottom ones do not. A zone the layout
    // leaves empty is therefore never hit, which lets the handlers test zones without asking first
    // whether they are shown.
    return plat::PtInRect(&zone, point);
}

// Counted from the ids in the entry's key, not from the partner found for it, so a key of two ids
// gives false even where a single partner stands for the whole conversation.
bool IsSinglePartner(const CRecentItem& entry) {
    return history::ParticipantCollector::Ids(entry.GetKey()).size() == 1;
}

// A partner that is no CBuddy, or a null one, fails the cast and has no logo.
bool HasLogo(const CRecentTabDlg::Item& partner) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(partner);
    return buddy && (buddy->GetCrosslink() || buddy->IsShared());
}

// Takes a point in the list's client coordinates and gives -1 where no row lies under it.
int RowAt(HWND list, POINT point) {
    LVHITTESTINFO hit;
    hit.pt = point;
    return CListViewCtrl(list).HitTest(&hit);
}

}  // namespace

// Joins what m_facts tells of the entry with the replay under way, whose key decides the activity
// and the play button. Message and partner may both be null in the result, so callers check them
// before use. Being selected or hot only widens when the replay button shows, while selection also
// has a say in the play state.
contactsui::RecentRow CRecentTabDlg::BuildRow(const CRecentItem& entry, bool selected, bool hot) {
    contactsui::RecentRow row;
    row.message = entry.GetItem();
    row.partner = m_facts.FindPartner(entry);
    row.singlePartner = IsSinglePartner(entry);
    row.activity = m_facts.GetRowActivity(entry, m_replay.GetKey());
    row.unanswered = m_facts.IsUnanswered(entry);
    row.playState = m_facts.GetPlayState(entry, selected, m_replay.GetKey());
    contactsui::RecentRowFlags& flags = row.flags;
    flags.replayShown = m_facts.IsReplayShown(entry, row.partner, selected || hot, m_historyOn);
    flags.outgoing = row.activity.outgoingSetUp || row.activity.outgoingConnected;
    flags.incoming = row.activity.incoming;
    flags.play = row.playState != contactsui::RecentRowFacts::kNoButton;
    // These marks belong to one contact. A conversation of several, or one without a partner,
    // keeps the flags at their defaults.
    if (row.singlePartner && row.partner) {
        flags.solo = CContactDrawing::IsSolo(row.partner);
        flags.muted = CContactDrawing::IsMuted(row.partner, nullptr);
        flags.unread = row.partner->GetNewMessageCount();
        flags.logo = HasLogo(row.partner);
    }
    // Texts need both a clock for the age and a message; without either they stay empty and the
    // row is still laid out.
    if (const CucooClock* clock = m_client.GetClock(); clock && row.message) {
        row.texts = contactsui::BuildRecentRowTexts(*row.message, row.partner,
                                                    {*clock, m_client.GetCallAlertQueue(), DisplayNames(), m_compact});
    }
    return row;
}

// The height is the item's own, the width that of the list's client area. Zones placed from the
// right edge thus stay in view however wide the column is.
RECT CRecentTabDlg::RowRect(int row) const {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    CListViewCtrl(List()).GetItemRect(row, &rect, LVIR_BOUNDS);
    RECT client{};
    plat::GetClientRect(List(), &client);
    rect.left = client.left;
    rect.right = client.right;
    return rect;
}

// The row's zones as they are at this moment, with the selection but without hover. An index with
// no entry gives an empty layout, in which no point hits.
RecentRowLayout CRecentTabDlg::LiveLayout(int row) {
    const Entry entry = EntryAt(row);
    return entry ? m_drawing.Layout(RowRect(row), BuildRow(*entry, IsSelected(row), false)) : RecentRowLayout{};
}

contactsui::RecentRowTexts CRecentTabDlg::GetRowTexts(int row) {
    const Entry entry = EntryAt(row);
    return entry ? BuildRow(*entry, IsSelected(row), false).texts : contactsui::RecentRowTexts{};
}

bool CRecentTabDlg::IsRowUnanswered(int row) {
    const Entry entry = EntryAt(row);
    return entry && m_facts.IsUnanswered(*entry);
}

// A negative index, as a missed hit test gives, is answered here without asking the control.
bool CRecentTabDlg::IsSelected(int row) const {
    return row >= 0 && (CListViewCtrl(List()).GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

// The drag image of a partner's row: the first row whose partner it is.
void CRecentTabDlg::DrawRow(const Item& item, HDC dc, const RECT& rect, bool selected, bool focused, bool hot, bool,
                            bool, HWND window) {
    // The test of the item is needed: a null one would equal the null partner of the first row
    // that has none, and that row would be drawn.
    for (int row = 0; item && row < GetItemCount(); ++row) {
        const Entry entry = EntryAt(row);
        if (entry && m_facts.FindPartner(*entry) == item) {
            m_drawing.Draw(BuildRow(*entry, selected, hot), dc, rect, selected, focused, hot, window, {-1, -1});
            return;
        }
    }
}

// Finds the one zone under the point and repaints only when that differs from m_hover. The zones
// are tried in order and the first that holds the point wins, so at most one flag is set.
void CRecentTabDlg::OnMouseMove(int x, int y) {
    const POINT point{x, y};
    Hover now;
    now.index = RowAt(List(), point);
    // Changes the feed still holds get a refresh asked for here, while this move goes on with the
    // rows as they are.
    if (m_feed && m_feed->HasChanges()) {
        PostRefreshOnce();
    }
    if (const Entry entry = EntryAt(now.index)) {
        const contactsui::RecentRow row = BuildRow(*entry, IsSelected(now.index), false);
        const RecentRowLayout layout = m_drawing.Layout(RowRect(now.index), row);
        // The same condition guards the replay zone in ClickZone and the right key, so hover marks
        // the button just for partners whose history a click would show.
        const bool contactOrMultiUser = row.partner && (row.partner->IsContactItem() || row.partner->IsMultiUser());
        // Without a partner the replay button is the sole zone, as in ClickWithoutPartner.
        if (!row.partner) {
            now.replay = In(layout.replay, point);
        } else if (In(layout.outgoing, point)) {
            now.outgoing = true;
        } else if (In(layout.incoming, point)) {
            now.incoming = true;
        } else if (In(layout.play, point)) {
            now.play = true;
        } else if (In(layout.newMessages, point)) {
            now.newMessages = true;
        } else if (contactOrMultiUser && In(layout.replay, point)) {
            now.replay = true;
        } else if (In(layout.solo, point)) {
            now.solo = true;
        } else if (In(layout.muted, point)) {
            now.muted = true;
        } else {
            // As a hover zone the picture counts for locations only, though a click or double
            // click can open an image too.
            now.picture = row.message && row.message->IsLocation() && In(layout.picture, point);
        }
    }
    if (now == m_hover) {
        return;
    }
    // Both the row left and the row entered are redrawn, the first to lose its highlight. Going
    // from row 3 to empty space gives 3 and -1, and only row 3 is invalidated. Invalidating merely
    // queues the painting, so m_hover may be set afterwards.
    for (const int index : {m_hover.index, now.index}) {
        if (index >= 0) {
            const RECT rect = RowRect(index);
            plat::InvalidateRect(List(), &rect, true);
        }
    }
    m_hover = now;
}

// While searching a click only selects the row and leaves the search field for the talk button.
bool CRecentTabDlg::OnRowClick(int x, int y) {
    const POINT point{x, y};
    const int index = RowAt(List(), point);
    if (m_feed && m_feed->HasChanges()) {
        PostRefreshOnce();
    }
    const Entry entry = EntryAt(index);
    if (!entry) {
        return false;
    }
    if (!GetHost().GetSearchText().empty()) {
        CListViewCtrl(List()).SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
        Post(UM_RECENTS_SEARCH_KEY, kSearchKeyCode, 0);
        return true;
    }
    // Built after the search case, so the layout has the selection as it stands at the click.
    const contactsui::RecentRow row = BuildRow(*entry, IsSelected(index), false);
    if (!row.partner) {
        return ClickWithoutPartner(*entry, RowRect(index), point);
    }
    return ClickZone(*entry, row, m_drawing.Layout(RowRect(index), row), point);
}

// Runs the action of the first zone that holds the point; false tells the caller that the click
// hit none. The partner must not be null, which OnRowClick sees to by sending such rows to
// ClickWithoutPartner.
bool CRecentTabDlg::ClickZone(const CRecentItem& entry, const contactsui::RecentRow& row, const RecentRowLayout& layout,
                              POINT point) {
    const Item& partner = row.partner;
    if (In(layout.outgoing, point)) {
        // The talk button is released only when the client reports that it stopped a message to
        // this partner; otherwise the click is still taken as handled.
        if (m_client.StopMessageOutTo(partner)) {
            m_talkButton.release();
        }
        return true;
    }
    if (In(layout.incoming, point)) {
        m_client.PlayIncomingNow(partner);
        return true;
    }
    if (In(layout.newMessages, point)) {
        m_client.OpenNextMessage(partner);
        return true;
    }
    if ((partner->IsContactItem() || partner->IsMultiUser()) && In(layout.replay, point)) {
        m_client.ShowHistory(partner);
        return true;
    }
    if (In(layout.solo, point)) {
        CContactDrawing::OnSoloClick(m_client);
        return true;
    }
    if (In(layout.muted, point)) {
        CContactDrawing::UnmuteContact(m_client, partner);
        OnItemChanged(partner, 1);
        return true;
    }
    if (In(layout.play, point)) {
        // OnPlayClick's own answer is passed on: it is false when the history has no unanswered
        // message for the entry, and the click then counts as not handled.
        return OnPlayClick(entry, partner);
    }
    // The kind of message is not asked here, since OpenPicture does nothing for one that is
    // neither image nor location.
    if (In(layout.picture, point) && row.message) {
        OpenPicture(*row.message, partner);
        return true;
    }
    return false;
}

// A conversation no contact of the list stands for: its history is searched for by its name.
bool CRecentTabDlg::ClickWithoutPartner(const CRecentItem& entry, const RECT& rect, POINT point) {
    // A bare row is enough for the layout, as only its replay zone is read. The button depends on
    // the history being on, not on selection or hover.
    contactsui::RecentRow row;
    row.message = entry.GetItem();
    row.flags.replayShown = m_historyOn;
    if (!row.message || !In(m_drawing.Layout(rect, row).replay, point)) {
        return false;
    }
    m_client.ShowContactHistory(row.message->GetTitle(DisplayNames()));
    return true;
}

// A picture in the viewer; a location's map only as a web address.
void CRecentTabDlg::OpenPicture(const CHistoryItem& message, const Item& partner) {
    // The viewer takes shared ownership, which a const reference cannot give, so the record is
    // fetched again from the history by its id. If there is no history or the record is gone,
    // nothing opens.
    if (auto* image = dynamic_cast<const CHistoryItemImage*>(&message)) {
        const auto history = m_client.GetHistoryManager();
        const auto record = history ? history->FindItem(image->GetHistoryId()) : nullptr;
        if (const auto picture = std::dynamic_pointer_cast<CHistoryItemImage>(record)) {
            m_client.OnSharedImageReceived(partner, picture, L"");
        }
    } else if (const auto* location = dynamic_cast<const CLocationHistoryItem*>(&message)) {
        const auto customization = m_client.GetCustomization();
        // Without a customization from the client, a default one supplies the map address the link
        // is built on.
        OpenUrl(location->GetMapLink(customization ? customization->GetMapUrl() : CCustomization().GetMapUrl()));
    }
}

// A double click on a picture's thumbnail opens it, elsewhere on a partner's row the chat.
void CRecentTabDlg::OnItemDoubleClick(int index, const RECT&, POINT point) {
    const Entry entry = EntryAt(index);
    if (!entry) {
        return;
    }
    if (m_feed && m_feed->HasChanges()) {
        PostRefreshOnce();
    }
    // Handled as in OnRowClick: during a search the second click also just selects and posts the
    // search key.
    if (!GetHost().GetSearchText().empty()) {
        CListViewCtrl(List()).SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
        Post(UM_RECENTS_SEARCH_KEY, kSearchKeyCode, 0);
        return;
    }
    const contactsui::RecentRow row = BuildRow(*entry, IsSelected(index), false);
    // A conversation of several partners stops here, so neither its picture nor a chat opens by
    // double click.
    if (!row.singlePartner || !row.partner || !row.message) {
        return;
    }
    const bool picture = row.message->IsImage() || row.message->IsLocation();
    if (picture && In(m_drawing.Layout(RowRect(index), row).picture, point)) {
        OpenPicture(*row.message, row.partner);
        return;
    }
    m_client.ShowItemInChat(row.partner, true);
}

// From the keys the menu stands at the status icon of the first selected row.
void CRecentTabDlg::ShowContextMenu(int index, int x, int y, bool byMouse) {
    const CListViewCtrl list(List());
    // A click outside the selection or within it narrows it to the clicked row. With rows 2, 5 and
    // 7 selected and 5 clicked, 2 and 7 lose selection and focus, so the menu concerns row 5
    // alone.
    if (byMouse && index >= 0) {
        for (const int row : SelectedRows()) {
            if (row != index) {
                list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
            }
        }
    }
    const Entry entry = EntryAt(index);
    const Item partner = entry ? m_facts.FindPartner(*entry) : nullptr;
    if (!partner) {
        return;
    }
    const bool unanswered = m_facts.IsUnanswered(*entry);
    POINT point{x, y};
    if (!byMouse) {
        // No selection gives -1, which becomes row 0. The row is scrolled into view before its
        // rectangle is read, since scrolling moves it.
        const int first = std::max(list.GetSelectedIndex(), 0);
        list.EnsureVisible(first, false);
        const RECT row = RowRect(first);
        CAnimation& strip =
            m_icons.GetAnimation(m_compact ? CAnimationSource::kStatusSmall : CAnimationSource::kStatusLarge);
        // Half a frame in from the left, at mid height: a row from 40 to 76 at left 0 with a frame
        // 32 wide gives (16, 58). The point is in the list's coordinates and the menu needs the
        // screen's.
        point = {row.left + strip.GetFrameWidth() / 2, (row.top + row.bottom) / 2};
        plat::ClientToScreen(List(), &point);
    }
    // Set before the menu is shown, so that its command finds them. Partner and entry are held
    // weakly and may be gone by then, which MenuEntry allows for.
    m_menuPartner = partner;
    m_menuEntry = entry;
    m_menuAuthor = contactsui::RecentMenuAuthor(*entry);
    GetHost().ShowContactMenu(partner, nullptr, m_menuAuthor, unanswered, m_hWnd, point);
}

// A command of the contact menu, about the entry of the last menu, else the focused row's.
LRESULT CRecentTabDlg::OnCommand(UINT, WPARAM wParam, LPARAM lParam, bool& handled) {
    // A control's notification carries its window in lParam, a menu command carries zero. The
    // former is left for other handlers.
    if (lParam != 0) {
        handled = false;
        return 0;
    }
    RunCommand(LOWORD(wParam));
    // The author serves one command only; a later one must not reach the author of an earlier
    // menu.
    m_menuAuthor.clear();
    return 0;
}

// Removing and marking as answered work by the entry's key and need no partner. Other commands go
// to the host, and only with a partner.
void CRecentTabDlg::RunCommand(int id) {
    Item partner;
    const Entry entry = MenuEntry(partner);
    const auto history = m_client.GetHistoryManager();
    if (!entry) {
        return;
    }
    if (id == kRemoveRecent) {
        if (history) {
            history->DeleteRecent(entry->GetKey());
        }
        return;
    }
    if (id == kMarkAnswered) {
        if (history) {
            history->SetRecentAnswered(entry->GetKey());
            history->RequestUnansweredRecount();
        }
        return;
    }
    // The author takes the conversation's place as the partner. If the contacts do not know the
    // name, the command goes on with the conversation's partner.
    if (id == kTalkToAuthor && !m_menuAuthor.empty() && m_contacts) {
        if (Item author = m_contacts->FindByName(m_menuAuthor)) {
            partner = std::move(author);
        }
    }
    if (partner) {
        GetHost().OnContactCommand(0, id, partner);
    }
}

// Gives the entry and, through the parameter, its partner, which can be null though the entry is
// not. The focused row steps in when the menu's entry has gone or no menu was shown, but not
// during sign-out, when the caller gets null and does nothing.
CRecentTabDlg::Entry CRecentTabDlg::MenuEntry(Item& partner) {
    Entry entry = m_menuEntry.lock();
    partner = m_menuPartner.lock();
    if (!entry && !GetHost().IsSigningOut()) {
        entry = EntryAt(CListViewCtrl(List()).GetNextItem(-1, LVNI_FOCUSED));
        partner = entry ? m_facts.FindPartner(*entry) : nullptr;
    }
    return entry;
}

void CRecentTabDlg::OnRightKey(int index) {
    Layout();
    const Entry entry = EntryAt(index);
    const Item partner = entry ? m_facts.FindPartner(*entry) : nullptr;
    if (partner && (partner->IsContactItem() || partner->IsMultiUser())) {
        m_client.ShowHistory(partner);
    }
}

void CRecentTabDlg::OnHoldStart() {
    m_hold.Start(m_talkButton.press);
}

void CRecentTabDlg::OnHoldEnd() {
    m_hold.End(m_talkButton.release);
}

// Title and second text joined by a space. The check of the entry's message covers the later use
// of row.message, which BuildRow takes from the same entry.
std::wstring CRecentTabDlg::GetItemText(int index) {
    const Entry entry = EntryAt(index);
    if (!entry || !entry->GetItem()) {
        return {};
    }
    const contactsui::RecentRow row = BuildRow(*entry, IsSelected(index), false);
    return row.message->GetTitle(DisplayNames()) + L" " + row.texts.second;
}

// The logos' tools of the rows in view, ids from 1.
void CRecentTabDlg::UpdateTooltips() {
    // The old tips go before the sign-out check, so signing out leaves none behind.
    m_logoTips.Clear();
    const CListViewCtrl list(List());
    const int top = list.GetTopIndex();
    m_logoTips.SetTop(top);
    if (GetHost().IsSigningOut()) {
        return;
    }
    const auto contacts = m_client.GetBuddyList();
    const auto manager = contacts ? contacts->GetCrosslinkManager() : nullptr;
    const auto links = manager ? manager->GetList() : nullptr;
    // The page count covers whole rows only, and the extra one takes in a row cut off at the
    // bottom. With top 5, a page of 10 and 12 rows, the loop runs from 5 to 11.
    const int end = std::min(GetItemCount(), top + list.GetCountPerPage() + 1);
    for (int index = std::max(top, 0); index < end; ++index) {
        const Entry entry = EntryAt(index);
        contactsui::RecentRow row = entry ? BuildRow(*entry, false, false) : contactsui::RecentRow{};
        if (!row.message || !row.partner) {
            continue;
        }
        const std::wstring text = contactsui::LogoTipText(*row.partner, links ? *links : CCrosslinkManager::Links());
        // Both flags are forced for the layout, so the tip's rectangle is where the logo stands
        // when the replay button is shown beside it, whatever the row's present state.
        row.flags.replayShown = true;
        row.flags.logo = true;
        if (!text.empty()) {
            m_logoTips.Add(List(), m_drawing.Layout(RowRect(index), row).logo, text);
        }
    }
}
