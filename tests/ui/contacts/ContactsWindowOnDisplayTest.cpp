#include <gtest/gtest.h>
#include <json/reader.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/ClientViews.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CHiddenGroup.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageManager.h"
#include "platform/system/InputFileStream.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/contacts/TwoUsersOnDisplay.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/frame/ContactMenuEntries.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/contacts/tabs/CFavTabDlg.h"
#include "ui/kit/talk/CMessageButton.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;

constexpr const char* kTitle = "Contacts";
constexpr std::uint32_t kXKeyB = 0x62;
constexpr std::uint32_t kXKeyO = 0x6f;
constexpr std::uint32_t kXKeyDown = 0xff54;
constexpr std::uint32_t kXKeyReturn = 0xff0d;
// The contact-list cache is written every three minutes while signed in.
constexpr std::uint64_t kCacheWriteMs = 200000;

// Alice lists bob and two contacts whose names do not hold "bo". She manages the network, so she talks to bob before
// she heard from him.
constexpr const char* kAccounts = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a", "manager": true, "contacts": ["bob", "carol", "dave"]},
                 {"name": "bob", "password": "b", "contacts": ["alice"]}]})";

// The main window's context menus, tracked through the toolkit on the UI thread. Before the menu shows it notes how
// many presses of the down arrow reach the favourites entry (separators and greyed entries are passed over).
class MenuViews : public controller::ClientViews {
public:
    int TrackPopupMenu(HMENU menu, HWND target, POINT point) override {
        int downs = 0;
        for (int position = 0; position < GetMenuItemCount(menu); ++position) {
            const UINT id = GetMenuItemID(menu, position);
            if ((GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & (MF_SEPARATOR | MF_GRAYED)) == 0) {
                ++downs;
            }
            if (id == contactsui::kCommandFavourite) {
                m_downsToFavourite = downs;
            }
        }
        m_tracking = true;
        const int chosen =
            plat::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, target, nullptr);
        m_tracking = false;
        return chosen;
    }

    std::atomic<bool> m_tracking{false};
    std::atomic<int> m_downsToFavourite{0};
};

