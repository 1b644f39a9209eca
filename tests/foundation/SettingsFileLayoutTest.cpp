/*
 * Holds the settings store to the exact layout of its file, comparing saved bytes with fixture
 * files and loaded values with the ones written there. The usual path is to put a file in place,
 * load a store from it, and then read the getters or save and look at the result. Saving writes
 * only when the store counts as modified, so tests that merely construct or load a store call
 * SetModified first. Where texts have to survive a round trip, a second store loads the file, so
 * what is compared comes from disk and not from the first store's memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "foundation/vocabulary/TextConvert.h"
#include "tests/foundation/SettingsFixture.h"

namespace {

using SettingsFileLayoutTest = SettingsFixture;

// The fixtures were written by hand from the layout of the settings file, not by the writer.
std::string Fixture(const char* name) {
    return test::ReadFileBytes(std::filesystem::path(TALVIK_FOUNDATION_FIXTURES) / name);
}

// The store is never loaded, so the file holds what construction alone gives. An empty fixture
// stops the test, since two empty texts would match and prove nothing.
TEST_F(SettingsFileLayoutTest, TheDefaultsWriteTheFileByteForByte) {
    auto store = MakeStore();
    store->SetModified();
    ASSERT_TRUE(store->Save(L""));
    const std::string expected = Fixture("defaults.config");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(test::ReadFileBytes(SettingsFile()), expected);
}

// Every member the writer can write, each with a value other than its default, is read and written back to the
// same bytes. Load leaves three codec numbers absent without a policy; the controller's defaults fill them in.
TEST_F(SettingsFileLayoutTest, EveryWrittenValueSurvivesReadingAndWritingByteForByte) {
    const std::string expected = Fixture("changed.config");
    ASSERT_FALSE(expected.empty());
    WriteSettings(expected);
    auto store = LoadedStore();
    store->DefaultCodecSamplesPerSecond(16000);
    store->DefaultCodecBitrate(24000);
    store->DefaultAmrBitrate(7950);
    // Removes the file that was just read, or a save that wrote nothing would leave the same bytes
    // and pass. SetModified is not called, so the store must already count as modified by this
    // point.
    std::filesystem::remove(SettingsFile());
    ASSERT_TRUE(store->Save(L""));
    EXPECT_EQ(test::ReadFileBytes(SettingsFile()), expected);
}

TEST_F(SettingsFileLayoutTest, TheChangedFileReadsIntoItsValues) {
    WriteSettings(Fixture("changed.config"));
    auto store = LoadedStore();
    EXPECT_EQ(store->GetUsername(), L"a\\b/c\"d\ne\rf ä€😀");
    EXPECT_EQ(store->GetRecordingDevice(), L"Mic \"2\"");
    EXPECT_EQ(store->GetVoxContact(), "dispatch/ops");
    EXPECT_EQ(store->GetCustomStatusMessage(4), L"Back at 5/6");
    EXPECT_EQ(store->GetCustomStatusMessage(3), L"");
    EXPECT_EQ(store->GetSoundPath(5), L"/tones/ptt up.wav");
    EXPECT_EQ(store->GetLastStatus(), 5);
    EXPECT_EQ(store->GetBlockedGroups(), (CUserSettings::TextSet{L"group/1", L"group\\2"}));
    EXPECT_EQ(store->GetSuperNodes(), (CUserSettings::LocationTexts{"203.0.113.7:443", "198.51.100.4:28225"}));
    // The edges come back as signed numbers. Here the window is 1600 wide and 1200 high: -8 + 1600
    // = 1592 and 10 + 1200 = 1210.
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    store->GetWindowRect(left, top, right, bottom);
    EXPECT_EQ(std::vector<std::int32_t>({left, top, right, bottom}), std::vector<std::int32_t>({-8, 10, 1592, 1210}));

    // The getter returns the key under a more general type. A key read as another kind makes the
    // cast null, and the assertion then ends the test before the pointer is used.
    const auto hid = std::dynamic_pointer_cast<CHotKeyDataHID>(store->GetHotKeyLock());
    ASSERT_TRUE(hid);
    EXPECT_EQ(hid->GetVendorId(), 1133u);
    EXPECT_EQ(hid->GetPatterns(), std::vector<CHotKeyDataHID::Report>({{1, 0, 255}}));

    // Each record carries the members of both interfaces, whichever one its keying selects: tx is
    // keyed by COM yet has its cm108Signal read, and rx is keyed by CM108 yet has its comSignal
    // read.
    CRadioPortSettings tx, rx;
    store->GetRadioSettings(tx, rx);
    EXPECT_EQ(tx.keying, kRadioKeyingCom);
    EXPECT_EQ(tx.wakeUpMs, 1500u);
    EXPECT_EQ(tx.comDevice, L"COM3");
    EXPECT_EQ(tx.comSignal, kSerialLineRts);
    EXPECT_FALSE(tx.comSignalLevel);
    EXPECT_EQ(tx.cm108Signal, kCm108LineVolumeDown);
    EXPECT_EQ(rx.keying, kRadioKeyingCm108);
    EXPECT_EQ(rx.comSignal, kSerialLineDsr);
    EXPECT_EQ(rx.cm108Signal, kCm108LineGpio3);

    EXPECT_EQ(store->GetSnSettings()["ttl"].asInt(), 3600);
    EXPECT_EQ(store->GetAutoUpdate()["channel"].asString(), "beta");
    EXPECT_TRUE(store->GetImagesRestricted());
    EXPECT_TRUE(store->GetAdHocsRestricted());
    EXPECT_TRUE(store->IsLowDelayAllowed());
    EXPECT_TRUE(store->IsPromoViewed("promo-2"));
    EXPECT_TRUE(store->IsInDisconnectList(L"carol"));
    EXPECT_EQ(store->GetContactHistoryDurationHrs(), 48u);
    EXPECT_FALSE(store->GetContactHistoryExclusiveDbAccess());
    EXPECT_TRUE(store->GetServerKickDisabled());
    EXPECT_EQ(store->GetUnansweredCallsMode(), -1);
    EXPECT_EQ(store->GetVoxDeactivationThreshold(), -35);
    EXPECT_EQ(store->GetProxyServer(), "proxy.example:1080");
    EXPECT_FALSE(store->GetAutoMicrophoneGain()) << "always off, whatever the file says";
    EXPECT_TRUE(store->GetNoTrendings());
    EXPECT_TRUE(store->GetWriteLog());
}

// The edge case of an empty settings object, read from another path so that the name and password in memory
// are there to be kept.
TEST_F(SettingsFileLayoutTest, AnEmptyObjectGivesTheReaderDefaults) {
    auto store = LoadedStore();
    store->SetUsername(L"kept");
    store->SetPassword(L"kept-pw");
    // The language, device and interval set here differ from what an empty object gives, so one
    // that Load left alone would show below.
    store->SetLanguage(L"fr");
    store->SetPlaybackDevice(L"speakers");
    store->SetUnansweredBalancedMaxInterval(1);
    const std::filesystem::path empty = m_root / "empty.config";
    test::WriteFileBytes(empty, "{}");
    store->Load(empty.wstring(), Json::Value());

    // A missing name or password leaves the one in memory, while a missing language or device
    // empties it. The numbers take the reader's own defaults: the interval goes from 1 to 15.
    EXPECT_EQ(store->GetUsername(), L"kept");
    EXPECT_EQ(store->GetPassword(), L"kept-pw");
    EXPECT_EQ(store->GetPlaybackDevice(), L"");
    EXPECT_EQ(store->GetRecordingDevice(), L"");
    EXPECT_EQ(store->GetLanguage(), L"");
    EXPECT_EQ(store->GetLastStatus(), 2);
    EXPECT_EQ(store->GetKeepAlive(), 230000u);
    EXPECT_EQ(store->GetUdpKeepAlive(), 30000u);
    EXPECT_EQ(store->GetMaxHistorySize(), 67108864u);
    EXPECT_EQ(store->GetContactHistoryDurationHrs(), 10u);
    EXPECT_EQ(store->GetUnansweredBalancedMaxInterval(), 15u);

    // Load read empty.config, but a save with an empty path writes the usual settings file, which
    // ReadSettings then parses.
    store->SetModified();
    ASSERT_TRUE(store->Save(L""));
    const Json::Value written = ReadSettings();
    for (const char* key :
         {"CodecPacketsPerSecond", "CodecQuality", "CodecComplexity", "CodecPacketLossRate", "CodecEnableVbr",
          "AmrPacketsPerSecond", "AmrEnableDtx", "BufferMargin", "BufferThreshold"}) {
        EXPECT_TRUE(written.isMember(key)) << key << " is present with its construction value";
    }
    // This is the largest 32-bit unsigned number. It does not fit a signed int, so it has to be
    // read with asUInt.
    EXPECT_EQ(written["CodecQuality"].asUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(written["BufferMargin"].asUInt(), 200u);
    EXPECT_FALSE(written.isMember("CodecSamplesPerSecond")) << "made absent again by Load";
    EXPECT_EQ(written["UnansweredBalancedMaxInterval"].asUInt(), 15u);
}

TEST_F(SettingsFileLayoutTest, TextsWithEscapedCharactersSurviveWritingAndReading) {
    // The last two characters are a backslash and the letter n. They must come back as those two
    // and not as a line break, unlike the real line feeds earlier in the text.
    const std::wstring tricky = L"C:\\dir\\file /x/ \"quoted\" line\nnext\r\nend \\n";
    const std::string trickyUtf8 = WideToUtf8(tricky);
    auto store = LoadedStore();
    store->SetUsername(tricky);
    store->SetLanguage(tricky);
    store->SetPlaybackDevice(tricky);
    store->SetCustomStatusMessage(3, tricky);
    store->SetSoundPath(0, tricky);
    store->SetVoxContact(trickyUtf8);
    store->SetProxyType(trickyUtf8);
    store->SetProxyAuthUsername(trickyUtf8);
    store->SetUserlist({tricky});
    store->AddToDisconnectList(tricky);
    store->AddViewedPromo(trickyUtf8);
    store->SetSuperNodes({trickyUtf8});
    store->EditSnState([&](Json::Value& state) { state["note"] = trickyUtf8; });
    CRadioPortSettings tx, rx;
    tx.comDevice = tricky;
    rx.cm108Device = tricky;
    store->SetRadioSettings(tx, rx);
    ASSERT_TRUE(store->Save(L""));

    auto again = LoadedStore();
    EXPECT_EQ(again->GetUsername(), tricky);
    EXPECT_EQ(again->GetLanguage(), tricky);
    EXPECT_EQ(again->GetPlaybackDevice(), tricky);
    EXPECT_EQ(again->GetCustomStatusMessage(3), tricky);
    EXPECT_EQ(again->GetSoundPath(0), tricky);
    EXPECT_EQ(again->GetVoxContact(), trickyUtf8);
    EXPECT_EQ(again->GetProxyType(), trickyUtf8);
    EXPECT_EQ(again->GetProxyAuthUsername(), trickyUtf8);
    EXPECT_EQ(again->GetUserlist(), CUserSettings::TextSet{tricky});
    EXPECT_TRUE(again->IsInDisconnectList(tricky));
    EXPECT_TRUE(again->IsPromoViewed(trickyUtf8));
    EXPECT_EQ(again->GetSuperNodes(), CUserSettings::LocationTexts{trickyUtf8});
    // The note was put in the state, so the settings beside it must still be null; the two are
    // kept apart.
    EXPECT_EQ(again->GetSnSettings(), Json::Value());
    again->EditSnState([&](Json::Value& state) { EXPECT_EQ(state["note"].asString(), trickyUtf8); });
    CRadioPortSettings readTx, readRx;
    again->GetRadioSettings(readTx, readRx);
    EXPECT_EQ(readTx.comDevice, tricky);
    EXPECT_EQ(readRx.cm108Device, tricky);
}

// A hand-edited file may hold comments. The JSON values are written back without them: a comment that ends its
// line would swallow the comma after the value, and the next load would find the file unreadable.
TEST_F(SettingsFileLayoutTest, CommentsInsideTheJsonValuesAreNotWrittenBack) {
    WriteSettings(
        "{\"Username\":\"anna\",\r\n"
        "\"AutoUpdate\":{\"channel\":\"beta\"}, // chosen by hand\r\n"
        "\"SnSettings\":{/* seconds */ \"ttl\":3600},\r\n"
        "\"SnState\":{\"a\":1}, // note\r\n"
        "\"Language\":\"fr\"}");
    auto store = LoadedStore();
    // Without this mark a save could leave the hand-written file as it is, comments included.
    store->SetModified();
    ASSERT_TRUE(store->Save(L""));
    const std::string written = test::ReadFileBytes(SettingsFile());
    EXPECT_EQ(written.find("//"), std::string::npos) << written;
    EXPECT_EQ(written.find("/*"), std::string::npos) << written;

    // Loading again shows that the result still parses, up to Language, which followed the last
    // comment.
    auto again = LoadedStore();
    EXPECT_EQ(again->GetUsername(), L"anna");
    EXPECT_EQ(again->GetLanguage(), L"fr");
    EXPECT_EQ(again->GetAutoUpdate()["channel"].asString(), "beta");
    EXPECT_EQ(again->GetSnSettings()["ttl"].asInt(), 3600);
    again->EditSnState([](Json::Value& state) { EXPECT_EQ(state["a"].asInt(), 1); });
}

}  // namespace
