#include <gtest/gtest.h>

#include "foundation/CUserSettingsWin32.h"
#include "tests/app/ControllerFixture.h"

namespace test {
namespace {

class ControllerSessionOptionsTest : public ControllerFixture {
protected:
    ControllerSessionOptionsTest() { MakeController().Init(); }
};

// Each switch reaches the settings store, the autostart as its entry for the desktop session.
TEST_F(ControllerSessionOptionsTest, AutomaticSignInAndAutostartGoToTheSettings) {
    const auto settings = m_controller->GetSettings();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        m_controller->SetAutoLogin(on);
        EXPECT_EQ(settings->GetAutoLogin(), on);
        m_controller->SetAutostart(on);
        EXPECT_EQ(settings->IsAutostartEnabled(), on);
    }
}

}  // namespace
}  // namespace test
