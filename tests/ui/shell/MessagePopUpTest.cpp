/*
 * Checks how MessagePopUp turns a set of message facts into one show or one hide of the
 * notification window. The fixture gives the client a language and settings, and hands the object
 * under test a CNotificationBase that only records its calls. Table cases fill a MessageFacts by
 * hand, pass it to Update and compare the one recorded call. The choice of picture frame and the
 * gathering of facts from the client are tested apart from that path.
 */
#include "ui/shell/notify/MessagePopUp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CLock.h"
#include "foundation/CUserSettingsWin32.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "ui/shell/notify/CNotificationBase.h"

namespace test {
namespace {

using Item = std::shared_ptr<BUDDY_::CItem>;

// Each show and hide the pop-up was asked for, in order.
class PopUpCalls : public CNotificationBase {
public:
    // The show flag tells which fields carry meaning: a hide leaves the title empty, the item null
    // and the frame 0, and a show leaves afterDelay false.
    struct Call {
        bool show;
        std::wstring title;
        Item item;
        int frame;
        bool afterDelay;
    };
    // The sender is checked on the spot and not kept, since it has to be empty in each show made
    // by these tests.
    void Show(const std::wstring& title, const Item& item, const std::wstring& sender, int pictureFrame) override {
        EXPECT_TRUE(sender.empty());
        calls.push_back({true, title, item, pictureFrame, false});
    }
    void Hide(bool afterDelay) override { calls.push_back({false, L"", nullptr, 0, afterDelay}); }
    std::vector<Call> calls;
};

class MessagePopUpTest : public ::testing::Test {
protected:
    MessagePopUpTest() {
        Json::Value sections;
        sections["audio_message_notification"]["multiple_recipients"] = "To $s people";
        // The file has to be there before SetLanguage picks "en" below. Its one text holds the $s
        // that the two-recipient case expects to see replaced by 2.
        WriteLanguageFile(m_folder.Path() / "en", LanguageJson("English", {}, sections));
        auto language = std::make_shared<LNG::CLanguageMngWin32>(m_folder.Path().wstring() + L"/", nullptr, L"Orvan");
        std::wstring code = L"en";
        EXPECT_TRUE(language->SetLanguage(code));
        m_client.SetResult<&CClient::GetLanguage>(language);
        m_client.SetResult<&CClient::GetSettings>(m_settings);
        // Different statuses give the two contacts different picture frames, which the picture
        // test relies on.
        m_bob->SetStatusInfo(CStatusRecord{L"", 2});
        m_carol->SetStatusInfo(CStatusRecord{L"", 3});
    }

