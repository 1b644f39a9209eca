/*
 * Checks the starting values of a radio port record and how two such records compare: device names
 * match in any letter case, and a change to one field is enough to make them differ.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/CRadioPortSettings.h"

namespace {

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
    // A fresh copy each round keeps the records one field apart, so a field left out of the
    // comparison fails here by itself. The second check swaps the arguments.
    for (const auto& change : changes) {
        CRadioPortSettings changed = defaults;
        change(changed);
        EXPECT_TRUE(CRadioSettings::Differs(defaults, changed));
        EXPECT_FALSE(CRadioSettings::Equals(changed, defaults));
    }
}

}  // namespace
