#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/Clocks.h"
#include "platform/toolkit/text/Font.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/DrawingSurface.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/ContentPushes.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/rows/CContactDrawing.h"

namespace test {
namespace {

// Alice signed in at the local service with bob in her list; bob's call alerts reach her controller through the
// service and her session, and bob's row is drawn from what her controller holds.
class ContactRowServiceTest : public ServiceControllerFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        m_bob = m_controller->GetBuddyList()->FindBuddy(L"bob");
        ASSERT_TRUE(m_bob);
        m_bob->SetPublicKey(PublicHalf(*m_bobKey));
    }

    // Bob's alert with `text`, sent now by the service's clock (the real one, ahead of the test's); its answer finds
    // no way back to the local service, which does not matter here. Alice's session takes the commands in order.
    void AlertFromBob(std::uint32_t id, const std::string& text) {
        const std::string cid = m_service->Supernode().PushToUser(
            "alice", {ContentPushes::Alert(id, GetUnixTime() + m_controller->GetServerTimeOffset(),
                                           R"("message":")" + text + "\""),
                      "bob", m_bobKey});
        EXPECT_FALSE(cid.empty()) << "alice is reachable";
    }
    bool BobsLatestIs(const std::wstring& text) {
        return RunUntilState([&] {
            const auto alert = Alerts().FindByContact(m_bob);
            return alert && alert->GetText() == text;
        });
    }
    void Paint(CContactDrawing& drawing, DrawingSurface& surface) {
        drawing.DrawItem(m_bob, nullptr, surface.dc(), {0, 0, 200, 40}, false, false, false, false, false, nullptr);
    }

    CCallAlertQueue& Alerts() const { return *m_controller->GetCallAlertQueue(); }

    std::shared_ptr<Crypt::CRsa> m_bobKey = SharedKeyPair(1024);
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
};

TEST_F(ContactRowServiceTest, BobsRepeatedAlertIsHeldOnceAndTakesHisRowsStatusLineUntilAliceSignsOut) {
    CAnimationSource icons;
    icons.LoadImages(*m_controller->GetCustomization());
    CContactDrawing drawing(*m_controller, nullptr, icons, [] {});
    drawing.SetFonts(plat::GetStockFont(plat::DEFAULT_GUI_FONT), nullptr);
    DrawingSurface withoutAlert(200, 40);
    Paint(drawing, withoutAlert);

    AlertFromBob(1, "call me");
    ASSERT_TRUE(BobsLatestIs(L"call me"));
    std::wstring name;
    std::wstring status;
    CStatusRecord record;
    bool bold = false;
    drawing.BuildTexts(m_bob, nullptr, false, name, status, record, bold);
    EXPECT_EQ(status, L"call me");
    EXPECT_TRUE(bold);
    DrawingSurface withAlert(200, 40);
    Paint(drawing, withAlert);
    int differing = 0;
    for (int y = 20; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            differing += withAlert.At(x, y) != withoutAlert.At(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 0) << "the status line shows the alert";

    AlertFromBob(2, "call me");
    AlertFromBob(3, "urgent");
    ASSERT_TRUE(BobsLatestIs(L"urgent"));
    EXPECT_EQ(Alerts().GetCount(), 2) << "the same text within a minute was dropped";
    EXPECT_TRUE(m_controller->SignOut());
    EXPECT_TRUE(RunUntilState([&] { return State() == SessionState::SignedOut; }));
    EXPECT_EQ(Alerts().GetCount(), 0);
}

}  // namespace
}  // namespace test
