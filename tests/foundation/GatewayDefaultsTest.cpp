/*
 * Checks when stored settings count as fitting a gateway on a given COM port, and what is replaced
 * when they do not. The fixture writes a settings file, loads a store from it and gives the store
 * a fake sound system with fixed device lists. SetOrvanGatewayDefaults returns true when it loaded
 * the defaults, and the tests then compare the log lines, the stored values, the volumes set and
 * whether the store was modified.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "foundation/GatewayDefaults.h"
#include "tests/foundation/SettingsFixture.h"

namespace {

using Texts = std::vector<std::wstring>;

// The sound system of a test: fixed device lists, and the volumes that were set.
class FakeSoundDevices : public IGatewaySoundDevices {
public:
    // A direction without an entry gives an empty list, because operator[] creates one.
    std::vector<GatewaySoundDevice> ListDevices(SoundDirection direction) override { return m_lists[direction]; }
    // Records the call instead of changing a volume; the order is kept, since the tests compare
    // the whole sequence.
    void SetVolume(SoundDirection direction, const GatewaySoundDevice& device, int percent) override {
        volumes.emplace_back(direction, device.key, percent);
    }

    std::map<SoundDirection, std::vector<GatewaySoundDevice>> m_lists;
    std::vector<std::tuple<SoundDirection, std::wstring, int>> volumes;
};

// The first text is the display name, by which a codec is recognised; the second is the key, which
// the settings store.
const GatewaySoundDevice kSpeakers{L"Speakers (Realtek High Definition Audio)", L"realtek-out"};
const GatewaySoundDevice kCodecOut{L"Speakers (USB Audio CODEC )", L"codec-out"};
// A second codec among the playback devices makes it visible that the first one is chosen.
const GatewaySoundDevice kSecondCodecOut{L"Speakers (2- USB Audio CODEC )", L"codec-out-2"};
const GatewaySoundDevice kMicrophone{L"Microphone (Realtek High Definition Audio)", L"realtek-in"};
const GatewaySoundDevice kCodecIn{L"Microphone (USB Audio CODEC )", L"codec-in"};

class GatewayDefaultsTest : public SettingsFixture {
protected:
    GatewayDefaultsTest() {
        m_sound->m_lists[SoundDirection::Playback] = {kSpeakers, kCodecOut, kSecondCodecOut};
        m_sound->m_lists[SoundDirection::Recording] = {kMicrophone, kCodecIn};
    }

    // A loaded store that uses the fake sound system.
    std::unique_ptr<CUserSettingsWin32> GatewayStore(const std::string& settings) {
        // The file has to exist before the store is loaded. The log position is taken last, so
        // that lines written while loading are not counted as lines of the check.
        WriteSettings(settings);
        auto store = LoadedStore();
        store->SetGatewaySoundDevices(m_sound);
        m_firstLine = m_sink->Entries().size();
        return store;
    }
    // The texts logged since the store was made; each must be of level 0 without tag (a tag would lengthen the
    // prefix of the line).
    std::vector<std::wstring> LoggedLines() const {
        // The time has a fixed width, so a prefix built now is as long as those of the logged
        // lines.
        const std::size_t prefix = CLogger::Prefix(0, nullptr).size();
        constexpr std::size_t kLineEnd = 2;
        std::vector<std::wstring> lines;
        const auto entries = m_sink->Entries();
        for (std::size_t i = m_firstLine; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].level, 0);
            const std::wstring& line = entries[i].line;
            // A line shorter than prefix and CRLF is returned as it is, because the unsigned
            // subtraction would wrap round.
            lines.push_back(line.size() < prefix + kLineEnd ? line
                                                            : line.substr(prefix, line.size() - prefix - kLineEnd));
        }
        return lines;
    }

    // The flag tells whether the stored id belongs to a codec in the list. For realtek-in it is
    // false, although that device is listed.
    struct StoredDevice {
        const wchar_t* id;
        bool found;
    };
    // The lines of a check on port COM3 over the fixture's devices: the port, the transmit record's lines, the
    // analysis of each stored device, the result.
    Texts CheckLines(std::initializer_list<const wchar_t*> transmitLines, StoredDevice playback, StoredDevice recording,
                     const wchar_t* result) const {
        Texts lines{L"CheckDefaultsRequired, OG port COM3"};
        lines.insert(lines.end(), transmitLines.begin(), transmitLines.end());
        // Expects a line for each listed device, even behind the one that matches: with codec-out
        // stored, the second of three, the third is still reported.
        const auto analyse = [&](const wchar_t* kind, StoredDevice stored, SoundDirection direction,
                                 const wchar_t* codecLine) {
            lines.push_back(std::wstring(L"Analyse ") + kind + L" device id=" + stored.id);
            for (const GatewaySoundDevice& device : m_sound->m_lists[direction]) {
                lines.push_back(std::wstring(L"Test ") + kind + L" device " + device.displayName + L", id=" +
                                device.key);
            }
            lines.push_back(std::wstring(codecLine) + (stored.found ? L"found" : L"not found"));
        };
        analyse(L"playback", playback, SoundDirection::Playback, L"USB audio codec playback device ");
        analyse(L"recording", recording, SoundDirection::Recording, L"USB audio codec capture device ");
        lines.push_back(std::wstring(L"CheckDefaultsRequired result: '") + result + L"'");
        return lines;
    }

    std::shared_ptr<FakeSoundDevices> m_sound = std::make_shared<FakeSoundDevices>();
    std::size_t m_firstLine = 0;
};

// The spelling differs on purpose: CODEC-OUT and com3 must match codec-out and COM3, so the
// comparison ignores case. The log shows the port and the device ids as stored.
constexpr const char* kFittingSettings = R"({
    "PlaybackDevice":"CODEC-OUT","RecordingDevice":"codec-in",
    "RadioSettings":{"TX":{"Keying":"COM","ComDevice":"com3","ComSignal":"RTS","ComSignalLevel":"high"}}})";

TEST_F(GatewayDefaultsTest, SettingsThatFitTheGatewayStayAsTheyAre) {
    auto store = GatewayStore(kFittingSettings);
    EXPECT_FALSE(store->SetOrvanGatewayDefaults(L"COM3"));
    EXPECT_EQ(LoggedLines(),
              CheckLines({L"CheckDefaultsRequired, TxProps match", L"CheckDefaultsRequired, port com3 match"},
                         {L"CODEC-OUT", true}, {L"codec-in", true}, L"settings valid"));
    EXPECT_FALSE(WasModified(*store));
    EXPECT_TRUE(m_sound->volumes.empty());
}

TEST_F(GatewayDefaultsTest, SkippingTheAutomaticTuningChecksAndChangesNothing) {
    // The settings hold no device or port that would fit, so without this flag the defaults would
    // be loaded.
    auto store = GatewayStore(R"({"SkipGatewayAutoTune":true})");
    EXPECT_FALSE(store->SetOrvanGatewayDefaults(L"COM3"));
    EXPECT_EQ(LoggedLines(), Texts({L"Skip CheckOrvanGateway: skip auto tune is set"}));
    EXPECT_FALSE(WasModified(*store));
    EXPECT_TRUE(m_sound->volumes.empty());
}

TEST_F(GatewayDefaultsTest, AStoredRecordingDeviceThatIsNoCodecLoadsTheDefaults) {
    // Only the playback device fits here. The other values differ from the defaults or belong to
    // fields that must survive, so that both replacing and keeping can be seen.
    auto store = GatewayStore(R"({
        "PlaybackDevice":"codec-out","RecordingDevice":"realtek-in","VoxEnabled":false,
        "VoxSettings":{"ActivationThreshold":-50,"DeactivationThreshold":-60,"TriggerTime":100},
        "RecordAmplifierGain":4,"PlaybackAmplifierGain":-3,
        "RadioSettings":{"TX":{"Keying":"CM108","VoxSequenceLenght":5000,"ComDevice":"COM1","ComSignal":"DTR",
                               "ComSignalLevel":"low","Cm108Signal":"GPIO4"},
                         "RX":{"Keying":"COM","ComSignal":"CD"}}})");
    CRadioPortSettings tx, rx;
    store->GetRadioSettings(tx, rx);
    EXPECT_EQ(tx.wakeUpMs, 2000u) << "a CM108 transmit value of 5000 is read as 2000";

    // Fatal, because the checks that follow describe the state after the defaults were loaded.
    ASSERT_TRUE(store->SetOrvanGatewayDefaults(L"COM3"));
    Texts expected =
        CheckLines({L"CheckDefaultsRequired, TxProps mismatch", L"CheckDefaultsRequired, port COM1 mismatch"},
                   {L"codec-out", true}, {L"realtek-in", false}, L"load defaults");
    expected.push_back(L"SetOrvanGatewayDefaults will load OG defaults");
    EXPECT_EQ(LoggedLines(), expected);
    // Fetches the records again, since tx and rx still hold the values from before the change.
    store->GetRadioSettings(tx, rx);
    EXPECT_EQ(tx.keying, kRadioKeyingCom);
    EXPECT_EQ(tx.comSignal, kSerialLineRts);
    EXPECT_TRUE(tx.comSignalLevel);
    EXPECT_EQ(tx.comDevice, L"COM3");
    EXPECT_EQ(tx.wakeUpMs, 2000u) << "the rest of the transmit record stays";
    EXPECT_EQ(tx.cm108Signal, kCm108LineGpio4);
    // Receiving changes from the COM port to VOX, while transmitting changes from CM108 to the COM
    // port.
    EXPECT_EQ(rx.keying, kRadioKeyingVox);
    EXPECT_EQ(rx.comSignal, kSerialLineCd) << "the rest of the receive record stays";
    EXPECT_TRUE(store->GetVoxEnabled());
    // The thresholds move from -50 and -60 to -30 and -35; the trigger time is 100 before and
    // after.
    EXPECT_EQ(store->GetVoxActivationThreshold(), -30);
    EXPECT_EQ(store->GetVoxDeactivationThreshold(), -35);
    EXPECT_EQ(store->GetVoxTriggerTime(), 100u);
    EXPECT_EQ(store->GetPlaybackDevice(), L"codec-out") << "the first codec device";
    EXPECT_EQ(store->GetRecordingDevice(), L"codec-in");
    EXPECT_EQ(store->GetRecordAmplifierGain(), 0);
    EXPECT_EQ(store->GetPlaybackAmplifierGain(), 0);
    using Volume = std::tuple<SoundDirection, std::wstring, int>;
    // Playback is set before recording, and the second playback codec gets no volume.
    EXPECT_EQ(m_sound->volumes, (std::vector<Volume>{{SoundDirection::Playback, L"codec-out", 100},
                                                     {SoundDirection::Recording, L"codec-in", 65}}));
    EXPECT_TRUE(WasModified(*store));

    // The loaded defaults must pass their own check, or each further call would load them again.
    EXPECT_FALSE(store->SetOrvanGatewayDefaults(L"COM3")) << "now the settings fit";
}

TEST_F(GatewayDefaultsTest, WithoutACodecAmongThePlaybackDevicesTheRestIsStillLoaded) {
    // Replaces the list from the fixture's constructor, leaving a playback device that is not a
    // codec.
    m_sound->m_lists[SoundDirection::Playback] = {kSpeakers};
    auto store = GatewayStore(R"({"PlaybackDevice":"realtek-out"})");
    ASSERT_TRUE(store->SetOrvanGatewayDefaults(L"COM7"));
    EXPECT_EQ(m_sink->Count(L"USB audio codec playback device not found"), 1u);
    // With no codec to choose, the stored device stays, while port, recording device and
    // thresholds are still replaced.
    EXPECT_EQ(store->GetPlaybackDevice(), L"realtek-out");
    EXPECT_EQ(store->GetRecordingDevice(), L"codec-in");
    CRadioPortSettings tx, rx;
    store->GetRadioSettings(tx, rx);
    EXPECT_EQ(tx.comDevice, L"COM7");
    EXPECT_EQ(store->GetVoxActivationThreshold(), -30);
    using Volume = std::tuple<SoundDirection, std::wstring, int>;
    // A volume is set only for the direction in which a codec was found.
    EXPECT_EQ(m_sound->volumes, (std::vector<Volume>{{SoundDirection::Recording, L"codec-in", 65}}));
}

TEST_F(GatewayDefaultsTest, AnEmptyPlaybackListAloneRequiresTheDefaults) {
    // The remaining settings fit, so the empty list is the one reason for loading the defaults.
    m_sound->m_lists[SoundDirection::Playback] = {};
    auto store = GatewayStore(kFittingSettings);
    EXPECT_TRUE(store->SetOrvanGatewayDefaults(L"COM3"));
    EXPECT_EQ(m_sink->Count(L"CheckDefaultsRequired result: 'load defaults'"), 1u);
    EXPECT_EQ(m_sink->Count(L"Test playback device"), 0u);
    // Still in the stored spelling, so the value was not rewritten.
    EXPECT_EQ(store->GetPlaybackDevice(), L"CODEC-OUT");
}

TEST_F(GatewayDefaultsTest, AnEmptyPortNameChecksNothing) {
    auto store = GatewayStore("{}");
    // Returns before the first log line, so even the line naming the port is absent.
    EXPECT_FALSE(store->SetOrvanGatewayDefaults(L""));
    EXPECT_TRUE(LoggedLines().empty());
    EXPECT_FALSE(WasModified(*store));
}

TEST_F(GatewayDefaultsTest, WithoutASoundSystemThereAreNoDevices) {
    // Takes the store without giving it a sound system; the call must cope with that and still set
    // the port.
    auto store = LoadedStore();
    store->SetPlaybackDevice(L"kept");
    ASSERT_TRUE(store->SetOrvanGatewayDefaults(L"COM2"));
    EXPECT_EQ(store->GetPlaybackDevice(), L"kept");
    CRadioPortSettings tx, rx;
    store->GetRadioSettings(tx, rx);
    EXPECT_EQ(tx.comDevice, L"COM2");
}

TEST(GatewayCodec, DisplayNamesThatNameTheCodec) {
    // The name must contain USB, audio and codec, in any order and case and with other text
    // between them. "USB Audio Device" lacks the codec, "Realtek Audio Codec" lacks USB, and an
    // empty name has none of the three.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"USB Audio CODEC", true},
        {L"Speakers (2- usb audio codec )", true},
        {L"Codec: USB PnP Audio Device", true},
        {L"USB-AUDIO-CODEC", true},
        {L"USB Audio Device", false},
        {L"Realtek Audio Codec", false},
        {L"", false},
    };
    for (const auto& [name, codec] : cases) {
        EXPECT_EQ(foundation::IsGatewayCodec(name), codec) << name;
    }
    EXPECT_EQ(foundation::GatewayRecordingVolume(), 65) << "the system counts as Windows 10 or later";
}

}  // namespace