// Alice's contacts window in a test frame on the UI harness's thread, over her real controller signed in at the local
// service beside bob's, shown on a display by the presenter; the controller's views track its menus. The user acts
// through XTest in real time; between the steps the controllers' virtual clock runs.
class ContactsWindowOnDisplayTest : public TwoUsersOnDisplay {
protected:
    ContactsWindowOnDisplayTest() : TwoUsersOnDisplay(kAccounts, kTitle) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TwoUsersOnDisplay::SetUp());
        if (!IsSkipped()) {
            m_controller->SetViews(&m_views);
            m_ui.emplace(*m_clock);
            Open();
        }
    }

    // The windows go first, while the controller and the presenter still run.
    void TearDown() override {
        if (m_ui) {
            m_ui->OnUi([&] {
                if (m_parent) {
                    DestroyWindow(m_parent);
                }
                m_window.reset();
                m_dispatcher.reset();
            });
            m_ui.reset();
        }
        if (m_bob) {
            m_controller->SetViews(nullptr);
            TwoUserFixture::TearDown();
        }
    }

    void Open() {
        m_ui->OnUi([&] { m_dispatcher = std::make_unique<kit::UiThread>(); });
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        frame.caption = Utf8ToWide(kTitle);
        frame.rect = {0, 0, 100, 100};
        m_parent = m_ui->Create([&] { return CreateDialogIndirectParam(frame, nullptr, nullptr, 0); }, true);
        m_ui->OnUi([&] {
            SetWindowPos(m_parent, nullptr, 20, 20, 300, 420, SWP_NOZORDER);
            CContactsTabbedDlg::Services services;
            services.contacts = contactsui::MakeContactsServices(*m_controller, *m_dispatcher);
            m_window = std::make_shared<CContactsTabbedDlg>(services);
        });
        const HWND window = m_ui->Create([&] { return m_window->Create(m_parent); });
        m_ui->OnUi([&] {
            RECT client{};
            GetClientRect(m_parent, &client);
            SetWindowPos(window, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
            m_window->SetListAvailable(true);
            // Alice's contact list came as a manager's, which the main window passes on: her recipients count as
            // available before they were heard.
            m_window->SetManager(true);
            m_window->Show(true);
            m_window->ShowSearchBar(true);
            m_window->Refresh();
        });
    }

    std::vector<std::wstring> Listed() {
        return m_ui->OnUi([&] {
            std::vector<std::wstring> names;
            if (const auto& snapshot = m_window->GetContactsSnapshotRef()) {
                for (int row = 0; row < snapshot->GetCount(); ++row) {
                    names.push_back(snapshot->GetItem(row)->GetName());
                }
            }
            return names;
        });
    }
    // The middle of a control of the window, or of the contacts tab's row of `name`, on the screen.
    POINT Centre(const std::function<RECT()>& rectOnScreen) {
        const RECT rect = m_ui->OnUi(rectOnScreen);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    POINT ControlCentre(int id) {
        return Centre([&] {
            RECT rect{};
            GetWindowRect(GetDlgItem(m_window->GetHwnd(), id), &rect);
            return rect;
        });
    }
    POINT RowCentre(const std::wstring& name) {
        return Centre([&] {
            const auto& rows = m_window->GetContactsSnapshotRef();
            const int row = rows ? rows->IndexOf(m_controller->GetBuddyList()->FindBuddy(name)) : -1;
            return RowOnScreen(GetDlgItem(m_window->GetContactsTab()->GetHwnd(), CContactsTabDlg::kList), row);
        });
    }
    // Called on the UI thread.
    static RECT RowOnScreen(HWND list, int row) {
        RECT rect{LVIR_BOUNDS, 0, 0, 0};
        SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // The favourites tab's window: the tab frame's child with the favourites list.
    HWND FavouritesTab() {
        return m_ui->OnUi([&] {
            const HWND frame = m_window->GetTabFrame().GetHwnd();
            for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (GetDlgItem(child, CFavTabDlg::kList)) {
                    return child;
                }
            }
            return HWND{};
        });
    }
    // The names of the favourites tab's rows, in order: each row's text begins with the name.
    std::vector<std::wstring> FavouriteRows() {
        return m_ui->OnUi([&] {
            std::vector<std::wstring> names;
            if (const auto tab = std::dynamic_pointer_cast<CFavTabDlg>(m_window->GetCurrentTab())) {
                for (int row = 0; row < tab->GetItemCount(); ++row) {
                    const std::wstring text = tab->GetItemText(row);
                    names.push_back(text.substr(0, text.find(L' ')));
                }
            }
            return names;
        });
    }
    // The names of a contact list's favourites, in their order.
    static std::vector<std::wstring> FavouriteMembers(BUDDY_::CBuddyList& list) {
        std::vector<std::wstring> names;
        for (const auto& member : list.GetFavourites()->GetMembers()) {
            names.push_back(member->GetName());
        }
        return names;
    }

    void Click(POINT screen, unsigned button = 1) {
        ASSERT_TRUE(PointAt(screen));
        m_desktop.User().Button(button, true);
        m_desktop.User().Button(button, false);
    }
    // What the press or release handed to the UI thread may wait for the clock: the clock moves a step at a time,
    // each followed by a real-time wait, until `done`.
    bool StepUntil(const std::function<bool()>& done) {
        for (int step = 0; step < 100; ++step) {
            if (Eventually(done, 200)) {
                return true;
            }
            AdvanceWhenIdle(*m_clock, 20);
        }
        return false;
    }
    bool IsFavourite(const std::wstring& name) const {
        const auto list = m_controller->GetBuddyList();
        return list->GetFavourites()->HasMember(list->FindBuddy(name));
    }
    // The keys of the favourites in alice's contact-list cache file.
    std::vector<std::string> CachedFavourites() const {
        InputFileStream file(std::filesystem::path(m_controller->GetSettings()->GetBuddyListFilePath(L"alice")));
        Json::Value root;
        std::vector<std::string> keys;
        if (file && Json::parseFromStream(Json::CharReaderBuilder(), file, &root, nullptr)) {
            for (const Json::Value& key : root["fav"]) {
                keys.push_back(key.asString());
            }
        }
        return keys;
    }

    MenuViews m_views;
    std::optional<UiHarness> m_ui;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::shared_ptr<CContactsTabbedDlg> m_window;
    HWND m_parent = nullptr;

private:
    void RunWindows() override { m_ui->RunUntilIdle(); }
    POINT Cursor() override {
        return m_ui->OnUi([] { return GetCursorPos(); });
    }
};

TEST_F(ContactsWindowOnDisplayTest, BoFindsBobWhomTheButtonTalksToAndWhomHisMenuMakesAFavouriteInTheCache) {
    ASSERT_EQ(Listed().size(), 3u);
    ASSERT_NO_FATAL_FAILURE(Click(ControlCentre(CContactsTabbedDlg::kSearchField)));
    ASSERT_TRUE(Until([&] {
        return m_ui->OnUi(
            [&] { return GetFocus() == GetDlgItem(m_window->GetHwnd(), CContactsTabbedDlg::kSearchField); });
    })) << "the click put the focus into the search field";
    m_desktop.User().Tap(kXKeyB);
    m_desktop.User().Tap(kXKeyO);
    ASSERT_TRUE(Until([&] { return Listed() == std::vector<std::wstring>{L"bob"}; })) << "bo finds bob alone";

    ASSERT_NO_FATAL_FAILURE(Click(RowCentre(L"bob")));
    ASSERT_TRUE(Until([&] { return m_ui->OnUi([&] { return IsWindowEnabled(m_window->GetTalkButton().GetHwnd()); }); }))
        << "bob's row selected, the button talks to him";
    ASSERT_TRUE(PointAt(ControlCentre(CContactsTabbedDlg::kTalkButton)));
    m_desktop.User().Button(1, true);
    ASSERT_TRUE(StepUntil([&] { return m_controller->GetMessageManager()->HasOutgoing(); })) << "the press began it";
    const auto fromAlice = m_bob->GetBuddyList()->FindBuddy(L"alice");
    EXPECT_TRUE(RunUntilState([&] {
        return !AnsweredIds().empty() && m_bob->GetMessageManager()->FindMessage(fromAlice, "");
    })) << "the set-up's answer passed the service and bob's client holds alice's message";
    m_desktop.User().Button(1, false);
    ASSERT_TRUE(StepUntil([&] { return m_controller->transmissionEnds.load() == 1; })) << "the release stopped it";
    EXPECT_TRUE(RunUntilState([this] { return Logged(L"Received end_message") == 1; })) << "its end reached bob";

    ASSERT_NO_FATAL_FAILURE(Click(RowCentre(L"bob"), 3));
    ASSERT_TRUE(Until([&] { return m_views.m_tracking.load(); })) << "the right click opened bob's menu";
    ASSERT_GT(m_views.m_downsToFavourite.load(), 0) << "it offers the favourites";
    for (int down = 0; down < m_views.m_downsToFavourite; ++down) {
        m_desktop.User().Tap(kXKeyDown);
    }
    m_desktop.User().Tap(kXKeyReturn);
    ASSERT_TRUE(Until([&] { return !m_views.m_tracking && IsFavourite(L"bob"); })) << "the entry made bob a favourite";
    const std::string bobKey = m_controller->GetBuddyList()->FindBuddy(L"bob")->GetKey();
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return CachedFavourites() == std::vector<std::string>{bobKey}; }, kCacheWriteMs))
        << "the controller's contact-list cache lists him among the favourites";
}

