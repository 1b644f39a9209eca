/*
 * Checks, against a recording client, how the radio's voice keying reacts to transmission changes
 * and to the provider's own lifetime. Each test stores the transmit and receive keying first and
 * builds the provider afterwards, because reception by voice is announced from the constructor.
 * The recorded PlayAuxSound and SetRadioVoxReceive calls are then counted and their arguments
 * compared.
 */
#include "audio/CVoxRadioEventProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "foundation/CRadioPortSettings.h"
#include "tests/audio/ClientSettings.h"
#include "tests/support/RecordingClient.h"

namespace {

using Tone = std::shared_ptr<std::vector<std::uint8_t>>;

void SetKeying(test::ClientSettings& settings, std::int32_t tx, std::uint32_t wakeUpMs, std::int32_t rx) {
    CRadioPortSettings transmit;
    transmit.keying = tx;
    transmit.wakeUpMs = wakeUpMs;
    CRadioPortSettings receive;
    receive.keying = rx;
    settings.Store().SetRadioSettings(transmit, receive);
}

TEST(VoxRadioEventProviderTest, TheWakeUpToneOf100MsIsA1000HzToneAt32000Hz) {
    test::RecordingClient client;
    test::ClientSettings settings(client);
    SetKeying(settings, kRadioKeyingVox, 100, kRadioKeyingCom);
    CVoxRadioEventProvider provider(&client);
    provider.OnTransmission(false);
    EXPECT_EQ(client.Calls("PlayAuxSound"), 0u) << "only the start of a transmission wakes the radio";
    provider.OnTransmission(true);
    ASSERT_EQ(client.Calls("PlayAuxSound"), 1u);
    const Tone tone = std::get<0>(client.LastArgs<Tone>("PlayAuxSound"));
    ASSERT_NE(tone, nullptr);
    // At 32000 samples a second, 100 ms is 3200 samples, and at two bytes each 6400 bytes.
    ASSERT_EQ(tone->size(), 100u * 32 * 2) << "100 periods of 32 samples";
    std::vector<std::int16_t> samples(tone->size() / 2);
    std::memcpy(samples.data(), tone->data(), tone->size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A 1000 Hz period spans 32 samples, so the phase restarts from i % 32 and rounding errors
        // do not build up. The cast truncates towards zero and the comparison is exact. Sample 8
        // is a quarter period, where the sine is 1.
        const auto expected = static_cast<std::int16_t>(std::sin((i % 32) * 2 * std::numbers::pi / 32) * 23166);
        ASSERT_EQ(samples[i], expected) << i;
    }
    EXPECT_EQ(samples[8], 23166) << "the peak of the first period";
    EXPECT_EQ(client.Calls("SetRadioVoxReceive"), 0u) << "reception is keyed by a serial line";
}

TEST(VoxRadioEventProviderTest, NoToneWithoutVoiceKeyingOrWakeUpLength) {
    // Each pair breaks one condition and meets the other: serial keying with 100 ms, then voice
    // keying with 0 ms.
    for (const auto& [keying, wakeUpMs] : {std::pair{kRadioKeyingCom, 100u}, std::pair{kRadioKeyingVox, 0u}}) {
        test::RecordingClient client;
        test::ClientSettings settings(client);
        SetKeying(settings, keying, wakeUpMs, kRadioKeyingCm108);
        CVoxRadioEventProvider provider(&client);
        provider.OnTransmission(true);
        EXPECT_EQ(client.Calls("PlayAuxSound"), 0u) << keying << " " << wakeUpMs;
    }
}

TEST(VoxRadioEventProviderTest, ReceptionByVoiceIsSetAtConstructionAndClearedAtDestruction) {
    test::RecordingClient client;
    test::ClientSettings settings(client);
    SetKeying(settings, kRadioKeyingCom, 0, kRadioKeyingVox);
    {
        // The inner scope ends the provider while the client still lives, so the destructor's call
        // can be counted as the second one.
        CVoxRadioEventProvider provider(&client);
        ASSERT_EQ(client.Calls("SetRadioVoxReceive"), 1u);
        EXPECT_EQ((client.LastArgs<bool, bool>("SetRadioVoxReceive")), std::make_tuple(true, false));
    }
    ASSERT_EQ(client.Calls("SetRadioVoxReceive"), 2u);
    EXPECT_EQ((client.LastArgs<bool, bool>("SetRadioVoxReceive")), std::make_tuple(false, false));
}

}  // namespace
