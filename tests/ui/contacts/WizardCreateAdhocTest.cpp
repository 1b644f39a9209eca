/*
 * Tests the conversation wizard page by page, with a recording client in place of the network.
 * Start runs the wizard modally on the UI thread, the helpers click, type and read its lists, and
 * Next posts jobs that the fixture keeps in m_jobs. A test compares the bodies of those jobs and
 * then calls Complete with a result code, which moves the wizard from the waiting page to success
 * or failure. Window state is read on the UI thread, and a wizard must be closed before it is
 * destroyed.
 */
#include "ui/contacts/adhoc/CWizardCreateAdhoc.h"

#include <gtest/gtest.h>

#include <json/value.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands/CNetworkAdHocCreate.h"
#include "commands/CNetworkAdHocInviteUsers.h"
#include "commands/CNetworkAdHocRename.h"
#include "contacts/CAdHoc.h"
#include "contacts/CAdHocList.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/sheet/PropertySheet.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/contacts/ContactsWindowFixture.h"
#include "ui/contacts/frame/ContactMenuEntries.h"

namespace {

using namespace plat;
using Setup = WIZARDS::CCreateAdhocSetupPage;
using Wizard = WIZARDS::CWizardCreateAdhoc;

// Used for each conversation built here and repeated literally in the expected request bodies, so
// the two must change together.
constexpr const wchar_t* kConversationId = L"C##0123456789abcdef0123456789abcdef";

// The wizard run modally on the UI thread over the recording client signed in as "alice", with a real contact list
// of five contacts that may be invited; the jobs it posts are kept, and the test finishes them as the job runner
// would.
class WizardCreateAdhocTest : public test::ContactsWindowFixture {
protected:
    WizardCreateAdhocTest() {
        for (const wchar_t* name : {L"bob", L"carol", L"dave", L"erin", L"frank"}) {
            Contact(name)->SetFeatures(0x4);
        }
        // These three must not appear among the contacts on offer: the user's own entry, here with
        // a capital letter, a contact with a different feature bit, and a channel that does have
        // the right bit.
        Contact(L"Alice")->SetFeatures(0x4);
        Contact(L"gina")->SetFeatures(0x1);
        Channel(L"news", 2)->SetFeatures(0x4);
        m_list->UpdateOwnItem();
        // Code 30 has no text, which lets a test check what the wizard shows when a refusal cannot
        // be described.
        m_client.On<&CClient::GetErrorText>(
            [](int code) { return code == 30 ? std::wstring() : L"error " + std::to_wstring(code); });
        // The returned value tells the wizard whether the job was accepted, and a refused job is
        // not kept. A job of another type would be stored as null, which Bodies turns into an
        // empty string.
        m_client.On<&CClient::PostNetworkJob>([this](const std::shared_ptr<CNetworkJob>& job) {
            if (m_acceptPost) {
                m_jobs.push_back(std::dynamic_pointer_cast<CNetworkSubscribeBase2>(job));
            }
            return m_acceptPost;
        });
    }
    ~WizardCreateAdhocTest() override {
        // After a failed assertion the wizard may still be running, and its waiting page ignores
        // Cancel. Moving to the failure page first lets Cancel end Run, so that the wizard can be
        // destroyed on the UI thread.
        if (m_result.valid() && !test::IsReady(m_result)) {
            m_ui.OnUi([&] { m_wizard->SetCurrentPage(Wizard::kFailurePage); });
            m_ui.Click(Sheet(), IDCANCEL);
        }
        m_ui.OnUi([&] { m_wizard.reset(); });
    }

