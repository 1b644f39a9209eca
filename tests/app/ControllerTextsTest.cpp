/*
 * Checks what a controller gives while it is signed out: error and status texts, links, channel
 * notices, and what a change of its own status does to messages that are playing. The fixture's
 * constructor makes and initialises one controller for each test, and a test that wants another
 * configuration releases that one before it makes the next. Texts come from the controller's
 * current language, which UseGerman replaces, so expectations before and after that call differ.
 * Gateway mode and the mapping of statuses hang on the contact list cached for the user named in
 * the settings, so those tests set the name and save a list first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/PathText.h"
#include "history/CTextMessageHistoryItem.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "net/CServers.h"
#include "tests/app/ControllerFixture.h"
#include "tests/foundation/LanguageFiles.h"
#include "tests/support/TempFolder.h"

namespace test {
namespace {

// The web host has no scheme here, and the tests depend on that: the forgot-password link must add
// https, while the old-version error shows the host as it is written.
constexpr const char* kWebServers = R"({"network":"talvik","web":"www.talvik.example"})";

// A controller signed out, whose texts come from the built-in English ones or from a language of the test's own.
class ControllerTextsTest : public ControllerFixture {
protected:
    ControllerTextsTest() { MakeController(kWebServers).Init(); }

    // A German language with a few texts of its own; every other key falls back to the built-in English.
    void UseGerman() {
        Json::Value sections(Json::objectValue);
        // A section and key left out here is what makes a text fall back, so the tests below count
        // on exactly these four being present.
        sections["errors"]["kicked"] = "Anderswo angemeldet.";
        sections["errors"]["reconnecting"] = "Gleich wieder da.";
        sections["errors"]["old_version"] = "Neue Version auf $s.";
        sections["statuses"]["busy"] = "Beschäftigt";
        const auto folder = m_languages / "Lng";
        std::filesystem::create_directories(folder);
        WriteLanguageFile(folder / "de", LanguageJson("Deutsch", {}, sections));
        // The language gets a plain pointer to the controller, while the controller takes over the
        // language itself, so the two do not keep each other alive.
        auto language = std::make_shared<LNG::CLanguageMngWin32>(foundation::PathToText(folder) + L"/",
                                                                 m_controller.get(), L"Talvik Network");
        std::wstring code = L"de";
        // A failed assertion leaves only this helper, before the language is handed over; the
        // calling test then goes on with the texts it had.
        ASSERT_TRUE(language->SetLanguage(code));
        m_controller->UseLanguage(std::move(language));
    }
    // Read from the servers instead of spelled out, so that the expected error text follows
    // whatever display name the configuration leads to.
    std::wstring Title() { return m_controller->GetServers()->GetNetworkDisplayName(); }

    TempFolder m_languages;
};

// Codes 13, 12 and 10 have German texts; 2, 9 and 44 fall back to English, 9 with the network's
// name in front. The rest, the negative code among them, must give an empty text and not a
// placeholder. For 10 the "$s" of the German text becomes the web host twice between percent
// signs.
TEST_F(ControllerTextsTest, ErrorTextsComeFromTheLanguageOverTheEnglishTextsWithTheNetworksNameAndTheirValues) {
    UseGerman();
    // A sign-in is due in 7.4 s, yet the German text for 12 has no place for a number, so it must
    // come out unchanged.
    m_controller->SetNextAutoSignInTime(GetTickCount64Ms() + 7400);
    struct Case {
        int code;
        std::wstring text;
    };
    const std::vector<Case> cases{
        {0, L""},
        {13, L"Anderswo angemeldet."},
        {2, L"Invalid username or password. Please enter valid username and password and try again."},
        {9, Title() + L" network error."},
        {12, L"Gleich wieder da."},
        {10, L"Neue Version auf %www.talvik.example%www.talvik.example%."},
        {44, L"This account was automatically disabled due to inactivity, please create a new one to use Orvan"},
        {28, L""},
        {40, L""},
        {45, L""},
        {-1, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_controller->GetErrorText(c.code), c.text) << c.code;
    }
}

TEST_F(ControllerTextsTest, TheReconnectingTextCountsTheWholeSecondsUntilTheNextSignInAndZeroOnceItHasPassed) {
    const std::uint64_t now = GetTickCount64Ms();
    // The wait is rounded to the nearest second: 7400 ms reads 7 and 7900 ms reads 8. The last two
    // rows are a deadline reached and one long past; there an unsigned subtraction of the current
    // time would wrap to a huge count if it were not held at zero.
    for (const auto& [next, seconds] : std::vector<std::pair<std::uint64_t, std::wstring>>{
             {now + 7400, L"7"}, {now + 7900, L"8"}, {now + 30000, L"30"}, {now, L"0"}, {0, L"0"}}) {
        m_controller->SetNextAutoSignInTime(next);
        EXPECT_EQ(m_controller->GetErrorText(12), L"Reconnecting in " + seconds + L" sec. %Cancel%cancel%") << seconds;
    }
}

TEST_F(ControllerTextsTest, StatusNamesHaveTheirEnglishFallbacksAndNoneForSixOrUnknownCodes) {
    // The position in this list is the status code, so the empty entry at 6 must stay for "Not in
    // list" to be checked as 7.
    const std::vector<std::wstring> english{L"Offline", L"Standby",    L"Available", L"Busy",
                                            L"Away",    L"Headphones", L"",          L"Not in list"};
    for (int code = 0; code < static_cast<int>(english.size()); ++code) {
        EXPECT_EQ(m_controller->GetStatusName(code), english[static_cast<std::size_t>(code)]) << code;
    }
    EXPECT_EQ(m_controller->GetStatusName(8), L"");
    EXPECT_EQ(m_controller->GetStatusName(-1), L"");
    // The German file names only code 3, so code 4 shows that the fallback works text by text and
    // not for a language as a whole.
    UseGerman();
    EXPECT_EQ(m_controller->GetStatusName(3), L"Beschäftigt");
    EXPECT_EQ(m_controller->GetStatusName(4), L"Away");
}

// The status decides how an error reads. At 0 "no phone" asks for verification, at 2 the same
// error adds "to talk", and at 6 the error is passed over for "Connecting...". An error without a
// wording for its status is shown as it came, as "no subscription" is at 2 but not at 0. Only
// status 2 without an error gets as far as the count of users.
TEST_F(ControllerTextsTest, AChannelsStatusLineNamesItsStateOrItsErrorOrItsUsersOnline) {
    const auto channel = m_controller->GetBuddyList()->NewChannel(L"harbour");
    struct Case {
        int status;
        const char* error;
        std::wstring text;
    };
    const std::vector<Case> cases{
        {0, "", L"Disconnected"},
        {0, "no subscription", L"Subscription required"},
        {0, "no phone", L"Phone number verification required"},
        {0, "channel_closed", L"Channel closed"},
        {0, "something else", L"something else"},
        {0, "penalty", L"penalty"},
        {6, "no subscription", L"Connecting..."},
        {2, "no phone", L"Phone number verification required to talk"},
        {2, "woodpecker prohibited", L"Messages too short and too frequent"},
        {2, "no subscription", L"no subscription"},
        {2, "", L"Users online: 0"},
    };
    for (const Case& c : cases) {
        // One channel serves all the rows, so both the status and the error are set each time, the
        // empty error included; otherwise a row would inherit the text of the one before.
        channel->SetStatusInfo({L"", c.status});
        channel->SetStatusErrorText(c.error);
        EXPECT_EQ(m_controller->GetChannelStatusText(channel), c.text) << c.status << " " << c.error;
    }
    EXPECT_EQ(m_controller->GetChannelStatusText(nullptr), L"");
}

TEST_F(ControllerTextsTest, APenaltyShowsTheChannelTheMessageAndTheTimeLeftWithinADay) {
    const auto channel = m_controller->GetBuddyList()->NewChannel(L"harbour");
    channel->SetStatusInfo({L"", 2});
    const std::int64_t now = GetUnixTime();
    // The call takes the moment the penalty ends, in Unix seconds, not its length. With 75 s left
    // the notice ends in 1:15 and with 30 s in 0:30; with nothing left, or a full day of 86400 s,
    // it carries no time.
    for (const std::int64_t left : {75, 30, 0, 86400}) {
        m_controller->OnStatusChangeResult(channel, "penalty", now + left);
    }
    // An empty error posts nothing even with a time ahead, so the six calls leave five
    // notifications.
    m_controller->OnStatusChangeResult(channel, "", now + 75);
    m_controller->OnStatusChangeResult(channel, "no host", 0);
    const std::wstring penalty = L"harbour : Talking too much, please wait";
    const std::vector<std::pair<int, std::wstring>> expected{
        {2, penalty + L" 1:15"},
        {2, penalty + L" 0:30"},
        {2, penalty},
        {2, penalty},
        {2, L"harbour : Channel owner is offline"},
    };
    EXPECT_EQ(m_controller->Notifications(), expected);
    EXPECT_EQ(channel->GetStatusErrorText(), "penalty") << "the first error is kept";
}

TEST_F(ControllerTextsTest, TheLinksComeFromTheServerConfigurationAndTheBranding) {
    // The configuration names the host bare; the opener takes only http and https links.
    EXPECT_EQ(m_controller->GetForgotPasswordLink(), L"https://www.talvik.example/?forgot_password=1");
    // Host and addresses are taken from the customization, so the test fixes how the links are put
    // together and not the branding's own values.
    const std::wstring host = m_controller->GetCustomization()->GetAbuseReportHost();
    EXPECT_EQ(m_controller->GetAbuseReportLink(true), host + L"/abusive-channel");
    EXPECT_EQ(m_controller->GetAbuseReportLink(false), host + L"/abusive-user");
    EXPECT_EQ(m_controller->GetReportLink(), m_controller->GetCustomization()->GetReportUrl());
    EXPECT_EQ(m_controller->GetBrandLink(1), m_controller->GetCustomization()->GetHelpUrl());
    EXPECT_EQ(m_controller->GetBrandLink(9), L"");
}

// A web host configured with its scheme keeps it; only a bare one is taken as https.
TEST_F(ControllerTextsTest, TheForgotPasswordLinkKeepsTheSchemeOfTheConfiguredWebHost) {
    struct Case {
        const char* web;
        std::wstring link;
    };
    const Case cases[] = {
        {"web.example", L"https://web.example/?forgot_password=1"},
        {"http://web.example:8080", L"http://web.example:8080/?forgot_password=1"},
        {"https://web.example", L"https://web.example/?forgot_password=1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.web);
        // The fixture's constructor has made a controller already, and so has each earlier round;
        // the configuration is given only when one is made, so every case needs a new one.
        ReleaseController();
        MakeController(std::string(R"({"network":"talvik","web":")") + test.web + "\"}").Init();
        EXPECT_EQ(m_controller->GetForgotPasswordLink(), test.link);
    }
}

TEST_F(ControllerTextsTest, GatewayModeWhileSignedOutIsTheCachedListsFlagOnlyAsExactlyTrue) {
    const auto settings = m_controller->GetSettings();
    // The name in the settings must match the one the list is saved under, since the flag is
    // looked up for the current user.
    settings->SetUsername(L"alice");
    struct Case {
        const char* cache;
        bool gateway;
    };
    // The text "true" and the JSON boolean both count, but "TRUE" and the number 1 do not. A list
    // that is an array or broken JSON must give false and not fail. Each round saves over the
    // last, so the answer has to follow the newest list.
    for (const Case& c : {Case{R"({"gateway":"TRUE"})", false}, Case{R"({"gateway":"true"})", true},
                          Case{R"({"gateway":true})", true}, Case{R"({"gateway":false})", false},
                          Case{R"({"gateway":1})", false}, Case{R"(["gateway"])", false}, Case{"{", false}}) {
        ASSERT_TRUE(settings->SaveBuddyListFile(L"alice", c.cache));
        EXPECT_EQ(m_controller->IsGatewayMode(), c.gateway) << c.cache;
    }
}

TEST_F(ControllerTextsTest, SetStatusIgnoresAnEqualRecordAndMapsEveryStatusToAvailableInGatewayMode) {
    CStatusRecord status;
    m_controller->SetStatus({L"lunch", 4}, false, false);
    const int refreshes = m_controller->refreshes;
    // The second argument differs from the first call, but the record alone decides: same text and
    // same code mean no refresh.
    m_controller->SetStatus({L"lunch", 4}, true, false);
    EXPECT_EQ(m_controller->refreshes, refreshes) << "an equal record does nothing";
    m_controller->SetStatus({L"", 4}, false, false);
    EXPECT_EQ(m_controller->refreshes, refreshes + 1) << "the text differs";
    // The code stored stays at the last one that was not offline, here 4.
    m_controller->SetStatus({L"", 0}, false, false);
    EXPECT_EQ(m_controller->GetStoredStatus().code, 4) << "offline is not stored";

    // From here on the cached list puts the signed-out controller in gateway mode, where 3 is
    // turned into 2 while 0 passes through.
    m_controller->GetSettings()->SetUsername(L"alice");
    ASSERT_TRUE(m_controller->GetSettings()->SaveBuddyListFile(L"alice", R"({"gateway":true})"));
    m_controller->SetStatus({L"", 3}, false, false);
    m_controller->GetOwnStatusRecord(status);
    EXPECT_EQ(status.code, 2);
    m_controller->SetStatus({L"", 0}, false, false);
    EXPECT_EQ(m_controller->GetStatusCode(), 0) << "offline stays offline";
}

// Busy and away do not listen: what plays live stops and stays unread in its sender's row; headphones listen.
TEST_F(ControllerTextsTest, LeavingAvailableOrHeadphonesHoldsBackTheLiveMessagesThatPlay) {
    const auto list = m_controller->GetBuddyList();
    const auto bob = list->NewBuddy(L"bob");
    list->AddItem(bob);
    const auto manager = m_controller->GetMessageManager();
    // Enters a hand-made message from bob directly as playing, with empty services, so the two
    // messages differ only in the live flag.
    const auto play = [&](bool live) {
        auto message =
            std::make_shared<MESSAGING::CMessageIn>(m_controller.get(), MESSAGING::Services{}, bob, nullptr, live);
        message->SetHistoryItem(std::make_shared<CTextMessageHistoryItem>(*bob, L""), false);
        manager->AddPlaying(message);
        return message;
    };
    // Starting from Available makes the change to 5 a move between two listening statuses, which
    // must stop nothing. The later change to 3 stops one message of the two, which is why bob's
    // unread count ends at 1.
    m_controller->SetStatus({L"", 2}, false, false);
    const auto live = play(true);
    const auto recorded = play(false);
    m_controller->SetStatus({L"", 5}, false, false);
    EXPECT_TRUE(manager->IsPlaying(live.get())) << "headphones listen";
    EXPECT_EQ(bob->GetNewMessageCount(), 0);

    m_controller->SetStatus({L"", 3}, false, false);
    EXPECT_FALSE(manager->IsPlaying(live.get()));
    EXPECT_TRUE(manager->IsPlaying(recorded.get())) << "only live messages are held back";
    EXPECT_EQ(bob->GetNewMessageCount(), 1);
    // The recorded message is still playing after the status change, so it is taken out by hand
    // before the controller goes.
    manager->RemovePlaying(recorded);
}

TEST_F(ControllerTextsTest, CustomStatusTextsAreKeptPerCode) {
    m_controller->SetStatusMessage(3, L"in a meeting");
    std::wstring text;
    EXPECT_EQ(m_controller->GetStatusMessage(3, text), 3);
    EXPECT_EQ(text, L"in a meeting");
    // The variable still holds the text for 3, so an empty result shows that a code without a text
    // clears it.
    m_controller->GetStatusMessage(4, text);
    EXPECT_EQ(text, L"");
    EXPECT_NE(m_controller->GetStatusCode(), 3) << "signed out, the text is only kept";
}

TEST_F(ControllerTextsTest, TheDeviceIdIsTheSettingsUniqueIdWithoutAMachineIdAndTakenOnce) {
    const std::string id = m_controller->GetDeviceId();
    EXPECT_EQ(id, m_controller->GetSettings()->GetClientUniqueId());
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(m_controller->GetDeviceId(), id);
}

// Jobs are counted, not flagged: after two begins the first end leaves one holder and the answer
// stays true. Each begin therefore needs its own end.
TEST_F(ControllerTextsTest, TheSessionJobCounterRunsWhileAnyJobHoldsIt) {
    EXPECT_FALSE(m_controller->IsSessionJobRunning());
    m_controller->BeginSessionJob();
    m_controller->BeginSessionJob();
    m_controller->EndSessionJob();
    EXPECT_TRUE(m_controller->IsSessionJobRunning());
    m_controller->EndSessionJob();
    EXPECT_FALSE(m_controller->IsSessionJobRunning());
}

TEST_F(ControllerTextsTest, WithoutAPostageQueueTheSendersPostNothing) {
    const auto bob = m_controller->GetBuddyList()->NewBuddy(L"bob");
    // The controller from the constructor has been through Init, so it is replaced by one that has
    // not. The three sends must then return without a queue to post to.
    ReleaseController();
    MakeController(kWebServers);
    m_controller->SendTextMessage(bob, L"hi", "");
    m_controller->SendLocation({bob, 1, 2, 3, L"dock"});
    m_controller->SendCallAlert(bob, L"ring", "", false);
    EXPECT_EQ(m_controller->PostageCount(), 0u) << "no postage queue before Init";
}

}  // namespace
}  // namespace test
