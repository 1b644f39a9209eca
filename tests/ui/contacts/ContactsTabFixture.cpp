/*
 * Opens a contacts tab inside a bare popup window on the UI harness and drives it with list
 * messages, while a recording host and client answer its questions. Rebuild refreshes the tab from
 * the host's items, after which tests read rows, selection, focus and layout back. Open must come
 * before anything that touches the tab, its list or the renderer, because it creates them. Work on
 * the windows goes through the harness to its UI thread.
 */
#include "tests/ui/contacts/ContactsTabFixture.h"

#include <thread>

#include "contacts/CBuddyListSnapshot.h"
#include "foundation/vocabulary/CaseFold.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/ui/contacts/TabSupport.h"

namespace test {

using namespace plat;

// clear beats everything and gives no rows; next a channel shows its own users, unfiltered; only
// without a channel does the search apply. With the search "bo", the items Bob and Carol leave
// Bob, and an empty search keeps every item, since it is found in any name. The snapshots are
// replaced, not changed, so one that a caller still holds keeps its rows.
void RecordingTabsHost::RebuildContactsSnapshot(const Item& channel, bool clear) {
    ++rebuilds;
    Items rows;
    if (!clear && channel) {
        // The map adds an empty entry for a channel it does not know, so such a channel shows no
        // rows.
        rows = users[channel];
    } else if (!clear) {
        const std::wstring folded = foundation::FoldCase(search);
        for (const auto& item : items) {
            if (foundation::FoldCase(item->GetName()).find(folded) != std::wstring::npos) {
                rows.push_back(item);
            }
        }
    }
    snapshot = std::make_shared<BUDDY_::CBuddyListSnapshot>(nullptr, false, false, rows);
    // Neither the channel nor the search narrows this one; only clear empties it.
    companion = std::make_shared<BUDDY_::CBuddyListSnapshot>(nullptr, false, false, clear ? Items() : items);
}

ContactsTabFixture::ContactsTabFixture()
    : m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices())),
      m_solo(std::make_shared<CSoloManager>(&m_client)) {
    AnswerTabQueries(m_client, {m_settings, m_customization, &m_alerts, &m_solo, m_list});
    m_client.On<&CClient::GetStatusName>(
        [](const int& code) { return code == 0 ? std::wstring(L"Offline") : L"Status " + std::to_wstring(code); });
    m_client.On<&CClient::GetChannelStatusText>(
        [](const std::shared_ptr<BUDDY_::CItem>& channel) { return L"Channel " + channel->GetName(); });
    m_icons.LoadImages(*m_customization);
    m_ui.OnUi([&] { m_dispatcher = std::make_unique<kit::UiThread>(); });
}

ContactsTabFixture::~ContactsTabFixture() {
    // The tab goes first, as its services hold a plain pointer to the renderer and a record made
    // with the dispatcher. Left to the members' own destruction, all three would go on the test's
    // thread instead of the UI thread.
    m_ui.OnUi([&] {
        m_tab.reset();
        m_drawing.reset();
        m_dispatcher.reset();
    });
}

std::shared_ptr<BUDDY_::CBuddy> ContactsTabFixture::Contact(const std::wstring& name, int status) {
    auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_lock);
    contact->SetInList(true);
    contact->SetStatusInfo(CStatusRecord{L"", status});
    contact->SetPresenceFlag(true);
    return contact;
}

std::shared_ptr<BUDDY_::CChannel> ContactsTabFixture::Channel(const std::wstring& name, int status) {
    auto channel = std::make_shared<BUDDY_::CChannel>(name, 0, m_lock);
    channel->SetStatusInfo(CStatusRecord{L"", status});
    // Keeps the user count in step with the status: 0 has nobody online, any other status has 2.
    channel->SetUsersOnline(status == 0 ? 0 : 2);
    return channel;
}

std::shared_ptr<BUDDY_::CGroup> ContactsTabFixture::Group(const std::wstring& name, const std::vector<Item>& members) {
    auto group = std::make_shared<BUDDY_::CGroup>(name, m_lock);
    for (const auto& member : members) {
        group->AddMember(member);
    }
    return group;
}