    std::shared_ptr<BUDDY_::CAdHoc> Conversation(const std::wstring& name, std::vector<const char*> participants) {
        auto conversation = std::make_shared<BUDDY_::CAdHoc>(kConversationId, m_list->GetModelLockPtr());
        Json::Value object;
        object["conversation_name"] = WideToUtf8(name);
        for (const char* participant : participants) {
            object["participants"].append(participant);
        }
        // The conversation is filled from JSON, with its participants named as given, so a test
        // may leave the user out of them.
        conversation->ReadJson(object);
        m_list->GetAdHocList().Add(conversation);
        return conversation;
    }
    void Start(std::shared_ptr<BUDDY_::CAdHoc> conversation = nullptr) {
        m_ui.OnUi([&] { m_wizard = std::make_unique<Wizard>(&m_client, std::move(conversation), nullptr); });
        m_result = m_ui.Start([&] { m_wizard->Run(); });
        // The harness must have brought the wizard's window up by now, since the other helpers
        // read its handle.
        ASSERT_NE(Sheet(), nullptr);
    }
    HWND Sheet() const { return m_wizard->m_hWnd; }
    HWND Page() {
        return m_ui.OnUi([&] { return m_wizard->GetActivePage(); });
    }
    int Index() {
        return m_ui.OnUi([&] { return m_wizard->GetActiveIndex(); });
    }
    std::vector<std::wstring> Rows(bool participants) {
        const HWND list = m_ui.Item(Page(), participants ? Setup::kParticipants : Setup::kAllContacts);
        return m_ui.OnUi([&] {
            std::vector<std::wstring> names;
            const auto& snapshot = m_wizard->SetupPage().SnapshotOf(participants);
            // The number of rows comes from the list control and the names from the snapshot
            // behind it, so a control that was not told of a change shows up as a wrong result.
            const int shown = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
            for (int row = 0; row < shown; ++row) {
                names.push_back(snapshot->GetItem(row)->GetName());
            }
            return names;
        });
    }
    // Selects the first row of "All contacts" and `more` below it, as a click and Shift+Down do.
    void SelectFirstRows(int more) {
        const HWND list = m_ui.Item(Page(), Setup::kAllContacts);
        m_ui.Click(list, POINT{20, 10});
        for (int row = 0; row < more; ++row) {
            // Shift extends the selection from the clicked row, so 2 selects three rows and 0
            // leaves just the first.
            m_ui.Press(VK_DOWN, VK_SHIFT);
        }
    }
    void TypeName(const std::wstring& name) {
        m_ui.Focus(Page(), Setup::kName);
        // Selects the old text so that the typed name replaces it.
        m_ui.Send(Page(), Setup::kName, EM_SETSEL, 0, -1);
        m_ui.Type(name);
    }
    // Next, and the pause while the waiting page paints.
    void Next() {
        m_ui.Click(Sheet(), ID_WIZNEXT);
        m_ui.RunFor(50);
    }
    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const auto& job : m_jobs) {
            bodies.push_back(job ? job->GetBody() : std::string());
        }
        return bodies;
    }
    // Finishes the posted job as the runner would, on a thread of its own.
    void Complete(std::size_t job, int code) {
        ASSERT_LT(job, m_jobs.size());
        // The thread is joined before the queue is run, so the result has been reported by then
        // and the UI thread can act on it before the next check.
        std::thread([&] { m_jobs[job]->Finish(code); }).join();
        m_ui.RunUntilIdle();
    }
    std::wstring PageText() { return m_ui.Text(Page(), 1028); }

    std::unique_ptr<Wizard> m_wizard;
    std::future<void> m_result;
    std::vector<std::shared_ptr<CNetworkSubscribeBase2>> m_jobs;
    bool m_acceptPost = true;
};

TEST_F(WizardCreateAdhocTest, ANewConversationWithANameAndNoParticipantsIsCreatedWithTheUserAlone) {
    Start();
    EXPECT_EQ(m_ui.Text(Sheet()), L"Create new conversation");
    EXPECT_EQ(m_ui.Text(Page(), Setup::kAdd), L"\u00BB");
    EXPECT_EQ(Rows(false), (std::vector<std::wstring>{L"bob", L"carol", L"dave", L"erin", L"frank"}));
    EXPECT_TRUE(Rows(true).empty());
    // Next needs a name or at least one participant. Here the name alone enables it, and the next
    // test does it with participants alone.
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    TypeName(L"Night shift");
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    Next();
    ASSERT_EQ(Index(), Wizard::kTimerPage);
    EXPECT_EQ(m_ui.Text(Sheet()), L"Please wait");
    // While the job is pending the wizard can be neither left nor sent on, and the Escape key
    // further down must have no effect either.
    for (const int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL}) {
        EXPECT_FALSE(m_ui.IsEnabled(Sheet(), id)) << id;
    }
    ASSERT_EQ(m_jobs.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<CNetworkAdHocCreate>(m_jobs[0]), nullptr);
    // The user is put into the request although nobody was picked.
    EXPECT_EQ(Bodies()[0], R"({"command":"create_conversation","conversation_name":"Night shift","users":["alice"]})");
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Index(), Wizard::kTimerPage) << "the waiting page cannot be left";
    Complete(0, 0);
    ASSERT_EQ(Index(), Wizard::kSuccessPage);
    EXPECT_EQ(PageText(), L"AdHoc conversation successfully configured.");
    // Once the conversation exists there is nothing to cancel, so Finish is the one way out.
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), IDCANCEL));
    m_ui.Click(Sheet(), ID_WIZFINISH);
    EXPECT_TRUE(test::IsReady(m_result));
}

