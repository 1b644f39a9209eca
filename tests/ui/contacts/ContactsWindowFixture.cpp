/*
 * Puts the contacts window together without the main window: a real contact list and solo manager
 * over the recording client, a dispatcher made on the harness's UI thread, and a popup frame as
 * parent. Contact and Channel enter items in the list, and Open makes the window over it. Control,
 * Listed and Selected read from that window, so they may be called only after Open.
 */
#include "tests/ui/contacts/ContactsWindowFixture.h"

#include "contacts/CBuddyListSnapshot.h"
#include "net/CServers.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/ui/contacts/TabSupport.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"

namespace test {

using namespace plat;

ContactsWindowFixture::ContactsWindowFixture()
    : m_list(std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices())),
      m_solo(std::make_shared<CSoloManager>(&m_client)) {
    // The client's answers are set before Open, because the window's services are made from this
    // client.
    AnswerTabQueries(m_client, {m_settings, m_customization, &m_alerts, &m_solo, m_list});
    m_client.On<&CClient::GetStatusName>([](const int& code) { return L"Status " + std::to_wstring(code); });
    m_client.SetResult<&CClient::GetUsername>(std::string("alice"));
    m_client.SetResult<&CClient::GetServers>(std::make_shared<CServers>(m_client.GetLog(), std::string("{}")));
    m_ui.OnUi([&] { m_dispatcher = std::make_unique<kit::UiThread>(); });
}

// The jobs the client keeps in its journal tell their end through the dispatcher when they go.
ContactsWindowFixture::~ContactsWindowFixture() {
    // The window goes before the dispatcher, which its services were made with; both go on the UI
    // thread, where the dispatcher was made.
    m_ui.OnUi([&] { m_window.reset(); });
    m_client.ClearJournal();
    m_ui.OnUi([&] { m_dispatcher.reset(); });
}

std::shared_ptr<BUDDY_::CBuddy> ContactsWindowFixture::Contact(const std::wstring& name, int status) {
    auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_list->GetModelLockPtr());
    contact->SetInList(true);
    contact->SetStatusInfo(CStatusRecord{L"", status});
    contact->SetPresenceFlag(true);
    m_list->AddItem(contact);
    return contact;
}

std::shared_ptr<BUDDY_::CChannel> ContactsWindowFixture::Channel(const std::wstring& name, int status) {
    auto channel = std::make_shared<BUDDY_::CChannel>(name, 0, m_list->GetModelLockPtr());
    channel->SetInList(true);
    channel->SetStatusInfo(CStatusRecord{L"", status});
    // Status 0 gives a channel with nobody online; any other status gives it two users.
    channel->SetUsersOnline(status == 0 ? 0 : 2);
    m_list->AddItem(channel);
    return channel;
}

HWND ContactsWindowFixture::Open(int width, int height) {
    DialogTemplate frame;
    frame.style = WS_POPUP | WS_VISIBLE;
    frame.rect = {0, 0, 100, 100};
    // Its keys go through the dialog manager, as the main window's message filter hands them to the window's.
    m_parent = m_ui.Create([&] { return CreateDialogIndirectParam(frame, nullptr, nullptr, 0); }, true);
    m_ui.OnUi([&] {
        // The template's size is in dialog units, so the frame gets its pixel size here; the
        // position 0, 0 is ignored because of SWP_NOMOVE.
        SetWindowPos(m_parent, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        CContactsTabbedDlg::Services services;
        services.contacts = contactsui::MakeContactsServices(m_client, *m_dispatcher);
        services.dialogs = m_dialogs;
        m_window = std::make_shared<CContactsTabbedDlg>(services);
    });
    const HWND window = m_ui.Create([&] { return m_window->Create(m_parent); });
    m_ui.OnUi([&] {
        RECT client{};
        GetClientRect(m_parent, &client);
        SetWindowPos(window, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
        m_window->SetListAvailable(true);
        m_window->Show(true);
        m_window->Refresh();
    });
    // Work posted while the window was made and refreshed runs here, so the caller's first look
    // finds it done.
    m_ui.RunUntilIdle();
    return window;
}

HWND ContactsWindowFixture::Control(int id) {
    return m_ui.Item(m_window->GetHwnd(), id);
}

std::vector<std::wstring> ContactsWindowFixture::Listed() {
    m_ui.RunUntilIdle();
    return m_ui.OnUi([&] {
        std::vector<std::wstring> names;
        // Without a snapshot the result is empty, the same as for a list with no rows.
        if (const auto& snapshot = m_window->GetContactsSnapshotRef()) {
            for (int row = 0; row < snapshot->GetCount(); ++row) {
                names.push_back(snapshot->GetItem(row)->GetName());
            }
        }
        return names;
    });
}

std::vector<std::wstring> ContactsWindowFixture::Selected() {
    m_ui.RunUntilIdle();
    // The names are copied out on the UI thread, so the caller holds none of the window's items.
    return m_ui.OnUi([&] {
        std::vector<Item> items;
        m_window->GetSelectedItems(items);
        std::vector<std::wstring> names;
        for (const Item& item : items) {
            names.push_back(item->GetName());
        }
        return names;
    });
}

}  // namespace test
