/*
 * Exercises the settings store through its file: what Load reads, what a policy overrides or
 * strips, and when Save writes. A modified flag ties these together: setting an equal value leaves
 * it alone, Save writes nothing without it, and a successful save of the store's own file clears
 * it. The tests therefore read the saved JSON back, or delete the file and save again to see
 * whether it returns. Loading without a policy keeps the file's values, while an empty policy
 * object already strips some. A second store on the same folder shows what survives.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "foundation/PathText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "tests/foundation/SettingsFixture.h"

namespace {

using UserSettingsTest = SettingsFixture;

// The encoder defaults the controller gives after the first Load.
void ApplyCodecDefaults(CUserSettingsWin32& store) {
    // Each call replaces only a value that is absent or out of range, so valid ones from the file
    // survive. The calls come after Load, whose values they check.
    store.DefaultCodecSamplesPerSecond(32000);
    store.DefaultCodecPacketsPerSecond(10);
    store.DefaultCodecBitrate(0);
    store.DefaultCodecQuality(8);
    store.DefaultCodecComplexity(4);
    store.DefaultCodecPacketLossRate(10);
    store.DefaultCodecEnableVbr(true);
    store.DefaultAmrPacketsPerSecond(10);
    store.DefaultAmrBitrate(12200);
    store.DefaultAmrEnableDtx(true);
}

TEST_F(UserSettingsTest, WithoutAFileLoadGivesTheDefaultsAndWritesNothing) {
    auto store = LoadedStore();
    EXPECT_EQ(store->GetUsername(), L"");
    EXPECT_EQ(store->GetKeepAlive(), 230000u);
    EXPECT_EQ(store->GetIdleTimeout(), 120u);
    EXPECT_EQ(store->GetMaxHistorySize(), 67108864u);
    // This is -1 as an unsigned number and marks a codec parameter that is absent.
    EXPECT_EQ(store->GetCodecQuality(), 0xFFFFFFFFu);
    EXPECT_EQ(store->GetBufferMargin(), 200u);
    EXPECT_FALSE(store->GetAllowMultipleInstances());
    // The argument is the answer for a setting that has no value.
    EXPECT_TRUE(store->GetPresetupEnabled(true));
    EXPECT_EQ(store->GetHotKeySpeak()->WriteJson("K"), "\"K\":145");
    EXPECT_EQ(store->GetHotKeyAC()->WriteJson("K"), "\"K\":0");
    // The AC key stays empty after a load; its default binding is only made on request and is not
    // put into the store.
    EXPECT_EQ(store->MakeDefaultHotKeyAC()->WriteJson("K"), "\"K\":65571");
    EXPECT_EQ(store->GetSoundPath(1), L"snd/incoming.wav");
    EXPECT_EQ(store->GetSoundPath(3), L"");
    // An unmodified store counts as saved, so the call succeeds without creating a file. Taking on
    // the defaults does not mark the store modified.
    EXPECT_TRUE(store->Save(L""));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(store->SettingsFileExists());
}

TEST_F(UserSettingsTest, AChangeIsWrittenWholeAndAnUnchangedStoreTouchesNoFile) {
    auto store = LoadedStore();
    store->SetUsername(L"alice");
    ASSERT_TRUE(store->Save(L""));
    EXPECT_TRUE(store->SettingsFileExists());
    const Json::Value written = ReadSettings();
    EXPECT_EQ(written["Username"].asString(), "alice");
    EXPECT_EQ(written["HotKeySpeak"].asUInt(), 145u);
    EXPECT_EQ(written["IncomingTransmissionSoundPath"].asString(), "snd/incoming.wav");
    EXPECT_TRUE(written["BlockedGroups"].isArray());
    EXPECT_FALSE(written.isMember("CodecQuality")) << "absent codec parameters are not written";
    // Owner-only modes: others can neither read the file nor enter its folder.
    EXPECT_EQ(test::FileMode(SettingsFile()), 0600u);
    EXPECT_EQ(test::FileMode(SettingsFolder()), 0700u);

    std::filesystem::remove(SettingsFile());
    // The name is the same as before, so the flag stays clear and the deleted file must not come
    // back. The store is destroyed before the check because its destructor would write a pending
    // change.
    store->SetUsername(L"alice");
    EXPECT_TRUE(store->Save(L""));
    store.reset();
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "neither Save nor the destructor rewrote it";
}

TEST_F(UserSettingsTest, TheCodecDefaultsMakeTheFirstSaveComplete) {
    auto store = LoadedStore();
    // Filling in absent codec values marks the store modified, so the next Save writes although no
    // setter was called.
    ApplyCodecDefaults(*store);
    ASSERT_TRUE(store->Save(L""));
    const Json::Value written = ReadSettings();
    EXPECT_EQ(written["CodecSamplesPerSecond"].asUInt(), 32000u);
    EXPECT_EQ(written["CodecBitrate"].asUInt(), 0u);
    EXPECT_EQ(written["CodecQuality"].asUInt(), 8u);
    EXPECT_EQ(written["AmrBitrate"].asUInt(), 12200u);
    EXPECT_TRUE(written["AmrEnableDtx"].asBool());
    // No default was given for the buffer margin, so it stays absent from the file; a store
    // without a value reports 200.
    EXPECT_FALSE(written.isMember("BufferMargin"));
}

TEST_F(UserSettingsTest, ACodecDefaultReplacesOnlyAnInvalidValue) {
    // Quality 11, 4 packets per second and an AMR bitrate of 0 are out of range and give way to 8,
    // 10 and 12200. Complexity 10 is valid and stays, although the default offered is 4.
    WriteSettings(R"({"CodecQuality":11,"CodecComplexity":10,"CodecPacketsPerSecond":4,"AmrBitrate":0})");
    auto store = LoadedStore();
    ApplyCodecDefaults(*store);
    EXPECT_EQ(store->GetCodecQuality(), 8u);
    EXPECT_EQ(store->GetCodecComplexity(), 10u);
    EXPECT_EQ(store->GetCodecPacketsPerSecond(), 10u);
    EXPECT_EQ(store->GetCodecPacketLossRate(), 10u) << "present as -1 after reading, which is out of range";
    EXPECT_EQ(store->GetAmrBitrate(), 12200u);
}

TEST_F(UserSettingsTest, AFileOfOneMebibyteIsNotReadAndOneByteLessIs) {
    const std::string object = R"({"Username":"big"})";
    // The limit counts the bytes of the file, not of the object. The 18 bytes of JSON are padded
    // with spaces to 1048575, which still loads; one more space makes 1048576, and the file is set
    // aside unread.
    WriteSettings(object + std::string(1048575 - object.size(), ' '));
    EXPECT_EQ(LoadedStore()->GetUsername(), L"big");

    WriteSettings(object + std::string(1048576 - object.size(), ' '));
    EXPECT_EQ(LoadedStore()->GetUsername(), L"");
    EXPECT_EQ(std::filesystem::file_size(SettingsFolder() / "talvik.config.unreadable"), 1048576u);
}

TEST_F(UserSettingsTest, AFileReadsTheSameWithOrWithoutAByteOrderMark) {
    // The three bytes are the UTF-8 byte order mark. It has to be skipped before parsing, since it
    // is not part of the JSON text.
    WriteSettings("\xEF\xBB\xBF{\"Username\":\"bom\"}");
    EXPECT_EQ(LoadedStore()->GetUsername(), L"bom");
    WriteSettings("{\"Username\":\"plain\"}");
    EXPECT_EQ(LoadedStore()->GetUsername(), L"plain");
}

TEST_F(UserSettingsTest, AFileThatIsNoSettingsObjectIsKeptAsideNotOverwritten) {
    // The first text is no JSON at all; the second is valid JSON, but its root is an array. Both
    // must be treated alike.
    for (const char* content : {"not json {", "[{\"Username\":\"x\"}]"}) {
        WriteSettings(content);
        auto store = LoadedStore();
        EXPECT_EQ(store->GetUsername(), L"") << "nothing was read";
        EXPECT_EQ(test::ReadFileBytes(SettingsFolder() / "talvik.config.unreadable"), content);
        // Loading with a policy writes the settings file, here with the defaults. The copy set
        // aside must not be replaced by that.
        store->Load(L"", Policy("{}"));
        EXPECT_TRUE(ReadSettings().isObject()) << "the defaults were written";
        EXPECT_EQ(test::ReadFileBytes(SettingsFolder() / "talvik.config.unreadable"), content);
        // Both rounds log to the same sink, so the second one may find more than one message.
        EXPECT_GE(m_sink->Count(L"cannot be read; kept as "), 1u);
    }
}

TEST_F(UserSettingsTest, AnEmptyPolicyStripsThePolicyKeys) {
    WriteSettings(R"({"Username":"bob","serverHistory":true,"adHocConversations":true,"IdleTimeout":50,
                      "emergencyButtonChannelName":"Alarm","PresetupEnabled":false,"geotracking":true})");
    auto store = LoadedStore();
    EXPECT_TRUE(store->GetServerHistory());
    EXPECT_EQ(store->GetIdleTimeout(), 50u);
    EXPECT_FALSE(store->GetPresetupEnabled(true));

    // A policy that is present but holds nothing. The three switches fall back to false, whereas
    // the idle timeout and the channel name keep their values in the store.
    store->Load(L"", Policy("{}"));
    EXPECT_FALSE(store->GetServerHistory());
    EXPECT_FALSE(store->GetAdHocConversations());
    EXPECT_FALSE(store->GetGeotracking());
    // The stored false is gone and the server history is off, so the argument decides again.
    EXPECT_TRUE(store->GetPresetupEnabled(true));
    EXPECT_EQ(store->GetIdleTimeout(), 50u) << "kept from memory";
    EXPECT_EQ(store->GetEmergencyButtonChannelName(), L"Alarm") << "kept from memory";
    EXPECT_EQ(store->GetUsername(), L"bob");
    const Json::Value written = ReadSettings();
    EXPECT_FALSE(written["serverHistory"].asBool());
    EXPECT_FALSE(written.isMember("IdleTimeout"));
    EXPECT_FALSE(written.isMember("PresetupEnabled"));
}

TEST_F(UserSettingsTest, APolicyValueOverridesTheFile) {
    WriteSettings(R"({"Username":"bob","serverHistory":false,"IdleTimeout":50})");
    auto store = LoadedStore();
    // The policy wins over the file and may give values in another form: a list yields its first
    // element, here the empty text and not "Second", and the text "1000" yields the number 1000.
    store->Load(L"", Policy(R"({"serverHistory":true,"IdleTimeout":30,"Username":"carol",
                                "emergencyButtonChannelName":["", "Second"],"KeepAlive":"1000"})"));
    EXPECT_TRUE(store->GetServerHistory());
    EXPECT_FALSE(store->GetPresetupEnabled(false)) << "pre-setup is off while the server keeps the history";
    EXPECT_EQ(store->GetIdleTimeout(), 30u);
    EXPECT_EQ(store->GetUsername(), L"carol");
    EXPECT_EQ(store->GetEmergencyButtonChannelName(), L"") << "the first string element";
    EXPECT_EQ(store->GetKeepAlive(), 1000u);
    // The overriding value is in the file although Save was not called; Load wrote it.
    EXPECT_TRUE(ReadSettings()["serverHistory"].asBool());
}

TEST_F(UserSettingsTest, ThreeCodecParametersStayOnlyWhileAPolicyHoldsThem) {
    auto store = LoadedStore();
    ApplyCodecDefaults(*store);
    ASSERT_TRUE(store->Save(L""));
    // Names one of the three parameters. CodecBitrate goes from 0 to 24000, the sample rate and
    // the AMR bitrate vanish from the file, and CodecQuality, which is not one of the three, keeps
    // its 8.
    store->Load(L"", Policy(R"({"CodecBitrate":24000})"));
    EXPECT_EQ(store->GetCodecBitrate(), 24000u);
    Json::Value written = ReadSettings();
    EXPECT_EQ(written["CodecBitrate"].asUInt(), 24000u);
    EXPECT_FALSE(written.isMember("CodecSamplesPerSecond"));
    EXPECT_FALSE(written.isMember("AmrBitrate"));
    EXPECT_EQ(written["CodecQuality"].asUInt(), 8u);
    // A dropped sample rate reads as 0, so 32000 is gone from memory as well.
    EXPECT_EQ(store->GetCodecSamplesPerSecond(), 0u);
}

TEST_F(UserSettingsTest, PasswordsAreNeverWrittenInTheClear) {
    auto store = LoadedStore();
    store->SetUsername(L"alice");
    store->SetPassword(L"s3cret-pässwörd");
    EXPECT_TRUE(store->SetProxyAuthPassword("proxy-s3cret"));
    // The result tells whether the password changed, so the same one given again yields false.
    EXPECT_FALSE(store->SetProxyAuthPassword("proxy-s3cret"));
    ASSERT_TRUE(store->Save(L""));
    const std::string bytes = test::ReadFileBytes(SettingsFile());
    // Both passwords contain this part, so a single search covers the two.
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_FALSE(ReadSettings()["Password"].asString().empty());

    auto again = LoadedStore();
    EXPECT_EQ(again->GetPassword(), L"s3cret-pässwörd");
    EXPECT_EQ(again->GetProxyAuthPassword(), "proxy-s3cret");
}

TEST_F(UserSettingsTest, ALegacyPlainPasswordIsReadAndWrittenBackProtected) {
    WriteSettings(R"({"Username":"alice","Password":"legacy-pw","ProxyAuthPassword":"legacy-proxy"})");
    auto store = LoadedStore();
    EXPECT_EQ(store->GetPassword(), L"legacy-pw");
    EXPECT_EQ(store->GetProxyAuthPassword(), "legacy-proxy");
    // Without that mark Save would write nothing and the plain texts would stay in the file.
    ASSERT_TRUE(store->Save(L"")) << "reading a plain password marked the store modified";
    const std::string bytes = test::ReadFileBytes(SettingsFile());
    // Both old passwords begin with "legacy-", so its absence shows that each was rewritten.
    EXPECT_EQ(bytes.find("legacy-"), std::string::npos);
    auto again = LoadedStore();
    EXPECT_EQ(again->GetPassword(), L"legacy-pw");
    EXPECT_EQ(again->GetProxyAuthPassword(), "legacy-proxy");
}

TEST_F(UserSettingsTest, AProtectedPasswordCopiedToAnotherUserDoesNotDecrypt) {
    // Keeps the settings in one folder for both users, so the second store finds the first one's
    // file after the surroundings have changed.
    foundation::SetTempFolderOption(foundation::PathToText(m_root / "shared"));
    {
        // Nothing calls Save here: the store is destroyed at the end of the block and writes its
        // pending change then.
        auto store = LoadedStore();
        store->SetUsername(L"alice");
        store->SetPassword(L"s3cret");
    }
    test::IsolatedRoot otherUser;
    auto store = LoadedStore();
    // Only the password is lost. The rest of the file loads as usual, and the failure is logged
    // once.
    EXPECT_EQ(store->GetUsername(), L"alice");
    EXPECT_EQ(store->GetPassword(), L"");
    EXPECT_EQ(m_sink->Count(L"The stored Password was protected for another user or another purpose"), 1u);
}

TEST_F(UserSettingsTest, NotSavingThePasswordDropsItAndAutomaticSignIn) {
    auto store = LoadedStore();
    store->SetPassword(L"s3cret");
    store->SetAutoLogin(true);
    ASSERT_TRUE(store->Save(L""));
    // The rule takes effect during Load: the password saved just before disappears from memory and
    // from the file, and AutoLogin goes from true to false in both.
    store->Load(L"", Policy(R"({"dontSavePassword":true})"));
    EXPECT_EQ(store->GetPassword(), L"");
    EXPECT_FALSE(store->GetAutoLogin());
    const Json::Value written = ReadSettings();
    EXPECT_FALSE(written.isMember("Password"));
    EXPECT_FALSE(written["AutoLogin"].asBool());
}

TEST_F(UserSettingsTest, TheInstanceOptionNamesItsOwnFile) {
    // Set before the store is made, because the name decides the file: "work" leads to
    // "work_talvik.config" and also allows several instances.
    foundation::SetInstanceName(L"work");
    auto store = LoadedStore();
    EXPECT_EQ(store->GetSettingsFilePath(), foundation::PathToText(SettingsFolder() / "work_talvik.config"));
    EXPECT_TRUE(store->GetAllowMultipleInstances());
    EXPECT_TRUE(store->IsInstanceName(L"work"));
    EXPECT_FALSE(store->IsInstanceName(L""));
    store->SetUsername(L"worker");
    ASSERT_TRUE(store->Save(L""));
    EXPECT_TRUE(std::filesystem::exists(SettingsFolder() / "work_talvik.config"));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    // The name holds for the whole process, so it has to be cleared before the next store is made.
    // That store uses the plain file name and therefore does not see "worker".
    foundation::SetInstanceName(L"");
    auto plain = LoadedStore();
    EXPECT_FALSE(plain->GetAllowMultipleInstances());
    EXPECT_TRUE(plain->IsInstanceName(L""));
    EXPECT_EQ(plain->GetUsername(), L"");
}

TEST_F(UserSettingsTest, SavingToAnotherPathKeepsTheStoreModified) {
    auto store = LoadedStore();
    store->SetUsername(L"copy");
    const std::wstring other = foundation::PathToText(m_root / "export.config");
    // Saving to another path is an export: the content is written but the flag stays set, so the
    // following Save(L"") still writes the store's own file.
    ASSERT_TRUE(store->Save(other));
    EXPECT_NE(test::ReadFileBytes(m_root / "export.config").find("\"copy\""), std::string::npos);
    ASSERT_TRUE(store->Save(L""));
    EXPECT_EQ(ReadSettings()["Username"].asString(), "copy");
    std::filesystem::remove(SettingsFile());
    ASSERT_TRUE(store->Save(L""));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "the flag was cleared by the save of the file";
}

TEST_F(UserSettingsTest, LoadWritesAPendingChangeBeforeReading) {
    WriteSettings(R"({"Username":"old"})");
    auto store = LoadedStore();
    store->SetUsername(L"new");
    // A null value means no policy. Load saves the pending change first and reads afterwards; in
    // the reverse order "old" would replace the new name.
    store->Load(L"", Json::Value());
    EXPECT_EQ(store->GetUsername(), L"new");
    EXPECT_EQ(ReadSettings()["Username"].asString(), "new");
}

TEST_F(UserSettingsTest, AFailedSaveLeavesThePreviousFileAndTheChangePending) {
    auto store = LoadedStore();
    store->SetUsername(L"first");
    ASSERT_TRUE(store->Save(L""));
    const std::string previous = test::ReadFileBytes(SettingsFile());

    store->SetUsername(L"second");
    {
        // 64 bytes are too few for the settings, so the write fails with EFBIG, which is 27 or
        // 0x1B. The limit ends with the block, before the later saves.
        test::ScopedFileSizeLimit full(64);
        EXPECT_FALSE(store->Save(L""));
    }
    // The old content must survive a failed write, so new content cannot go straight into the
    // existing file. The folder listing below shows that no partial file remains beside it.
    EXPECT_EQ(test::ReadFileBytes(SettingsFile()), previous);
    EXPECT_EQ(m_sink->Count(L"Failed to write to file: 0000001B"), 1u) << "EFBIG";
    EXPECT_EQ(test::FolderEntries(SettingsFolder()), std::vector<std::string>{"talvik.config"});

    // With the folder gone the save already fails at opening and has its own message; Save does
    // not make the folder again.
    std::filesystem::rename(SettingsFolder(), m_root / "moved");
    EXPECT_FALSE(store->Save(L""));
    EXPECT_EQ(m_sink->Count(L"Failed to open settings file " + store->GetSettingsFilePath()), 1u);
    std::filesystem::rename(m_root / "moved", SettingsFolder());

    // No setter was called since the two failures, so "second" can only be written if both left
    // the flag set.
    ASSERT_TRUE(store->Save(L""));
    EXPECT_EQ(ReadSettings()["Username"].asString(), "second");
}

TEST_F(UserSettingsTest, TextsComeBackUnchangedFromTheFile) {
    // Holds a backslash, quotes, a slash, a line break and a tab, which JSON may or must escape,
    // and characters that take two, three and four bytes in UTF-8.
    const std::wstring name = L"a\\b \"c\" d/e\r\nf\tg ä€😀";
    auto store = LoadedStore();
    store->SetUsername(name);
    store->SetUserlist({name, L"second"});
    store->SetBlockedGroups({L"group/1", L"group\\2"});
    store->SetSoundPath(3, L"/tones/over.wav");
    ASSERT_TRUE(store->Save(L""));
    auto again = LoadedStore();
    EXPECT_EQ(again->GetUsername(), name);
    EXPECT_EQ(again->GetUserlist(), (CUserSettings::TextSet{name, L"second"}));
    EXPECT_EQ(again->GetBlockedGroups(), (CUserSettings::TextSet{L"group/1", L"group\\2"}));
    EXPECT_EQ(again->GetSoundPath(3), L"/tones/over.wav");
}

TEST_F(UserSettingsTest, HotKeysReadEveryFormAndEqualBindingsChangeNothing) {
    // A key may be a number, a number as text or an object for a HID device. The value -1 is not
    // taken over: the replay key reads as 262289. The object for HotKeyAC has no HIDBytes and
    // therefore gives an empty key, written as 0.
    WriteSettings(R"({"HotKeySpeak":"131192","HotKeyLock":131192,"HotKeyReplay":-1,
                      "HotKeyChorus":{"HIDVendor":1133,"HIDProduct":0,"HIDVersion":0,"HIDBytes":["1"]},
                      "HotKeyAC":{"HIDVendor":1133,"HIDProduct":0,"HIDVersion":0}})");
    auto store = LoadedStore();
    EXPECT_EQ(store->GetHotKeySpeak()->WriteJson("K"), "\"K\":131192");
    EXPECT_EQ(store->GetHotKeyLock()->WriteJson("K"), "\"K\":131192");
    EXPECT_EQ(store->GetHotKeyReplay()->WriteJson("K"), "\"K\":262289");
    EXPECT_FALSE(store->GetHotKeyChorus()->IsEmpty());
    EXPECT_EQ(store->GetHotKeyAC()->WriteJson("K"), "\"K\":0");

    std::filesystem::remove(SettingsFile());
    // Bindings are compared by content, not by pointer, so a new equal object and a clone change
    // nothing. The setters return true even then, so the missing file is the evidence. It also
    // shows that reading -1 and the incomplete object did not mark the store modified.
    EXPECT_TRUE(store->SetHotKeySpeak(std::make_shared<CHotKeyDataSimple>(131192)));
    EXPECT_TRUE(store->SetHotKeyChorus(store->GetHotKeyChorus()->Clone()));
    ASSERT_TRUE(store->Save(L""));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    // A real change, from the empty key to 65571, so this time the file is written.
    EXPECT_TRUE(store->SetHotKeyAC(store->MakeDefaultHotKeyAC()));
    ASSERT_TRUE(store->Save(L""));
    const Json::Value written = ReadSettings();
    EXPECT_EQ(written["HotKeyAC"].asUInt(), 65571u);
    EXPECT_EQ(written["HotKeyChorus"]["HIDVendor"].asUInt(), 1133u);
    EXPECT_NE(test::ReadFileBytes(SettingsFile())
                  .find("\"HotKeyReplay\":262289,\r\n\"HotKeyChorus\":{   \"HIDVendor\":1133,\r\n   \"HIDProduct\":0,"
                        "\r\n   \"HIDVersion\":0,\r\n   \"HIDBytes\":[\"1\"]\r\n},\r\n\"HotKeyAC\":65571,\r\n"),
              std::string::npos)
        << "a HID key stands in the file as its own writer writes it";
}

TEST_F(UserSettingsTest, TheClientIdIsMadeOnceAndNeverWritten) {
    auto store = LoadedStore();
    // Made on the first request and kept for the life of the store. An id that stands in the file,
    // as in the last check, is used instead of making one.
    const std::string id = store->GetClientUniqueId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(store->GetClientUniqueId(), id);
    store->SetUsername(L"x");
    ASSERT_TRUE(store->Save(L""));
    EXPECT_FALSE(ReadSettings().isMember("CodecId"));

    WriteSettings(R"({"CodecId":"from-file"})");
    EXPECT_EQ(LoadedStore()->GetClientUniqueId(), "from-file");
}

TEST_F(UserSettingsTest, AnOldSoundFileIsReplacedAndTheStoreRewritten) {
    // The old name "Chirsp.mp3" is recognised at the end of the path and only the name is
    // exchanged, so "/tones/snd/" remains. This marks the store modified, which is why Save writes
    // without a setter. The error sound is left alone.
    WriteSettings(R"({"CTSSoundPath":"/tones/snd/Chirsp.mp3","ErrorSoundPath":"/tones/error.wav"})");
    auto store = LoadedStore();
    EXPECT_EQ(store->GetSoundPath(2), L"/tones/snd/new_conversation.wav");
    EXPECT_EQ(store->GetSoundPath(4), L"/tones/error.wav");
    ASSERT_TRUE(store->Save(L""));
    EXPECT_EQ(ReadSettings()["CTSSoundPath"].asString(), "/tones/snd/new_conversation.wav");
}

TEST_F(UserSettingsTest, ResetToDefaultsKeepsTheSoundFilesAndClearsTheFlag) {
    auto store = LoadedStore();
    store->SetUsername(L"x");
    store->SetSoundPath(4, L"/mine.wav");
    // Afterwards the name is gone and the sound path is still in memory, but with the flag cleared
    // the next Save writes neither.
    store->ResetToDefaults();
    EXPECT_EQ(store->GetUsername(), L"");
    EXPECT_EQ(store->GetSoundPath(4), L"/mine.wav");
    ASSERT_TRUE(store->Save(L""));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(UserSettingsTest, ThreadsChangingAndSavingAlwaysLeaveAWholeFile) {
    auto store = LoadedStore();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop changes it while the threads run.
        // The store is captured by reference, which holds because the threads are joined before it
        // goes.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 20; ++i) {
                // Gives each thread names of its own, such as user200 to user219 for t = 2, so
                // each call is a change and the saves have something to write.
                store->SetUsername(L"user" + std::to_wstring(t * 100 + i));
                store->SetBlockedGroups({L"group" + std::to_wstring(i)});
                EXPECT_TRUE(store->Save(L""));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // After the joins no setter runs any more, so file and memory must agree, whichever thread
    // came last. The single folder entry shows that the competing saves left no partial file
    // behind.
    ASSERT_TRUE(store->Save(L""));
    EXPECT_EQ(ReadSettings()["Username"].asString(), WideToUtf8(store->GetUsername()));
    EXPECT_EQ(test::FolderEntries(SettingsFolder()), std::vector<std::string>{"talvik.config"});
}

}  // namespace