TEST_F(WizardCreateAdhocTest, TheSelectedRowsMoveAcrossInOrderAndAllowNext) {
    Start();
    SelectFirstRows(2);
    // Selecting rows is not enough, since only moved contacts count as participants.
    EXPECT_FALSE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    m_ui.Click(Page(), Setup::kAdd);
    EXPECT_EQ(Rows(true), (std::vector<std::wstring>{L"bob", L"carol", L"dave"}));
    EXPECT_EQ(Rows(false), (std::vector<std::wstring>{L"erin", L"frank"}));
    // Starting at -1 searches from the first row, and the answer -1 means that no row is selected.
    // The selection must not pass to the rows that move up.
    EXPECT_EQ(m_ui.Send(Page(), Setup::kAllContacts, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1)
        << "no row stands for a moved one";
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    Next();
    ASSERT_EQ(m_jobs.size(), 1u);
    // The user comes first, followed by the picks in row order, and a missing name is sent as an
    // empty string.
    EXPECT_EQ(Bodies()[0],
              R"({"command":"create_conversation","conversation_name":"","users":["alice","bob","carol","dave"]})");
}

TEST_F(WizardCreateAdhocTest, AnUntouchedConversationIsRenamedWithItsOwnName) {
    Start(Conversation(L"Ops", {"alice", "erin"}));
    EXPECT_EQ(m_ui.Text(Sheet()), L"Update conversation");
    // The user belongs to the conversation but is not listed, and a contact who takes part is
    // missing from the left side.
    EXPECT_EQ(Rows(true), std::vector<std::wstring>{L"erin"});
    EXPECT_EQ(Rows(false), (std::vector<std::wstring>{L"bob", L"carol", L"dave", L"frank"}));
    EXPECT_EQ(m_ui.Text(Page(), Setup::kName), L"Ops");
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    Next();
    // Next sends the rename even when nothing was edited, and no invitation goes out because
    // nobody was added.
    ASSERT_EQ(m_jobs.size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<CNetworkAdHocRename>(m_jobs[0]), nullptr);
    EXPECT_EQ(Bodies()[0], R"({"command":"rename_conversation","id":"C##0123456789abcdef0123456789abcdef",)"
                           R"("conversation_name":"Ops"})");
    Complete(0, 0);
    EXPECT_EQ(Index(), Wizard::kSuccessPage);
}

// Both jobs report: the result waits for the second and names the first refusal (the rename's here).
TEST_F(WizardCreateAdhocTest, AddedParticipantsAndANewNameRenameThenInviteAndBothResultsCount) {
    // Each row gives the code for the rename, the code for the invitation and the page and text
    // they lead to. Code 30 has no text of its own, so the wizard falls back to the text for code
    // 1.
    const struct {
        int renamed;
        int invited;
        int page;
        std::wstring text;
    } cases[] = {
        {0, 0, Wizard::kSuccessPage, L"AdHoc conversation successfully configured."},
        {4, 0, Wizard::kFailurePage, L"error 4"},
        {0, 22, Wizard::kFailurePage, L"error 22"},
        {30, 0, Wizard::kFailurePage, L"error 1"},
    };
    for (const auto& c : cases) {
        // Emptied in each round, so that index 0 is the rename and index 1 the invitation of this
        // round.
        m_jobs.clear();
        Start(Conversation(L"Ops", {"alice", "erin"}));
        SelectFirstRows(0);
        m_ui.Click(Page(), Setup::kAdd);
        // Longer than a name may be: of the 300 characters the request carries the first 258.
        const std::wstring name(300, L'n');
        m_ui.Send(Page(), Setup::kName, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
        Next();
        ASSERT_EQ(m_jobs.size(), 2u);
        EXPECT_EQ(Bodies()[0], R"({"command":"rename_conversation","id":"C##0123456789abcdef0123456789abcdef",)"
                               R"("conversation_name":")" +
                                   std::string(258, 'n') + R"("})");
        EXPECT_NE(std::dynamic_pointer_cast<CNetworkAdHocInviteUsers>(m_jobs[1]), nullptr);
        // The invitation lists the participants already there and then the new one, not just the
        // addition.
        EXPECT_EQ(Bodies()[1], R"({"command":"add_to_conversation","id":"C##0123456789abcdef0123456789abcdef",)"
                               R"("users":["alice","erin","bob"]})");
        // Finished in reverse order of posting. The waiting page must stay after the first result,
        // whichever job it belongs to.
        Complete(1, c.invited);
        EXPECT_EQ(Index(), Wizard::kTimerPage);
        Complete(0, c.renamed);
        ASSERT_EQ(Index(), c.page);
        EXPECT_EQ(PageText(), c.text);
        // Cancel is disabled on the success page, so the button depends on the outcome.
        m_ui.Click(Sheet(), c.page == Wizard::kSuccessPage ? ID_WIZFINISH : IDCANCEL);
        ASSERT_TRUE(test::IsReady(m_result));
        m_ui.OnUi([&] { m_wizard.reset(); });
    }
}

