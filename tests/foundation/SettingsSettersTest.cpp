/*
 * Checks when the setters of the settings store mark it as modified, what they return and how some
 * of them adjust their argument. A table drives the marking rule through one loop, with a fresh
 * store for each entry, so the entries do not influence each other. The remaining tests follow one
 * store through a sequence of calls, where each expectation depends on the values set before it.
 * They cover bounded values, the proxy override, answers that are fixed or derived, and the return
 * to defaults.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "tests/foundation/SettingsFixture.h"

namespace {

using SettingsSettersTest = SettingsFixture;

// One row of the table. The setter is run twice on the same store with the same argument, so a row
// with true and false describes a normal change, false and false a call without effect on the
// mark, and true and true a setter that marks without comparing.
struct SetterCase {
    const char* name;
    std::function<void(CUserSettingsWin32&)> set;
    bool marksFirst;  // the first call on a fresh store
    bool marksAgain;  // the same call once more
};

TEST_F(SettingsSettersTest, ASetterMarksTheStoreOnlyWhenTheValueChanges) {
    // Differs from the default port settings in keying alone, which is enough to count as a
    // change.
    CRadioPortSettings keyedTx;
    keyedTx.keying = 1;
    CRadioPortSettings otherCase;
    // The row using this expects no mark, so device names that differ only in case count as equal.
    otherCase.comDevice = L"com1";
    const SetterCase cases[] = {
        {"flag to its default", [](auto& s) { s.SetDenoise(true); }, false, false},
        {"flag", [](auto& s) { s.SetDenoise(false); }, true, false},
        {"number", [](auto& s) { s.SetFavKeysMode(3); }, true, false},
        {"signed number", [](auto& s) { s.SetUnansweredCallsMode(-2); }, true, false},
        {"wide text", [](auto& s) { s.SetLanguage(L"de"); }, true, false},
        {"UTF-8 text", [](auto& s) { s.SetVoxContact("ops"); }, true, false},
        {"window rectangle", [](auto& s) { s.SetWindowRect(1, 2, 3, 4); }, true, false},
        {"window rectangle unchanged", [](auto& s) { s.SetWindowRect(0, 0, 0, 0); }, false, false},
        {"conversation layout", [](auto& s) { s.SetConversationLayout(1, 2, 3, 4); }, true, false},
        {"notification position unchanged", [](auto& s) { s.SetNotificationPosition(32767, 32767); }, false, false},
        {"notification position", [](auto& s) { s.SetNotificationPosition(32767, 0); }, true, false},
        {"custom message entered empty", [](auto& s) { s.SetCustomStatusMessage(3, L""); }, true, false},
        {"sound file", [](auto& s) { s.SetSoundPath(3, L"/over.wav"); }, true, false},
        {"sound file unchanged", [](auto& s) { s.SetSoundPath(1, L"snd/incoming.wav"); }, false, false},
        {"radio settings", [keyedTx](auto& s) { s.SetRadioSettings(keyedTx, CRadioPortSettings()); }, true, false},
        {"radio device in another case", [otherCase](auto& s) { s.SetRadioSettings(otherCase, otherCase); }, false,
         false},
        {"disconnect list", [](auto& s) { s.AddToDisconnectList(L"x"); }, true, false},
        {"removing what is not listed", [](auto& s) { s.RemoveFromDisconnectList(L"x"); }, false, false},
        {"clearing an empty list", [](auto& s) { s.ClearDisconnectList(); }, false, false},
        {"promotion", [](auto& s) { s.AddViewedPromo("p"); }, true, false},
        {"hot key of the same binding", [](auto& s) { s.SetHotKeySpeak(std::make_shared<CHotKeyDataSimple>(145)); },
         false, false},
        {"hot key", [](auto& s) { s.SetHotKeySpeak(std::make_shared<CHotKeyDataSimple>(146)); }, true, false},
        {"autoaway 0 is 10", [](auto& s) { s.SetAutoaway(0); }, false, false},
        {"listening port above the range is 0", [](auto& s) { s.SetClientListeningPort(65536); }, false, false},
        {"proxy server with blanks", [](auto& s) { s.SetProxyServer(" p:1 "); }, true, false},
        {"contact history hours bounded", [](auto& s) { s.SetContactHistoryDurationHrs(0); }, true, false},
        {"supernodes, always", [](auto& s) { s.SetSuperNodes({}); }, true, true},
        {"supernode state, always", [](auto& s) { s.EditSnState([](Json::Value&) {}); }, true, true},
        {"no trendings, never", [](auto& s) { s.SetNoTrendings(true); }, false, false},
        {"automatic gain, never on", [](auto& s) { s.SetAutoMicrophoneGain(true); }, false, false},
        {"log flag, never", [](auto& s) { s.SetWriteLog(true); }, false, false},
        {"proxy override, never", [](auto& s) { s.SetProxyOverrideFlag(true); }, false, false},
        {"alternative proxy, never", [](auto& s) { s.SetAlternativeProxyServer("a:1"); }, false, false},
        {"extra device, kept in memory", [](auto& s) { s.SetExtraDevice(L"third"); }, true, false},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = LoadedStore();
        c.set(*store);
        // Asking also clears the mark; otherwise the second check would still see the change made
        // by the first call.
        EXPECT_EQ(WasModified(*store), c.marksFirst);
        c.set(*store);
        EXPECT_EQ(WasModified(*store), c.marksAgain);
    }
}

// The return value has two meanings here: the flag and text setters used below answer with a bool,
// while SetContactHistoryDurationHrs returns the number it stored.
TEST_F(SettingsSettersTest, SettersThatBoundOrReportWhatTheyStored) {
    auto store = LoadedStore();
    EXPECT_TRUE(store->SetClientListeningPort(65535));
    EXPECT_EQ(store->GetClientListeningPort(), 65535u);
    // 65536 is out of range and becomes 0, which differs from the stored 65535, hence true. 70000
    // becomes 0 as well, and as 0 is already stored the answer is then false.
    EXPECT_TRUE(store->SetClientListeningPort(65536));
    EXPECT_EQ(store->GetClientListeningPort(), 0u);
    EXPECT_FALSE(store->SetClientListeningPort(70000));

    store->SetAutoaway(0);
    EXPECT_EQ(store->GetAutoaway(), 10u);
    store->SetAutoaway(25);
    EXPECT_EQ(store->GetAutoaway(), 25u);

    // The value is bounded to 1 through 100: 0 is raised to 1, 101 is lowered to 100, and 20
    // passes unchanged.
    EXPECT_EQ(store->SetContactHistoryDurationHrs(0), 1u);
    EXPECT_EQ(store->SetContactHistoryDurationHrs(101), 100u);
    EXPECT_EQ(store->SetContactHistoryDurationHrs(20), 20u);
    EXPECT_EQ(store->GetContactHistoryDurationHrs(), 20u);

    store->SetUnansweredBalancedMaxInterval(1);
    EXPECT_EQ(store->GetUnansweredBalancedMaxInterval(), 1u) << "stored without bounds";
    store->SetVoxActivationThreshold(10);
    EXPECT_EQ(store->GetVoxActivationThreshold(), 10);

    // Blanks and the tab are removed inside the text as well as at its ends. The comparison uses
    // the cleaned text, so setting "host:8080" afterwards is no change.
    EXPECT_TRUE(store->SetProxyServer(" host\t: 8080 "));
    EXPECT_EQ(store->GetProxyServer(), "host:8080");
    EXPECT_FALSE(store->SetProxyServer("host:8080"));
    EXPECT_TRUE(store->SetAutoLogin(false));
    EXPECT_TRUE(store->SetLastStatus(2));
    // Negating the current value makes this a change whatever the default is; the next line passes
    // the current value back and expects false.
    EXPECT_TRUE(store->SetUseOnlyTcp(!store->GetUseOnlyTcp()));
    EXPECT_FALSE(store->SetUseOnlyTcp(store->GetUseOnlyTcp()));
    EXPECT_TRUE(store->SetDisableUPnP(!store->GetDisableUPnP()));
    EXPECT_FALSE(store->SetDisableUPnP(store->GetDisableUPnP()));
}

// The alternative proxy is used only while the override flag is set and the configured proxy is
// disabled. Both sets of values stay stored side by side, and the getters choose between them on
// each call.
TEST_F(SettingsSettersTest, TheProxyOverrideStandsInForADisabledProxy) {
    auto store = LoadedStore();
    store->SetProxyType("http");
    store->SetProxyServer("configured:3128");
    store->SetAlternativeProxyType("socks5");
    store->SetAlternativeProxyServer("alt : 1080");
    EXPECT_FALSE(store->GetProxyEnable());
    EXPECT_EQ(store->GetProxyType(), "http") << "no override";

    // The flag alone makes GetProxyEnable answer true, although the configured proxy is still
    // disabled.
    store->SetProxyOverrideFlag(true);
    EXPECT_TRUE(store->GetProxyEnable());
    EXPECT_EQ(store->GetProxyType(), "socks5");
    EXPECT_EQ(store->GetProxyServer(), "alt:1080");

    // Returns true because the setter compares with the configured flag, which is still false, and
    // not with the true that GetProxyEnable reports under the override.
    EXPECT_TRUE(store->SetProxyEnable(true));
    EXPECT_EQ(store->GetProxyType(), "http") << "the configured proxy is enabled";
    EXPECT_EQ(store->GetProxyServer(), "configured:3128");

    store->SetProxyEnable(false);
    store->ClearProxyOverrideFlag();
    EXPECT_FALSE(store->GetProxyOverrideFlag());
    EXPECT_FALSE(store->GetProxyEnable());
    EXPECT_EQ(store->GetProxyServer(), "configured:3128");
}

TEST_F(SettingsSettersTest, FixedAndDerivedAnswers) {
    auto store = LoadedStore();
    std::int32_t width = 0, height = 0, split = 0, zoom = 0;
    // The result tells whether a usable layout is stored; nothing has been set yet.
    EXPECT_FALSE(store->GetConversationLayout(width, height, split, zoom));
    store->SetConversationLayout(640, 480, 0, 100);
    EXPECT_TRUE(store->GetConversationLayout(width, height, split, zoom)) << "the splitter may be 0";
    store->SetConversationLayout(640, 480, 200, 0);
    // A zoom of 0 makes the layout unusable, yet the output arguments are still filled, as the
    // splitter value of 200 shows.
    EXPECT_FALSE(store->GetConversationLayout(width, height, split, zoom));
    EXPECT_EQ(split, 200);

    std::int32_t left = 0, top = 0;
    // 32767 in both coordinates is what a store without a chosen position reports, which is why
    // setting that pair in the table above marks nothing.
    store->GetNotificationPosition(left, top);
    EXPECT_EQ(left, 32767);
    EXPECT_EQ(top, 32767);

    EXPECT_EQ(store->GetNotificationKindMask(), 6u);
    EXPECT_TRUE(store->GetNoTrendings());
    EXPECT_TRUE(store->GetWriteLog());
    EXPECT_FALSE(store->GetAutoMicrophoneGain());
    EXPECT_FALSE(store->IsLowDelayAllowed());
    EXPECT_FALSE(store->HasMaxAlertRepeats());
    EXPECT_EQ(store->GetKeepAlive2(), 30000u);
    EXPECT_EQ(store->GetUdpKeepAlive2(), 30000u);
    EXPECT_TRUE(store->GetEnableFEC());
    EXPECT_EQ(store->GetSoloTimeout(), 300u);
    EXPECT_EQ(store->GetCustomStatusMessage(4), L"");
    store->SetCustomStatusMessage(4, L"out");
    EXPECT_EQ(store->GetCustomStatusMessage(4), L"out");

    // Earlier changes are saved before the file is replaced, so the following Load reads the text
    // written here.
    ASSERT_TRUE(store->Save(L""));
    // The largest 32-bit value in seconds: times 1000 it gives 4294967295000 milliseconds, which
    // fits only in a 64-bit result.
    WriteSettings(R"({"maxVoiceMessageDuration":4294967295})");
    store->Load(L"", Json::Value());
    EXPECT_EQ(store->GetMaxVoiceMessageDurationMs(), 4294967295000u) << "no 32-bit overflow";
}

TEST_F(SettingsSettersTest, ResetToDefaultsPutsTheNewValuesBackToo) {
    // The file gives values that differ from the defaults, for example 50 hours against 10 and a
    // trigger time of 20 against 200, so the checks after the reset cannot pass by the loaded
    // values alone.
    WriteSettings(R"({"ContactHistoryDurationHrs":50,"VoxSettings":{"TriggerTime":20},"LastStatus":"away",
                      "RadioSettings":{"RX":{"Keying":"COM"}},"SnState":{"a":1},"viewedPromo":["p"]})");
    auto store = LoadedStore();
    // This flag does not mark the store as modified, but the reset has to clear it all the same.
    store->SetProxyOverrideFlag(true);
    store->ResetToDefaults();
    EXPECT_EQ(store->GetContactHistoryDurationHrs(), 10u);
    EXPECT_EQ(store->GetVoxTriggerTime(), 200u);
    EXPECT_EQ(store->GetLastStatus(), 2);
    CRadioPortSettings tx, rx;
    store->GetRadioSettings(tx, rx);
    EXPECT_TRUE(CRadioSettings::Equals(rx, CRadioPortSettings()));
    // EditSnState hands its callback the stored JSON itself, so it serves here to look at the
    // state, which must be null after the reset.
    store->EditSnState([](Json::Value& state) { EXPECT_TRUE(state.isNull()); });
    EXPECT_FALSE(store->IsPromoViewed("p"));
    EXPECT_FALSE(store->GetProxyOverrideFlag());
}

}  // namespace
