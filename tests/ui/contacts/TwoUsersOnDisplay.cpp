/*
 * Drives alice's windows on a real X display while both users are signed in. SetUp waits until
 * alice sees bob online, and later waits go through Until, which serves the window manager and the
 * windows' queue before it tests its condition.
 */
#include "tests/ui/contacts/TwoUsersOnDisplay.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <utility>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {

TwoUsersOnDisplay::TwoUsersOnDisplay(const std::string& accounts, std::string title)
    : TwoUserFixture(accounts), m_title(std::move(title)) {}

void TwoUsersOnDisplay::SetUp() {
    if (!m_desktop.IsRunning()) {
        // Skipping returns from SetUp, so nobody signs in without a display.
        GTEST_SKIP() << XvfbDisplay::kMissing;
    }
    ASSERT_TRUE(m_desktop.IsReady());
    // Capture starts with the transmission.
    m_controller->GetSettings()->SetSoundPath(2, L"");
    // A fatal failure in the base ends only the base's own function, so it has to be checked here
    // to stop this one.
    ASSERT_NO_FATAL_FAILURE(TwoUserFixture::SetUp());
    ASSERT_TRUE(RunUntilState([this] {
        const auto bob = m_controller->GetBuddyList()->FindBuddy(L"bob");
        return bob && bob->GetStatusCode() == 2;
    }));
}

bool TwoUsersOnDisplay::Until(const std::function<bool()>& done) {
    return Eventually([&] {
        m_desktop.Manager().Poll();
        RunWindows();
        return done();
    });
}

bool TwoUsersOnDisplay::PointAt(plat::POINT screen) {
    const bool viewable = Until([&] {
        const unsigned long window = m_desktop.Manager().WindowTitled(m_title);
        // No window with the title yet gives 0, which means keep waiting.
        return window != 0 && m_desktop.Manager().Viewable(window);
    });
    m_desktop.User().Move(screen.x, screen.y);
    return viewable && Until([&] {
               const plat::POINT cursor = Cursor();
               return cursor.x == screen.x && cursor.y == screen.y;
           });
}

std::vector<std::string> TwoUsersOnDisplay::AnsweredIds() const {
    std::vector<std::string> ids;
    for (const ServiceMessage& message : m_service->Supernode().Received()) {
        const Json::Value body = BodyOf(message);
        // The type check comes first because asUInt64 throws on a value that cannot be converted.
        if (message.userName == "bob" && !message.to.empty() && body["message_id"].isUInt64()) {
            ids.push_back(std::to_string(body["message_id"].asUInt64()));
        }
    }
    return ids;
}

}  // namespace test
