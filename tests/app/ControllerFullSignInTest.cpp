#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/controller/ClientViews.h"
#include "foundation/ProcessFlags.h"
#include "session/CNetworkResubscribe.h"
#include "tests/app/ServiceControllerFixture.h"

namespace test {
namespace {

// What the status bar's connection pane was told, in order.
class PaneViews : public controller::ClientViews {
public:
    void SetConnectionPane(int level, const std::wstring& text) override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_panes.emplace_back(level, text);
    }
    std::vector<std::pair<int, std::wstring>> Panes() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_panes;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<int, std::wstring>> m_panes;
};

// The program runs as the business edition.
class ControllerFullSignInTest : public ServiceControllerFixture {
protected:
    ControllerFullSignInTest() {
        SetBusinessEdition(true);
        m_controller->SetViews(&m_views);
    }
    ~ControllerFullSignInTest() override {
        ReleaseController();
        SetBusinessEdition(false);
    }

    PaneViews m_views;
};

// With protocol version 2 the contact list's result resubscribes nothing: the one resubscription is the sign-in's.
TEST_F(ControllerFullSignInTest, AFullSignInResubscribesTheContacts) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_EQ(State(), SessionState::SignedIn);
    EXPECT_EQ(m_controller->Posted<CNetworkResubscribe>(), 1u);
}

// The pane shows the meter's level once the keep-alives gave one, and is hidden again when the session ends.
TEST_F(ControllerFullSignInTest, TheConnectionPaneShowsTheLevelWhileSignedIn) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    const auto shown = [this] {
        const auto panes = m_views.Panes();
        return !panes.empty() && panes.back() == std::pair<int, std::wstring>(5, L"Connection status: Excellent");
    };
    ASSERT_TRUE(RunUntilState(shown));
    ASSERT_TRUE(m_controller->SignOut());
    ASSERT_TRUE(RunUntilState([this] { return State() == SessionState::SignedOut; }));
    EXPECT_EQ(m_views.Panes().back(), std::make_pair(0, std::wstring()));
}

}  // namespace
}  // namespace test
