/*
 * Runs the conversation wizard on alice's real controller against the local service, with bob's
 * controller as the second party. Apply opens the wizard, fills in the setup page and waits for
 * the outcome, and Finish closes it and must come before the next Apply. The tests then compare
 * the conversation lists of both users, so they cover the way from the button to the other side's
 * list.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contacts/CAdHoc.h"
#include "contacts/CAdHocList.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "tests/app/TwoUserFixture.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/ServiceMessage.h"
#include "ui/contacts/adhoc/CWizardCreateAdhoc.h"

namespace test {
namespace {

using namespace plat;
using Setup = WIZARDS::CCreateAdhocSetupPage;
using Wizard = WIZARDS::CWizardCreateAdhoc;
using Participants = std::set<std::string>;

// Gives a copy of the list as it stands now, so a test that waits for a change has to call this
// again on each try.
std::vector<std::shared_ptr<BUDDY_::CAdHoc>> ConversationsOf(TestController& controller) {
    std::vector<std::shared_ptr<BUDDY_::CAdHoc>> conversations;
    controller.GetBuddyList()->GetAdHocList().GetAll(conversations);
    return conversations;
}

// The wizard over alice's controller signed in at the local service beside bob's, once bob's presence told alice's
// list that bob takes part in conversations.
class WizardCreateAdhocServiceTest : public TwoUserFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TwoUserFixture::SetUp());
        // The test clicks bob's row in the wizard, so bob must be known and carry the feature
        // before the wizard reads the list.
        ASSERT_TRUE(TickUntilArrived([this] {
            const auto bob = m_controller->GetBuddyList()->FindBuddy(L"bob");
            return bob && bob->HasFeature4();
        }));
        m_ui.emplace(*m_clock);
    }
    void TearDown() override {
        // A test that stopped early leaves Run blocking the UI thread. The waiting page cannot be
        // cancelled, so the wizard is put on the failure page first, where Cancel works and lets
        // Run return.
        if (m_wizard && m_result.valid() && !IsReady(m_result)) {
            m_ui->OnUi([&] { m_wizard->SetCurrentPage(Wizard::kFailurePage); });
            m_ui->Click(Sheet(), IDCANCEL);
        }
        // The order matters: the wizard is destroyed on the UI thread, which needs the harness,
        // and the harness uses the clock, so it goes before the base is torn down.
        m_ui->OnUi([&] { m_wizard.reset(); });
        m_ui.reset();
        TwoUserFixture::TearDown();
    }

    HWND Sheet() const { return m_wizard->m_hWnd; }
    HWND Page() {
        return m_ui->OnUi([&] { return m_wizard->GetActivePage(); });
    }
    int Index() {
        return m_ui->OnUi([&] { return m_wizard->GetActiveIndex(); });
    }
    // Runs the wizard for `conversation` (a new one when null), moves bob across when asked, names it and waits for
    // the result page; answers that page.
    int Apply(std::shared_ptr<BUDDY_::CAdHoc> conversation, bool addBob, const std::wstring& name) {
        m_ui->OnUi([&] { m_wizard = std::make_unique<Wizard>(m_controller.get(), std::move(conversation), nullptr); });
        // Run returns only when the wizard closes, so the future stays unready while the pages are
        // in use.
        m_result = m_ui->Start([&] { m_wizard->Run(); });
        if (addBob) {
            // The point lies in the first row, which is bob's because alice's own entry is not
            // offered.
            m_ui->Click(m_ui->Item(Page(), Setup::kAllContacts), POINT{20, 10});
            m_ui->Click(Page(), Setup::kAdd);
        }
        m_ui->Focus(Page(), Setup::kName);
        // Selects the whole text, so that typing replaces the name an existing conversation
        // brought along instead of adding to it.
        m_ui->Send(Page(), Setup::kName, EM_SETSEL, 0, -1);
        m_ui->Type(name);
        m_ui->Click(Sheet(), ID_WIZNEXT);
        // The pause while the waiting page paints.
        m_ui->RunFor(50);
        // Ends at whichever page follows the waiting one, and the caller decides whether that was
        // the right page.
        EXPECT_TRUE(RunUntilState([&] { return Index() != Wizard::kTimerPage; }));
        return Index();
    }
    void Finish() {
        m_ui->Click(Sheet(), ID_WIZFINISH);
        EXPECT_TRUE(IsReady(m_result));
        m_ui->OnUi([&] { m_wizard.reset(); });
    }

    std::optional<UiHarness> m_ui;
    std::unique_ptr<Wizard> m_wizard;
    std::future<void> m_result;
};

TEST_F(WizardCreateAdhocServiceTest, AConversationWithBobEndsOnTheSuccessPageAndReachesBothLists) {
    ASSERT_EQ(Apply(nullptr, true, L"Night shift"), Wizard::kSuccessPage);

    const auto requests = WithCommand(m_service->Supernode().Received(), "create_conversation");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].opened) << "the body goes enciphered to the dispatch account";
    const auto own = ConversationsOf(*m_controller);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->GetDisplayName(), L"Night shift");
    EXPECT_EQ(own[0]->GetParticipants(), (Participants{"alice", "bob"}));
    // Alice's list is already checked by now, but bob's learns of the conversation through the
    // service and has to be waited for.
    ASSERT_TRUE(TickUntilArrived([this] { return !ConversationsOf(*m_bob).empty(); }));
    const auto bobs = ConversationsOf(*m_bob);
    ASSERT_EQ(bobs.size(), 1u);
    EXPECT_EQ(bobs[0]->GetKey(), own[0]->GetKey());
    EXPECT_EQ(bobs[0]->GetInvitedBy(), L"alice");
    Finish();
}

TEST_F(WizardCreateAdhocServiceTest, AConversationRenamedAndExtendedReachesBobByInvitation) {
    // Creates the conversation with alice alone, so bob can learn of it only through the second
    // run.
    ASSERT_EQ(Apply(nullptr, false, L"Ops"), Wizard::kSuccessPage);
    Finish();
    const auto own = ConversationsOf(*m_controller);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]->GetParticipants(), Participants{"alice"});

    ASSERT_EQ(Apply(own[0], true, L"Night ops"), Wizard::kSuccessPage);
    // The same object is read again after the second run, so the update has to reach the
    // conversation in place rather than a new one.
    EXPECT_EQ(own[0]->GetDisplayName(), L"Night ops");
    EXPECT_EQ(own[0]->GetParticipants(), (Participants{"alice", "bob"}));
    ASSERT_TRUE(TickUntilArrived([this] { return !ConversationsOf(*m_bob).empty(); }));
    const auto bobs = ConversationsOf(*m_bob);
    ASSERT_EQ(bobs.size(), 1u);
    EXPECT_EQ(bobs[0]->GetKey(), own[0]->GetKey());
    EXPECT_EQ(bobs[0]->GetParticipants(), (Participants{"alice", "bob"}));
    Finish();
}

}  // namespace
}  // namespace test
