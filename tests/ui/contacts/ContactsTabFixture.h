#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/CSoloManager.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/contacts/lists/ITabsCB.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace test {

// The contacts window as far as the tab asks it: the contact list's items in their order, the users of each
// channel or group the tab may show, and a search text that keeps the names containing it (the second snapshot
// holds every item). It records the
// rebuilds, menus, commands and search keys the tab asks for.
class RecordingTabsHost : public ITabsCB {
public:
    using Items = std::vector<Item>;

    bool IsSigningOut() override { return signingOut; }
    Snapshot& GetContactsSnapshotRef() override { return snapshot; }
    Snapshot& GetCompanionRef() override { return companion; }
    Snapshot& GetThirdRef() override { return third; }
    void RebuildContactsSnapshot(const Item& channel, bool clear) override;
    void ShowContactMenu(const Item& item, const Item& channel, const std::wstring&, bool, plat::HWND,
                         plat::POINT point) override {
        menus.push_back({item, channel, point});
    }
    void BuildContactMenu(const Item&, const std::wstring&, plat::HMENU) override {}
    void BuildChannelMemberMenu(const Item&, const Item&, plat::HMENU) override {}
    void OnContactCommand(unsigned char, int command, const Item& item) override {
        commands.push_back({command, item});
    }
    bool ReturnToPreviousTab(const Item&) override { return false; }
    std::wstring GetSearchText() override { return search; }
    void OnSearchKey(bool close) override { searchKeys.push_back(close); }
    bool IsCompactStyle() override { return compact; }
    bool IsManager() override { return manager; }
    void ClearSearch() override {}
    void RedrawAll() override {}
    bool IsRestoringSelection() override { return restoring; }

    struct Menu {
        Item item;
        Item channel;
        plat::POINT point;
    };
    struct Command {
        int command;
        Item item;
    };

    Items items;
    std::map<Item, Items> users;
    std::wstring search;
    bool signingOut = false;
    bool manager = false;
    bool compact = false;
    bool restoring = false;
    int rebuilds = 0;
    Snapshot snapshot;
    Snapshot companion;
    Snapshot third;
    std::vector<Menu> menus;
    std::vector<Command> commands;
    std::vector<bool> searchKeys;
};

// A contacts tab in a test window on the UI harness, over the recording client and host, with the program's
// images and texts. Its keys go straight to its controls, as the contacts window's message filter sends them. The talk
// button and the role-record request are recorded; a role record's end is told from a thread of its own, as the network
// job runner tells it.
class ContactsTabFixture : public ::testing::Test {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    ContactsTabFixture();
    ~ContactsTabFixture() override;

    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name, int status = 2);
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name, int status);
    std::shared_ptr<BUDDY_::CGroup> Group(const std::wstring& name, const std::vector<Item>& members);

    // Makes the tab (300 × 400 pixels) and shows it as the current tab with the list available.
    plat::HWND Open(int width = 300, int height = 400);
    CContactsTabDlg& Tab() { return *m_tab; }
    plat::HWND List();
    plat::POINT RowPoint(int row, int x = 40);
    std::vector<int> Selected();
    int Focused();
    void SelectRows(const std::vector<int>& rows);
    void FocusRow(int row);
    // The zones of a row as the list lays it out for the mouse. On the UI thread.
    RowLayout LayoutOf(int row);
    // The compact rows, as the contacts window sets them for its renderer and its tabs.
    void SetCompact(bool compact);
    // Rebuilds from the host's items and lets everything the rebuild posted run.
    void Rebuild();
    // Tells the latest role-record request's end from another thread.
    void EndRoleRecord(int code);

protected:
    // The tab the fixture opens, and the control id of its list: the contacts tab's, unless a fixture for another
    // list tab says otherwise.
    virtual std::shared_ptr<CContactsTabDlg> MakeTab(const CContactsTabDlg::Services& services);
    virtual int ListId() const { return CContactsTabDlg::kList; }

public:
    RecordingClient m_client;
    UiHarness m_ui;
    RecordingTabsHost m_host;
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<CCustomization> m_customization = std::make_shared<CCustomization>();
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    CCallAlertQueue m_alerts;
    std::shared_ptr<CSoloManager> m_solo;
    CAnimationSource m_icons;
    int m_presses = 0;
    int m_releases = 0;
    std::vector<bool> m_allowed;
    std::vector<std::shared_ptr<BUDDY_::CChannel>> m_roleRequests;
    bool m_roleRequestPosts = true;

private:
    std::function<void(int)> m_roleDone;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::unique_ptr<CContactDrawing> m_drawing;
    std::shared_ptr<CContactsTabDlg> m_tab;
    plat::HWND m_window = nullptr;
};

}  // namespace test