TEST_F(WizardCreateAdhocTest, ARefusedInvitationShowsItsTextAndBackKeepsThePicks) {
    Start(Conversation(L"", {"erin"}));
    SelectFirstRows(1);
    m_ui.Click(Page(), Setup::kAdd);
    Next();
    ASSERT_EQ(m_jobs.size(), 2u) << "an existing conversation's name counts as changed";
    Complete(0, 0);
    // The rename has succeeded by now, yet one refused job is enough for the failure page.
    Complete(1, 25);
    ASSERT_EQ(Index(), Wizard::kFailurePage);
    EXPECT_EQ(m_ui.Text(Sheet()), L"Failure");
    EXPECT_EQ(PageText(), L"error 25");
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZBACK));
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), IDCANCEL));
    m_ui.Click(Sheet(), ID_WIZBACK);
    ASSERT_EQ(Index(), Wizard::kSetupPage);
    // The picks survive the way back and stand in name order with the earlier participant: bob and
    // carol come before erin.
    EXPECT_EQ(Rows(true), (std::vector<std::wstring>{L"bob", L"carol", L"erin"}));
    EXPECT_EQ(Rows(false), (std::vector<std::wstring>{L"dave", L"frank"}));
    EXPECT_TRUE(m_ui.IsEnabled(Sheet(), ID_WIZNEXT));
    m_jobs.clear();
    Next();
    // The second try posts both jobs again, including the rename that was accepted the first time.
    ASSERT_EQ(m_jobs.size(), 2u);
    Complete(0, 0);
    Complete(1, 0);
    EXPECT_EQ(Index(), Wizard::kSuccessPage);
}

TEST_F(WizardCreateAdhocTest, ARefusedPostShowsTheConnectionFailureAtOnce) {
    // No job is kept in this test, so nothing could be completed later: the failure page has to
    // come from the refusal itself, with the text for code 8.
    m_acceptPost = false;
    Start();
    TypeName(L"Ops");
    Next();
    EXPECT_EQ(Index(), Wizard::kFailurePage);
    EXPECT_EQ(PageText(), L"error 8");
    m_ui.Click(Sheet(), IDCANCEL);
    EXPECT_TRUE(test::IsReady(m_result));
}

TEST_F(WizardCreateAdhocTest, ACompletionAfterTheWizardClosedChangesNothing) {
    Start();
    TypeName(L"Ops");
    Next();
    ASSERT_EQ(Index(), Wizard::kTimerPage);
    // Stands in for a wizard that closes while its job is pending, because the waiting page itself
    // offers no way out.
    m_ui.OnUi([&] { m_wizard->SetCurrentPage(Wizard::kFailurePage); });
    m_ui.Click(Sheet(), IDCANCEL);
    ASSERT_TRUE(test::IsReady(m_result));
    m_ui.OnUi([&] { m_wizard.reset(); });
    // The job outlives the wizard in m_jobs and reports to nobody. The test passes if this neither
    // crashes nor reaches the destroyed window.
    Complete(0, 0);
}

TEST_F(WizardCreateAdhocTest, TheSetupPageShowsRowsOnBothSides) {
    Start(Conversation(L"Ops", {"alice", "erin", "frank"}));
    // Two selected rows on the left and two participants on the right give the picture both kinds
    // of row.
    SelectFirstRows(1);
    // Lets pending painting finish before the window is compared with the stored image.
    m_ui.RunUntilIdle();
    EXPECT_TRUE(m_ui.MatchesReference(Sheet(), TALVIK_UI_CONTACTS_REFERENCES "/wizard-create-adhoc.png"));
}

TEST_F(WizardCreateAdhocTest, TheUpdateCommandOnAConversationsRowOpensTheWizardForIt) {
    // Takes the place of the real dialog call. It runs inside the command on the UI thread and
    // blocks there until the wizard closes, as the modal call does.
    m_dialogs.RunAdHocWizard = [this](const std::shared_ptr<BUDDY_::CAdHoc>& conversation, HWND owner) {
        m_wizard = std::make_unique<Wizard>(&m_client, conversation, owner);
        m_wizard->Run();
    };
    const auto conversation = Conversation(L"Ops", {"alice", "erin"});
    Open();
    // The command does not return while the wizard is open, so it is started without waiting for
    // its end, and the future becomes ready after Cancel.
    m_result = m_ui.Start([&] { Window().OnContactCommand(0, contactsui::kCommandUpdateConversation, conversation); });
    // Set by the hook above, so this shows that the command reached it.
    ASSERT_TRUE(m_wizard);
    EXPECT_EQ(m_ui.Text(Sheet()), L"Update conversation");
    EXPECT_EQ(m_ui.Text(Page(), Setup::kName), L"Ops");
    EXPECT_EQ(Rows(true), std::vector<std::wstring>{L"erin"});
    m_ui.Click(Sheet(), IDCANCEL);
    EXPECT_TRUE(test::IsReady(m_result));
}

}  // namespace
