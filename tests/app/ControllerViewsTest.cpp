/*
 * Checks how a controller passes window-facing operations on to the views given to SetViews, and
 * what it does by itself when there are none. NotedViews stands in for the windows: it records
 * some calls and gives recognisable answers to others, so a test can tell a forwarded call from a
 * default. The controller only borrows the views, and the fixture's controller outlives a test's
 * body, so a test that sets local views takes them back before it ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/controller/ClientViews.h"
#include "contacts/CBuddy.h"
#include "tests/app/ControllerFixture.h"

namespace test {
namespace {

// Views that note what reaches them and answer what no default does.
class NotedViews : public controller::ClientViews {
public:
    void RefreshContactViews() override { Note("RefreshContactViews"); }
    bool ShowHistory(const std::shared_ptr<BUDDY_::CItem>& item) override {
        const std::wstring name = item->GetName();
        // Narrows the name character by character, which suits only plain ASCII names such as
        // "bob".
        Note("ShowHistory " + std::string(name.begin(), name.end()));
        return true;
    }
    std::int64_t ChatHeartbeat() override { return 1700000000; }
    void ShowContactNotification(int kind, const std::wstring& text) override {
        Note("ShowContactNotification " + std::to_string(kind) + " " + std::string(text.begin(), text.end()));
    }
    int TrackSubMenu(plat::HMENU /*menu*/, int index, plat::HWND /*target*/, plat::POINT point) override {
        // Packs two arguments into one answer: index 2 and x 7 give 2007, so a lost or swapped
        // value would show.
        return index * 1000 + point.x;
    }
    std::wstring GetPromoText() override { return L"Try the new channels"; }
    bool AskChannelPassword(const std::shared_ptr<BUDDY_::CItem>& /*channel*/) override { return true; }
    bool FixedQueryA() override { return true; }

    std::vector<std::string> Noted() const {
        // Hands out a copy made under the lock, so the caller can compare it while another thread
        // goes on noting.
        std::lock_guard lock(m_mutex);
        return m_noted;
    }

private:
    void Note(std::string what) {
        std::lock_guard lock(m_mutex);
        m_noted.push_back(std::move(what));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_noted;
};

class ControllerViewsTest : public ControllerFixture {
protected:
    // Must stay above m_bob: members are initialised in the order of their declaration, and the
    // buddy is built with this lock.
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<BUDDY_::CItem> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_lock);
};

TEST_F(ControllerViewsTest, WithoutViewsTheWindowFacingOperationsAnswerNothingAndTheControllerKeepsItsOwnPart) {
    MakeController().Init();
    EXPECT_FALSE(m_controller->ShowHistory(m_bob));
    EXPECT_EQ(m_controller->ChatHeartbeat(), 0);
    EXPECT_EQ(m_controller->TrackSubMenu(nullptr, 2, nullptr, {7, 8}), 0);
    EXPECT_EQ(m_controller->GetPromoText(), L"");
    EXPECT_FALSE(m_controller->AskChannelPassword(m_bob));
    // The one fixed answer that is not empty.
    EXPECT_TRUE(m_controller->FixedQueryA());
    EXPECT_EQ(m_controller->GetActiveItem(), nullptr);
    m_controller->ShowContactNotification(2, L"bob is online");
    // Logging the notification is the controller's own part, so the line appears although no
    // window shows it.
    EXPECT_EQ(Logged(L"Notification 2: bob is online"), 1u);
}

TEST_F(ControllerViewsTest, TheViewsReceiveTheOperationsOfEveryGroupWithTheirArgumentsAndGiveTheAnswers) {
    NotedViews views;
    // The views are set before Init because Init itself refreshes the lists; set afterwards, they
    // would miss the first call expected below.
    MakeController().SetViews(&views);
    m_controller->Init();
    EXPECT_EQ(views.Noted(), std::vector<std::string>{"RefreshContactViews"}) << "signed out, the lists refresh";

    EXPECT_TRUE(m_controller->ShowHistory(m_bob));
    EXPECT_EQ(m_controller->ChatHeartbeat(), 1700000000);
    EXPECT_EQ(m_controller->TrackSubMenu(nullptr, 2, nullptr, {7, 8}), 2007);
    EXPECT_EQ(m_controller->GetPromoText(), L"Try the new channels");
    EXPECT_TRUE(m_controller->AskChannelPassword(m_bob));
    EXPECT_TRUE(m_controller->FixedQueryA());
    m_controller->ShowContactNotification(2, L"bob is online");
    EXPECT_EQ(Logged(L"Notification 2: bob is online"), 1u) << "logged before the views show it";
    m_controller->OnProfilesReceived();
    // The list has four entries because the heartbeat, sub-menu, promo text, password and fixed
    // query are checked by their answers and not noted.
    EXPECT_EQ(views.Noted(),
              (std::vector<std::string>{"RefreshContactViews", "ShowHistory bob",
                                        "ShowContactNotification 2 bob is online", "RefreshContactViews"}))
        << "the profiles received refresh the lists";

    // With the views taken back, the next ShowHistory must give the default answer and leave the
    // four noted calls as they are.
    m_controller->SetViews(nullptr);
    EXPECT_FALSE(m_controller->ShowHistory(m_bob)) << "back to the views that do nothing";
    EXPECT_EQ(views.Noted().size(), 4u);
}

// The contacts window counts its talk button's recipients with the contact list's manager flag: each list that the
// controller applies tells it the flag.
TEST_F(ControllerViewsTest, EveryContactListAppliedTellsTheContactsWindowItsManagerFlag) {
    class ManagerViews : public controller::ClientViews {
    public:
        void SetContactsManager(bool manager) override { told.push_back(manager); }
        std::vector<bool> told;
    } views;
    MakeController().SetViews(&views);
    m_controller->Init();
    // Drops whatever Init may have told, so that only the two lists below are counted.
    views.told.clear();
    m_controller->OnBuddyListReceived(R"({"contact_list":[],"manager":true})", true);
    // This list has no manager key, and false must still be told; otherwise the window would keep
    // the true of the list before.
    m_controller->OnBuddyListReceived(R"({"contact_list":[]})", true);
    EXPECT_EQ(views.told, (std::vector<bool>{true, false}));
    m_controller->SetViews(nullptr);
}

}  // namespace
}  // namespace test