// Alice drags carol, her second favourite, above bob: the favourites take her order, the controller's next save of the
// contact-list cache keeps it, and a contact list read from that cache has carol before bob.
TEST_F(ContactsWindowOnDisplayTest, CarolDraggedAboveBobComesFirstInTheFavouritesAndInTheCachedList) {
    const auto list = m_controller->GetBuddyList();
    list->GetFavourites()->AddMember(list->FindBuddy(L"bob"));
    list->GetFavourites()->AddMember(list->FindBuddy(L"carol"));
    const HWND tab = FavouritesTab();
    ASSERT_NE(tab, nullptr);
    m_ui->OnUi([&] { m_window->GetTabFrame().DisplayTab(tab); });
    ASSERT_TRUE(Until([&] {
        return FavouriteRows() == std::vector<std::wstring>{L"bob", L"carol"};
    })) << "the favourites tab shows bob and carol";

    const auto rowCentre = [&](int row) {
        return Centre([&] { return RowOnScreen(GetDlgItem(tab, CFavTabDlg::kList), row); });
    };
    const POINT carol = rowCentre(1);
    const POINT bob = rowCentre(0);
    ASSERT_TRUE(PointAt(carol));
    m_desktop.User().Button(1, true);
    // Out of the press's drag rectangle first, then above bob.
    ASSERT_TRUE(PointAt({carol.x, carol.y - 6}));
    ASSERT_TRUE(PointAt(bob));
    m_desktop.User().Button(1, false);
    ASSERT_TRUE(Until([&] {
        return FavouriteMembers(*list) == std::vector<std::wstring>{L"carol", L"bob"};
    })) << "the drop put carol first";
    EXPECT_TRUE(Until([&] { return FavouriteRows() == std::vector<std::wstring>{L"carol", L"bob"}; }));

    const std::vector<std::string> keys{list->FindBuddy(L"carol")->GetKey(), list->FindBuddy(L"bob")->GetKey()};
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return CachedFavourites() == keys; }, kCacheWriteMs))
        << "the controller's contact-list cache keeps her order";
    std::string cached;
    ASSERT_TRUE(m_controller->GetSettings()->LoadBuddyListFile(L"alice", cached));
    RecordingClient client;
    BUDDY_::CBuddyList read(&client, QuietBuddyListServices());
    bool manager = false;
    BUDDY_::CBuddyList::Items added;
    BUDDY_::CBuddyList::Items removed;
    ASSERT_TRUE(read.ReadListJson(cached, manager, true, added, removed));
    EXPECT_EQ(FavouriteMembers(read), (std::vector<std::wstring>{L"carol", L"bob"}));
}

}  // namespace
}  // namespace test
