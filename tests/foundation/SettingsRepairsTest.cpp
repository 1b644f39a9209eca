/*
 * Checks what a load makes of settings that are out of range, of the wrong type, outdated or
 * incomplete. Small JSON texts are written as the settings file and loaded, then the getters are
 * compared with the repaired values. A table drives the larger part and also records whether the
 * load marked the store as modified, because that mark decides if the next save writes the repair
 * back. The remaining tests look at the saved file itself, or load it again, and at the parser
 * through which supernode texts pass when one is set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "tests/foundation/SettingsFixture.h"

namespace {

using SettingsRepairsTest = SettingsFixture;

// One row of the table: the JSON becomes the settings file, check looks at the loaded store, and
// name labels a failure.
struct ReadCase {
    const char* name;
    const char* json;
    std::function<void(CUserSettingsWin32&)> check;
    bool modified;  // whether reading repaired something that is to be written back
};

TEST_F(SettingsRepairsTest, ValuesOutOfRangeAreBroughtIntoRange) {
    // Limits applied on reading are mostly silent: the value is corrected in memory, but the store
    // does not count as modified. The rows that expect true are the zero autoaway and the two with
    // old sound files.
    const ReadCase cases[] = {
        {"autoaway 0 turns the away status off", R"({"AutoawayEnabled":true,"Autoaway":0})",
         [](CUserSettingsWin32& s) {
             // A zero does not become the smallest value but the default of 10, and it switches
             // the away status off; 1 in the next row is kept.
             EXPECT_FALSE(s.GetAutoawayEnabled());
             EXPECT_EQ(s.GetAutoaway(), 10u);
         },
         true},
        {"autoaway 1 stays", R"({"AutoawayEnabled":true,"Autoaway":1})",
         [](CUserSettingsWin32& s) {
             EXPECT_TRUE(s.GetAutoawayEnabled());
             EXPECT_EQ(s.GetAutoaway(), 1u);
         },
         false},
        {"autoaway in another type reads its default", R"({"Autoaway":true})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetAutoaway(), 10u); }, false},
        {"interval below 5", R"({"UnansweredBalancedMaxInterval":3})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetUnansweredBalancedMaxInterval(), 5u); }, false},
        {"interval 5", R"({"UnansweredBalancedMaxInterval":5})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetUnansweredBalancedMaxInterval(), 5u); }, false},
        {"interval 600", R"({"UnansweredBalancedMaxInterval":600})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetUnansweredBalancedMaxInterval(), 600u); }, false},
        {"interval above 600", R"({"UnansweredBalancedMaxInterval":601})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetUnansweredBalancedMaxInterval(), 600u); }, false},
        {"interval negative reads 15", R"({"UnansweredBalancedMaxInterval":-1})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetUnansweredBalancedMaxInterval(), 15u); }, false},
        {"hours 0", R"({"ContactHistoryDurationHrs":0})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetContactHistoryDurationHrs(), 1u); }, false},
        {"hours 100", R"({"ContactHistoryDurationHrs":100})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetContactHistoryDurationHrs(), 100u); }, false},
        {"hours 1000", R"({"ContactHistoryDurationHrs":1000})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetContactHistoryDurationHrs(), 100u); }, false},
        {"vox levels and times",
         R"({"VoxSettings":{"ActivationThreshold":5,"DeactivationThreshold":-100,"TriggerTime":2500,
                            "RelaxationTime":2000}})",
         [](CUserSettingsWin32& s) {
             // Activation is held to at most 0, deactivation to at least -80 and the trigger time
             // to at most 2000: 5 becomes 0, -100 becomes -80 and 2500 becomes 2000, while a
             // relaxation time of 2000 is left alone.
             EXPECT_EQ(s.GetVoxActivationThreshold(), 0);
             EXPECT_EQ(s.GetVoxDeactivationThreshold(), -80);
             EXPECT_EQ(s.GetVoxTriggerTime(), 2000u);
             EXPECT_EQ(s.GetVoxRelaxationTime(), 2000u);
         },
         false},
        {"vox levels at their bounds", R"({"VoxSettings":{"ActivationThreshold":0,"DeactivationThreshold":-80}})",
         [](CUserSettingsWin32& s) {
             EXPECT_EQ(s.GetVoxActivationThreshold(), 0);
             EXPECT_EQ(s.GetVoxDeactivationThreshold(), -80);
             EXPECT_EQ(s.GetVoxTriggerTime(), 200u) << "absent members keep their values";
         },
         false},
        {"vox settings as a number", R"({"VoxSettings":7})",
         [](CUserSettingsWin32& s) {
             EXPECT_EQ(s.GetVoxActivationThreshold(), -40);
             EXPECT_EQ(s.GetVoxDeactivationThreshold(), -40);
             EXPECT_EQ(s.GetVoxTriggerTime(), 200u);
             EXPECT_EQ(s.GetVoxRelaxationTime(), 700u);
         },
         false},
        {"an old sound file", R"({"CTSSoundPath":"/tones/snd/Chirsp.mp3.bak","ErrorSoundPath":"/tones/error.wav"})",
         [](CUserSettingsWin32& s) {
             // CTSSoundPath is slot 2. The whole file name is replaced, the .bak ending included,
             // while the folder in front stays as written. The error sound beside it is untouched.
             EXPECT_EQ(s.GetSoundPath(2), L"/tones/snd/new_conversation.wav");
             EXPECT_EQ(s.GetSoundPath(4), L"/tones/error.wav");
         },
         true},
        {"an old sound file written with backslashes",
         R"({"WakeFromIdleSoundPath":"C:\\Tones\\snd\\Chirsp.mp3","CTSSoundPath":"x\\SND/chirsp.MP3"})",
         [](CUserSettingsWin32& s) {
             // Either separator is accepted around snd, letter case does not matter, and the text
             // up to the file name is kept exactly. A name such as mysnd-chirsp.mp3 in the next
             // row is left alone, having no separator after snd.
             EXPECT_EQ(s.GetSoundPath(0), L"C:\\Tones\\snd\\new_conversation.wav");
             EXPECT_EQ(s.GetSoundPath(2), L"x\\SND/new_conversation.wav");
         },
         true},
        {"a sound file named like the old one elsewhere", R"({"CTSSoundPath":"/tones/mysnd-chirsp.mp3"})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetSoundPath(2), L"/tones/mysnd-chirsp.mp3"); }, false},
        {"an empty user name keeps the name in memory", R"({"Username":"","Language":5})",
         [](CUserSettingsWin32& s) {
             EXPECT_EQ(s.GetUsername(), L"before");
             EXPECT_EQ(s.GetLanguage(), L"") << "a number empties the language";
         },
         false},
        {"contacts style in any case", R"({"ContactsStyle":"compact"})",
         [](CUserSettingsWin32& s) { EXPECT_TRUE(s.GetContactsStyleCompact()); }, false},
        {"contacts style otherwise normal", R"({"ContactsStyle":"Compacter"})",
         [](CUserSettingsWin32& s) { EXPECT_FALSE(s.GetContactsStyleCompact()); }, false},
        {"the older image restriction", R"({"ImagesRestricted":true})",
         [](CUserSettingsWin32& s) { EXPECT_TRUE(s.GetImagesRestricted()); }, false},
        {"the image permission wins over the older key", R"({"allowImageMessage":true,"ImagesRestricted":true})",
         [](CUserSettingsWin32& s) { EXPECT_FALSE(s.GetImagesRestricted()); }, false},
        {"a null image permission falls back", R"({"allowImageMessage":null,"ImagesRestricted":true})",
         [](CUserSettingsWin32& s) { EXPECT_TRUE(s.GetImagesRestricted()); }, false},
        {"last status texts", R"({"LastStatus":"Busy"})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetLastStatus(), 3); }, false},
        {"last status as a number reads online", R"({"LastStatus":4})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetLastStatus(), 2); }, false},
        {"an unknown last status reads offline", R"({"LastStatus":"lunch"})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetLastStatus(), 0); }, false},
        {"trend list view other than 1", R"({"TrendListView":2})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetTrendListView(), 0); }, false},
        {"trend list view as a text", R"({"TrendListView":"1"})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetTrendListView(), 1); }, false},
        {"password rules without forcing", R"({"passwordsMinLength":12,"passwordsNumber":true})",
         [](CUserSettingsWin32& s) {
             // Without forceComplexPasswords the other rules are not applied, so the 12 in the
             // file reads as 0.
             EXPECT_EQ(s.GetPasswordsMinLength(), 0u);
             EXPECT_FALSE(s.GetPasswordsNumber());
         },
         false},
        {"password rules forced", R"({"forceComplexPasswords":true,"passwordsNumber":true})",
         [](CUserSettingsWin32& s) {
             EXPECT_TRUE(s.GetForceComplexPasswords());
             EXPECT_EQ(s.GetPasswordsMinLength(), 8u);
             EXPECT_TRUE(s.GetPasswordsNumber());
             EXPECT_FALSE(s.GetPasswordsNonAlphaNumeric());
         },
         false},
        {"a proxy server loses its blanks", R"({"ProxyServer":" proxy.example : 80\t"})",
         [](CUserSettingsWin32& s) { EXPECT_EQ(s.GetProxyServer(), "proxy.example:80"); }, false},
        {"geotracking follows its enabling flag", R"({"geotrackingEnabled":true})",
         [](CUserSettingsWin32& s) { EXPECT_TRUE(s.GetGeotracking()); }, false},
        {"window width above the signed range wraps back", R"({"WindowLeft":-100,"WindowWidth":4294967000})",
         [](CUserSettingsWin32& s) {
             // The width is 2^32 - 296, so the sum wraps in 32 bits to -100 - 296 = -396.
             std::int32_t left = 0, top = 0, right = 0, bottom = 0;
             s.GetWindowRect(left, top, right, bottom);
             EXPECT_EQ(left, -100);
             EXPECT_EQ(right, -396);
         },
         false},
        {"a radio record in part", R"({"RadioSettings":{"TX":{"Keying":"cm108","VoxSequenceLenght":5000}}})",
         [](CUserSettingsWin32& s) {
             CRadioPortSettings tx, rx;
             s.GetRadioSettings(tx, rx);
             EXPECT_EQ(tx.keying, kRadioKeyingCm108);
             EXPECT_EQ(tx.wakeUpMs, 2000u);
             // Starts from a default record and changes the two members the file gives, so one
             // comparison covers the rest. The 5000 is cut to 2000.
             CRadioPortSettings expected;
             expected.keying = kRadioKeyingCm108;
             expected.wakeUpMs = 2000;
             EXPECT_TRUE(CRadioSettings::Equals(tx, expected)) << "every other field as it was";
             EXPECT_TRUE(CRadioSettings::Equals(rx, CRadioPortSettings()));
         },
         false},
        {"radio members of another type are ignored",
         R"({"RadioSettings":{"TX":{"Keying":1,"ComDevice":3,"ComSignal":"dtr","ComSignalLevel":"LOW",
                                    "VoxSequenceLenght":"700"},
                              "RX":"COM","Extra":1}})",
         [](CUserSettingsWin32& s) {
             // Not every member is strict about its type: the text 700 is taken as a number, and
             // dtr and LOW are understood as written. The numbers given for Keying and ComDevice
             // are passed over, and so is a record that is a plain text.
             CRadioPortSettings tx, rx;
             s.GetRadioSettings(tx, rx);
             EXPECT_EQ(tx.keying, kRadioKeyingVox);
             EXPECT_EQ(tx.comDevice, L"COM1");
             EXPECT_EQ(tx.comSignal, kSerialLineDtr);
             EXPECT_FALSE(tx.comSignalLevel);
             EXPECT_EQ(tx.wakeUpMs, 700u);
             EXPECT_TRUE(CRadioSettings::Equals(rx, CRadioPortSettings()));
         },
         false},
        {"radio settings that are no object", R"({"RadioSettings":["TX"]})",
         [](CUserSettingsWin32& s) {
             CRadioPortSettings tx, rx;
             s.GetRadioSettings(tx, rx);
             EXPECT_TRUE(CRadioSettings::Equals(tx, CRadioPortSettings()));
         },
         false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = LoadedStore();
        // The name gives the save something to write, and the save clears the modified mark, so
        // the mark found after the next load comes from that load. The same store is used again so
        // that its name is there to be kept.
        store->SetUsername(L"before");
        ASSERT_TRUE(store->Save(L""));
        WriteSettings(c.json);
        store->Load(L"", Json::Value());
        c.check(*store);
        // This comes last because it deletes the settings file and saves, which clears the mark.
        EXPECT_EQ(WasModified(*store), c.modified);
    }
}

TEST_F(SettingsRepairsTest, AZeroAutoawayIsWrittenBackAsTen) {
    WriteSettings(R"({"AutoawayEnabled":true,"Autoaway":0})");
    auto store = LoadedStore();
    // SetModified is not called: the repair made while loading has to mark the store by itself for
    // the file to be rewritten.
    ASSERT_TRUE(store->Save(L""));
    const Json::Value written = ReadSettings();
    EXPECT_EQ(written["Autoaway"].asUInt(), 10u);
    EXPECT_FALSE(written["AutoawayEnabled"].asBool());
}

TEST_F(SettingsRepairsTest, TheOlderImageKeyIsReplacedByThePermission) {
    WriteSettings(R"({"ImagesRestricted":true,"ContactsStyle":"compact"})");
    auto store = LoadedStore();
    // Reading the older key does not mark the store, so the save is asked for here. The meaning
    // turns round with the new key: a restriction of true is written as a permission of false.
    store->SetModified();
    ASSERT_TRUE(store->Save(L""));
    const Json::Value written = ReadSettings();
    EXPECT_FALSE(written["allowImageMessage"].asBool());
    EXPECT_FALSE(written.isMember("ImagesRestricted"));
    EXPECT_EQ(written["ContactsStyle"].asString(), "Compact");
}

TEST_F(SettingsRepairsTest, ALiftedLowDelayRestrictionSurvivesASaveAndALoad) {
    WriteSettings(R"({"lowDelayRestricted":false})");
    auto store = LoadedStore();
    EXPECT_TRUE(store->IsLowDelayAllowed());
    store->SetModified();
    ASSERT_TRUE(store->Save(L""));
    // A lifted restriction has to be written out, since a missing member loads as restricted, as
    // the second half shows. There true leaves no member in the file and low delay still comes
    // back as not allowed.
    EXPECT_NE(test::ReadFileBytes(SettingsFile()).find("\"lowDelayRestricted\":false"), std::string::npos);
    EXPECT_TRUE(LoadedStore()->IsLowDelayAllowed());

    WriteSettings(R"({"lowDelayRestricted":true})");
    auto restricted = LoadedStore();
    EXPECT_FALSE(restricted->IsLowDelayAllowed());
    restricted->SetModified();
    ASSERT_TRUE(restricted->Save(L""));
    EXPECT_FALSE(ReadSettings().isMember("lowDelayRestricted"));
    EXPECT_FALSE(LoadedStore()->IsLowDelayAllowed());
}

TEST_F(SettingsRepairsTest, TheReaderTakesSupernodeTextsThroughTheWiredParser) {
    auto store = MakeStore();
    // The parser returns whether the text is accepted and hands back the form to keep in plain. It
    // is set before Load because the texts pass through it while the file is read.
    store->SetLocationTextParser([](const std::string& text, std::string& plain, CLogger*) {
        if (text.starts_with("bad")) {
            return false;
        }
        plain = "plain " + text;
        return true;
    });
    WriteSettings(R"({"SuperNodes":["b:1","bad",7,"a:2"]})");
    store->Load(L"", Json::Value());
    // The refused text and the number 7 drop out; b:1 and a:2 are stored as plain b:1 and plain
    // a:2.
    EXPECT_EQ(store->GetSuperNodes(), (CUserSettings::LocationTexts{"plain b:1", "plain a:2"}));

    auto unwired = LoadedStore();
    EXPECT_EQ(unwired->GetSuperNodes(), (CUserSettings::LocationTexts{"b:1", "bad", "a:2"}))
        << "without a parser the texts stay as they are";
}

}  // namespace