// Builds from the outside in: frame window, renderer, services, tab object, tab window. The
// renderer must exist before its plain pointer goes into the services. The final run lets posted
// work finish, so the caller finds a settled list.
HWND ContactsTabFixture::Open(int width, int height) {
    DialogTemplate frame;
    frame.style = WS_POPUP | WS_VISIBLE;
    frame.rect = {0, 0, 100, 100};
    // Not a dialog of the harness: its dialog manager would take the list's Enter and Esc.
    m_window = m_ui.Create([&] { return CreateDialogIndirectParam(frame, nullptr, nullptr, 0); });
    m_ui.OnUi([&] {
        // A dialog template measures in dialog units, so the size in pixels is set afterwards.
        SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        m_drawing = std::make_unique<CContactDrawing>(m_client, &m_host, m_icons, [] {});
        CContactsTabDlg::Services services;
        services.contacts = contactsui::MakeContactsServices(m_client, *m_dispatcher);
        services.drawing = m_drawing.get();
        services.icons = &m_icons;
        services.talkButton = {[this] { ++m_presses; }, [this] { ++m_releases; },
                               [this](bool allowed) { m_allowed.push_back(allowed); }};
        // Every request is recorded, but only the latest one's callback is kept for EndRoleRecord.
        // The test chooses through m_roleRequestPosts what the tab is told in return.
        services.requestRoleRecord = [this](const std::shared_ptr<BUDDY_::CChannel>& channel,
                                            std::function<void(int)> done) {
            m_roleRequests.push_back(channel);
            m_roleDone = std::move(done);
            return m_roleRequestPosts;
        };
        // Called here and not in the constructor, where a derived fixture's override would not yet
        // take effect.
        m_tab = MakeTab(services);
    });
    const HWND tab = m_ui.Create([&] { return m_tab->Create(m_window); });
    m_ui.OnUi([&] { ShowAsCurrentTab(*m_tab, *m_drawing, m_window); });
    m_ui.RunUntilIdle();
    return tab;
}

std::shared_ptr<CContactsTabDlg> ContactsTabFixture::MakeTab(const CContactsTabDlg::Services& services) {
    return std::make_shared<CContactsTabDlg>(services, m_host);
}

HWND ContactsTabFixture::List() {
    return m_ui.Item(m_tab->GetHwnd(), ListId());
}

POINT ContactsTabFixture::RowPoint(int row, int x) {
    return m_ui.OnUi([&] {
        // The message reads from the left field which rectangle is wanted and then overwrites the
        // whole structure with it. A row from 20 to 40 gives a y of 30.
        RECT rect{LVIR_BOUNDS, 0, 0, 0};
        SendMessage(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        return POINT{x, (rect.top + rect.bottom) / 2};
    });
}

std::vector<int> ContactsTabFixture::Selected() {
    return m_ui.OnUi([&] {
        std::vector<int> rows;
        // A start of -1 searches from the first row, and each hit is the start of the next search.
        // With rows 1 and 3 selected the searches start at -1, 1 and 3, and the last one returns
        // -1.
        for (auto row = SendMessage(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); row >= 0;
             row = SendMessage(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) {
            rows.push_back(static_cast<int>(row));
        }
        return rows;
    });
}

// Gives -1 when no row has the focus.
int ContactsTabFixture::Focused() {
    return static_cast<int>(m_ui.Send(List(), 0, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// Row -1 addresses all rows at once, so the old selection and the focus go first. The given rows
// are then selected but not focused; call FocusRow after this, or its focus is lost again. An
// empty list just clears.
void ContactsTabFixture::SelectRows(const std::vector<int>& rows) {
    m_ui.OnUi([&] {
        LVITEM clear;
        clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
        for (const int row : rows) {
            LVITEM item;
            item.state = LVIS_SELECTED;
            item.stateMask = LVIS_SELECTED;
            SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        }
    });
}

void ContactsTabFixture::FocusRow(int row) {
    m_ui.OnUi([&] {
        LVITEM item;
        item.state = LVIS_FOCUSED;
        // The mask names the focus alone, so the selection stays as it is.
        item.stateMask = LVIS_FOCUSED;
        SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    });
}

RowLayout ContactsTabFixture::LayoutOf(int row) {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    RECT client{};
    GetClientRect(List(), &client);
    // Only the top and bottom come from the row; the sides are those of the list's client area, so
    // the zones span the visible width whatever the column's width.
    rect.left = client.left;
    rect.right = client.right;
    // The row number is used on both the list and the host's snapshot, so the two must match;
    // after changing the host's items, call Rebuild first.
    const auto item = m_host.snapshot->GetItem(row);
    RowLayout layout;
    m_drawing->Layout(rect, item, nullptr, true, true, true, m_drawing->IsReplayShown(item, false),
                      CContactDrawing::IsSolo(item), CContactDrawing::IsMuted(item, nullptr), layout);
    return layout;
}

void ContactsTabFixture::SetCompact(bool compact) {
    m_ui.OnUi([&] {
        m_drawing->SetCompact(compact);
        m_tab->SetCompactStyle(compact);
    });
}

void ContactsTabFixture::Rebuild() {
    m_ui.OnUi([&] { m_tab->Refresh(); });
    m_ui.RunUntilIdle();
}

// Needs an earlier role-record request: an empty callback would throw on the runner thread and end
// the process. The callback is copied, so a new request may replace m_roleDone while it runs.
// Joining before the run makes sure that what the callback posted is already queued.
void ContactsTabFixture::EndRoleRecord(int code) {
    std::thread runner([done = m_roleDone, code] { done(code); });
    runner.join();
    m_ui.RunUntilIdle();
}

}  // namespace test
