#include <gtest/gtest.h>

#include <functional>

#include "foundation/CRadioPortSettings.h"
#include "foundation/CSoundDeviceId.h"

namespace {

TEST(SoundDeviceId, EqualMeansSameIndexAndNameIgnoringCase) {
    const CSoundDeviceId device{3, L"Speakers (USB Audio)", -1};
    EXPECT_TRUE(device.Equals({7, L"SPEAKERS (usb audio)", -1}));
    EXPECT_FALSE(device.Equals({3, L"Speakers (USB Audio)", 0}));
    EXPECT_FALSE(device.Equals({3, L"Speakers", -1}));
    EXPECT_TRUE(device.NotEqual({3, L"Headset", -1}));
    EXPECT_FALSE(device.NotEqual(device));
}

TEST(SoundDeviceId, SearchPredicates) {
    const CSoundDeviceId device{3, L"Line In", 1};
    EXPECT_TRUE(device.MatchesIdAndIndex(3, 1));
    EXPECT_FALSE(device.MatchesIdAndIndex(3, -1));
    EXPECT_FALSE(device.MatchesIdAndIndex(4, 1));
    EXPECT_TRUE(device.MatchesNameAndIndex(L"LINE IN", 1));
    EXPECT_FALSE(device.MatchesNameAndIndex(L"LINE IN", 2));
}

TEST(RadioSettings, EveryFieldCountsAndDeviceNamesIgnoreCase) {
    const CRadioPortSettings defaults;
    EXPECT_EQ(defaults.comDevice, L"COM1");
    EXPECT_EQ(defaults.comSignal, 2);
    EXPECT_TRUE(defaults.comSignalLevel);
    EXPECT_TRUE(defaults.cm108SignalLevel);

    CRadioPortSettings other = defaults;
    other.comDevice = L"com1";
    other.cm108Device = L"";
    EXPECT_TRUE(CRadioSettings::Equals(defaults, other));

    const std::function<void(CRadioPortSettings&)> changes[] = {
        [](auto& s) { s.keying = 1; },
        [](auto& s) { s.wakeUpMs = 200; },
        [](auto& s) { s.comDevice = L"COM2"; },
        [](auto& s) { s.comSignal = 0; },
        [](auto& s) { s.comSignalLevel = false; },
        [](auto& s) { s.cm108Device = L"/dev/hidraw0"; },
        [](auto& s) { s.cm108Signal = 3; },
        [](auto& s) { s.cm108SignalLevel = false; },
    };
    for (const auto& change : changes) {
        CRadioPortSettings changed = defaults;
        change(changed);
        EXPECT_TRUE(CRadioSettings::Differs(defaults, changed));
        EXPECT_FALSE(CRadioSettings::Equals(changed, defaults));
    }
}

}  // namespace
