/*
 * Checks what a controller takes from its settings file and what Init builds from it.
 * MakeController reads the file, so WriteSettings has to come first; the codec checks need no more
 * than that. Init then creates the connection cookie, the managers, the supernode list and the
 * auto-away timeout, so those tests call it before they look. The last test stops the worker
 * again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/controller/CUserActivityDetector.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/CSnManager.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

class ControllerSetupTest : public ControllerFixture {
protected:
    // Whether the controller's settings are modified: only then does a save write the file.
    bool SettingsModified() {
        // The file is removed first, so finding it after the save proves that the save wrote it.
        // Whatever the test had written there is gone afterwards, so call this last.
        const auto file = SettingsFolder() / "talvik.config";
        std::filesystem::remove(file);
        EXPECT_TRUE(m_controller->GetSettings()->Save(L""));
        return std::filesystem::exists(file);
    }
};

TEST_F(ControllerSetupTest, SettingsWithoutCodecKeysTakeTheTenDefaultsAndAreModified) {
    WriteSettings(R"({"Username": "alice"})");
    MakeController();
    const auto settings = m_controller->GetSettings();
    EXPECT_EQ(settings->GetCodecSamplesPerSecond(), 32000u);
    EXPECT_EQ(settings->GetCodecPacketsPerSecond(), 10u);
    EXPECT_EQ(settings->GetCodecBitrate(), 0u);
    EXPECT_EQ(settings->GetCodecQuality(), 8u);
    EXPECT_EQ(settings->GetCodecComplexity(), 4u);
    EXPECT_EQ(settings->GetCodecPacketLossRate(), 10u);
    EXPECT_TRUE(settings->GetCodecEnableVbr());
    EXPECT_EQ(settings->GetAmrPacketsPerSecond(), 10u);
    EXPECT_EQ(settings->GetAmrBitrate(), 12200u);
    EXPECT_TRUE(settings->GetAmrEnableDtx());
    // Filling in defaults counts as a change, so the next save writes them to the file.
    EXPECT_TRUE(SettingsModified());
}

TEST_F(ControllerSetupTest, ASettingsFileThatCannotBeReadIsKeptAsideAndTheLogNamesIt) {
    // The JSON breaks off after the colon, so the file exists but cannot be parsed.
    WriteSettings("{\"Username\": ");
    MakeController();
    const std::string bytes = ReadFileBytes(SettingsFolder() / "log.txt");
    // The log is stored in two-byte units. They are copied into char16_t and then converted,
    // because wchar_t is wider than two bytes on some platforms and the raw bytes could not be
    // searched as a wide string there. An odd last byte would be dropped by the division.
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    const std::wstring log = foundation::Utf16ToWide(units);
    EXPECT_NE(log.find(L"cannot be read; kept as "), std::wstring::npos) << WideToUtf8(log);
    EXPECT_NE(log.find(L"talvik.config.unreadable"), std::wstring::npos);
    EXPECT_TRUE(std::filesystem::exists(SettingsFolder() / "talvik.config.unreadable"));
}

TEST_F(ControllerSetupTest, CodecValuesOutsideTheirRangesAreReplacedAndValidOnesKept) {
    // 51, 11 and 101 are one past the upper ends that the next test keeps; 44100 and the bit rate
    // of 0 are refused too. Complexity 3, the 5 packets and both false switches must survive: a
    // stored false is a value, not a missing key that would take the default of true.
    WriteSettings(R"({"CodecSamplesPerSecond": 44100, "CodecPacketsPerSecond": 51, "CodecQuality": 11,
        "CodecComplexity": 3, "CodecPacketLossRate": 101, "AmrPacketsPerSecond": 5, "AmrBitrate": 0,
        "CodecEnableVbr": false, "AmrEnableDtx": false})");
    MakeController();
    const auto settings = m_controller->GetSettings();
    EXPECT_EQ(settings->GetCodecSamplesPerSecond(), 32000u);
    EXPECT_EQ(settings->GetCodecPacketsPerSecond(), 10u);
    EXPECT_EQ(settings->GetCodecQuality(), 8u);
    EXPECT_EQ(settings->GetCodecComplexity(), 3u);
    EXPECT_EQ(settings->GetCodecPacketLossRate(), 10u);
    EXPECT_EQ(settings->GetAmrPacketsPerSecond(), 5u);
    EXPECT_EQ(settings->GetAmrBitrate(), 12200u);
    EXPECT_FALSE(settings->GetCodecEnableVbr());
    EXPECT_FALSE(settings->GetAmrEnableDtx());
}

TEST_F(ControllerSetupTest, TheRangesEndsAreKept) {
    // These are upper ends except for the quality, where 0 is the lower end. It must be kept as a
    // valid value and not be taken for a missing one.
    WriteSettings(R"({"CodecPacketsPerSecond": 50, "CodecQuality": 0, "CodecComplexity": 10,
        "CodecPacketLossRate": 100, "AmrPacketsPerSecond": 50})");
    MakeController();
    const auto settings = m_controller->GetSettings();
    EXPECT_EQ(settings->GetCodecPacketsPerSecond(), 50u);
    EXPECT_EQ(settings->GetCodecQuality(), 0u);
    EXPECT_EQ(settings->GetCodecComplexity(), 10u);
    EXPECT_EQ(settings->GetCodecPacketLossRate(), 100u);
    EXPECT_EQ(settings->GetAmrPacketsPerSecond(), 50u);
}

TEST_F(ControllerSetupTest, InitStartsSignedOutWithTheCookieOfTheRandomNumberWithoutLeadingZeros) {
    // The number has to be set between making the controller and Init, since Init forms the cookie
    // from it. 7 gives "7", without padding.
    MakeController().random = 7;
    m_controller->Init();
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SignedOut);
    EXPECT_EQ(m_controller->GetConnectionCookie(), "7");
    EXPECT_TRUE(m_controller->GetBuddyList());
    EXPECT_TRUE(m_controller->GetMessageManager());
    EXPECT_TRUE(m_controller->GetSnManager());
    EXPECT_TRUE(m_controller->GetRsa());
}

TEST_F(ControllerSetupTest, CookiesComeFromTheRandomBytesBelowTenThousand) {
    MakeController().Init();
    const std::string cookie = m_controller->GetConnectionCookie();
    ASSERT_FALSE(cookie.empty());
    EXPECT_LT(std::stoi(cookie), 10000);
    // A lone "0" is a valid cookie, so a leading zero is wrong only when more digits follow.
    EXPECT_TRUE(cookie == "0" || cookie.front() != '0') << cookie;
}

TEST_F(ControllerSetupTest, AStoredStatusOfZeroReadsAsAvailable) {
    // "offline" stands for code 0, which is read back as 2, so a sign-in does not restore an
    // offline status.
    WriteSettings(R"({"LastStatus": "offline"})");
    MakeController().Init();
    EXPECT_EQ(m_controller->GetStoredStatus().code, 2);
}

TEST_F(ControllerSetupTest, AStoredStatusOtherThanZeroIsKept) {
    // "busy" is code 3 and passes through unchanged.
    WriteSettings(R"({"LastStatus": "busy"})");
    MakeController().Init();
    EXPECT_EQ(m_controller->GetStoredStatus().code, 3);
}

TEST_F(ControllerSetupTest, TheStoredSupernodeTextsReachTheSupernodeList) {
    WriteSettings(R"({"SuperNodes": ["127.0.0.1:5000", "127.0.0.2:5001"]})");
    MakeController().Init();
    const auto nodes = m_controller->GetSnManager()->GetCurrentList();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].text, "127.0.0.1:5000");
    EXPECT_EQ(nodes[1].text, "127.0.0.2:5001");
}

TEST_F(ControllerSetupTest, TheRadioGatewayDefaultsChooseAmongTheListedDevices) {
    ScopedAudioSystems systems({"null"});
    MakeController().Init();
    // The call succeeds although no USB codec is found; the miss is only logged.
    EXPECT_TRUE(m_controller->GetSettings()->SetOrvanGatewayDefaults(L"COM3"));
    EXPECT_EQ(Logged(L"Test playback device Null device"), 1u);
    EXPECT_EQ(Logged(L"Test recording device Null device"), 1u);
    EXPECT_EQ(Logged(L"USB audio codec playback device not found"), 1u) << "the null device is no codec";
}

TEST_F(ControllerSetupTest, AutoAwayTakesItsMinutesFromTheSettingsExceptAsARadioGateway) {
    struct Case {
        const char* settings;
        std::uint64_t timeoutMs;
        bool enabled;
    };
    // Five minutes are 5 * 60 * 1000 = 300000 ms. Switching auto-away off leaves that timeout in
    // place and clears only the flag. Gateway mode overrides both: the flag is off despite the
    // setting, and the timeout becomes 777600000 seconds in milliseconds, a product too large for
    // 32 bits, hence the ull.
    for (const Case& c :
         {Case{R"({"AutoawayEnabled": true, "Autoaway": 5})", 300000, true},
          Case{R"({"AutoawayEnabled": false, "Autoaway": 5})", 300000, false},
          Case{R"({"AutoawayEnabled": true, "Autoaway": 5, "SetGatewayMode": true})", 777600000ull * 1000, false}}) {
        WriteSettings(c.settings);
        MakeController().Init();
        EXPECT_EQ(m_controller->GetActivityDetector()->GetTimeout(), c.timeoutMs) << c.settings;
        EXPECT_EQ(m_controller->IsAutoAwayEnabled(), c.enabled) << c.settings;
        // Settings are read when a controller is made, so each row needs a new one; the old one is
        // released before the next file is written.
        ReleaseController();
    }
}

TEST_F(ControllerSetupTest, TeardownStopsTheWorkerAndTheRunners) {
    MakeController().Init();
    // The worker starts on its own thread, so the test waits for it; otherwise the check after the
    // stop could pass without a worker ever having run.
    ASSERT_TRUE(Eventually([&] { return m_controller->IsWorkerRunning(); }));
    ASSERT_TRUE(OnLayer([this] { m_controller->StopNetworkAndExecutors(); }));
    // No waiting here: the worker must have ended by the time the stop returns.
    EXPECT_FALSE(m_controller->IsWorkerRunning());
}

}  // namespace
}  // namespace test
