#include <gtest/gtest.h>

#include <filesystem>

#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

class ControllerWorkerTest : public ControllerFixture {
protected:
    ControllerWorkerTest() { MakeController().Init(); }

    // The contact-list cache file of the user, who has no name here.
    std::filesystem::path CacheFile() const { return m_controller->GetSettings()->GetBuddyListFilePath(L""); }
    // A changed list whose cache file is not written yet.
    void ChangeList() {
        std::filesystem::remove(CacheFile());
        m_controller->GetBuddyList()->SetModified(true);
    }
};

TEST_F(ControllerWorkerTest, TheContactListCacheIsWrittenAtMostEveryThreeMinutesWhileSignedIn) {
    m_controller->SetSessionState(2);
    ChangeList();
    ASSERT_TRUE(RunFor(*m_clock, 10000));
    EXPECT_TRUE(std::filesystem::exists(CacheFile())) << "the first ten-second step writes it";
    ChangeList();
    ASSERT_TRUE(RunFor(*m_clock, 179000));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    EXPECT_TRUE(std::filesystem::exists(CacheFile())) << "180 s after the first";
}

TEST_F(ControllerWorkerTest, TheContactListCacheIsNotWrittenWhileSignedOut) {
    ChangeList();
    ASSERT_TRUE(RunFor(*m_clock, 200000));
    EXPECT_FALSE(std::filesystem::exists(CacheFile()));
}

}  // namespace
}  // namespace test