    TempFolder m_folder;
    // Members are built in the order of declaration, so the lock has to stand before the contacts
    // and the channel that take it, and the client and pop-up before m_messages.
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    std::shared_ptr<BUDDY_::CBuddy> m_bob = std::make_shared<BUDDY_::CBuddy>(L"bob", m_lock);
    std::shared_ptr<BUDDY_::CBuddy> m_carol = std::make_shared<BUDDY_::CBuddy>(L"carol", m_lock);
    std::shared_ptr<BUDDY_::CChannel> m_ops = std::make_shared<BUDDY_::CChannel>(L"ops", 0, m_lock);
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    RecordingClient m_client;
    PopUpCalls m_popUp;
    shell::MessagePopUp m_messages{m_client, m_popUp};
};

// One call of Update and its wanted outcome. With an empty title the item and frame are not
// compared, hence their zeros.
struct PopUpCase {
    const char* name;
    bool show;
    bool notifyOutgoing;
    bool notifyIncoming;
    // 0 to 2 of bob and carol, as the outgoing messages' recipients.
    int recipients;
    // 0 none plays, 1 bob's message, 2 the channel's without a known speaker, 3 with carol speaking.
    int playing;
    // Empty: the pop-up only hides, after its delay.
    std::wstring title;
    // The item shown: 'b' bob, 'o' the channel.
    char item;
    // -1: that item's own picture.
    int frame;
};

// One recipient is told by name with the contact's own picture. Two give the counted text with
// frame 0 and bob, the first of them, as the item. The first case has both a recipient and an
// author and still hides, because show is false.
TEST_F(MessagePopUpTest, TellsTheOutgoingMessagesBeforeTheOnePlayingAndHidesWithNothingToTell) {
    const PopUpCase cases[] = {
        {"a message's end", false, true, true, 1, 1, L"", 0, 0},
        {"nothing in progress", true, true, true, 0, 0, L"", 0, 0},
        {"to bob", true, true, true, 1, 1, L"bob", 'b', -1},
        {"to bob and carol", true, true, false, 2, 0, L"To 2 people", 'b', 0},
        {"to bob, outgoing notices off", true, false, false, 1, 0, L"", 0, 0},
        {"to bob with bob playing, outgoing notices off", true, false, true, 1, 1, L"bob", 'b', -1},
        {"bob playing", true, false, true, 0, 1, L"bob", 'b', -1},
        {"bob playing, incoming notices off", true, true, false, 0, 1, L"", 0, 0},
        {"the channel playing, its speaker unknown", true, false, true, 0, 2, L"ops", 'o', -1},
        {"carol speaking in the channel", true, false, true, 0, 3, L"Carol > ops", 'o', -1},
    };
    for (const PopUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one pop-up, so the calls are cleared for the count of one below to hold
        // in each case.
        m_popUp.calls.clear();
        shell::MessageFacts facts;
        facts.notifyOutgoing = c.notifyOutgoing;
        facts.notifyIncoming = c.notifyIncoming;
        const Item people[] = {m_bob, m_carol};
        // Copies the first c.recipients entries: 1 gives bob alone, 2 gives bob and carol, and 0
        // an empty range.
        facts.recipients.assign(people, people + c.recipients);
        if (c.playing == 1) {
            facts.author = m_bob;
        } else if (c.playing > 1) {
            // Values 2 and 3 differ only in the speaker: "Carol" leads to "Carol > ops", an empty
            // name to "ops" alone.
            facts.author = m_ops;
            facts.speaker = c.playing == 3 ? L"Carol" : L"";
        }
        m_messages.Update(c.show, facts);
        // Has to stop the test on failure, as front() below is undefined on an empty vector.
        ASSERT_EQ(m_popUp.calls.size(), 1u);
        const PopUpCalls::Call& call = m_popUp.calls.front();
        if (c.title.empty()) {
            EXPECT_FALSE(call.show);
            EXPECT_TRUE(call.afterDelay);
            continue;
        }
        ASSERT_TRUE(call.show);
        EXPECT_EQ(call.title, c.title);
        const Item shown = c.item == 'o' ? Item(m_ops) : Item(m_bob);
        EXPECT_EQ(call.item, shown);
        // For -1 the expected frame is computed from the item, so the case follows the contact's
        // status instead of repeating a number.
        EXPECT_EQ(call.frame, c.frame < 0 ? shell::MessagePictureFrame(shown) : c.frame);
    }
}

TEST_F(MessagePopUpTest, AContactOrChannelShowsItsOwnPictureAndAnyOtherItemTheFirst) {
    EXPECT_EQ(shell::MessagePictureFrame(m_bob), m_bob->GetImageIndex());
    EXPECT_NE(shell::MessagePictureFrame(m_bob), shell::MessagePictureFrame(m_carol)) << "by their statuses";
    EXPECT_EQ(shell::MessagePictureFrame(m_ops), m_ops->GetImageIndex());
    EXPECT_EQ(shell::MessagePictureFrame(nullptr), 0);
}

// Without a message manager, only the settings are read.
TEST_F(MessagePopUpTest, GatheredWithoutMessagesTheFactsHoldOnlyTheSettings) {
    // The two settings get opposite values so that mixing them up in Gather would fail the test.
    m_settings->SetNotifyOutgoing(true);
    m_settings->SetNotifyIncoming(false);
    const shell::MessageFacts facts = shell::MessagePopUp::Gather(m_client);
    EXPECT_TRUE(facts.notifyOutgoing);
    EXPECT_FALSE(facts.notifyIncoming);
    EXPECT_TRUE(facts.recipients.empty());
    EXPECT_FALSE(facts.author);
}

}  // namespace
}  // namespace test
