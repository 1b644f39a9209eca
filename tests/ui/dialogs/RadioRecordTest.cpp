/*
 * Checks ReadRadioRecord, which turns the state of a sub-page's controls into a settings record,
 * without opening a window. Each test fills RadioControls, passes the side, the enumerated devices
 * and a stored record, and compares the record that comes back. The stored record supplies what
 * the controls cannot give: a device without a usable choice, and the wake-up length on the
 * receive side.
 */
#include "ui/dialogs/options/RadioRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using NAdvOpt::RadioControls;
using NAdvOpt::RadioDevices;
using NAdvOpt::ReadRadioRecord;

// The serial ports come first, then the CM108 devices; a list's item data is an index into its own
// part.
const RadioDevices kDevices{{L"/dev/ttyUSB0", L"/dev/ttyUSB1"}, {L"/dev/hidraw3"}};

// Neither device is in kDevices, and the other values differ from the defaults the tests expect,
// so a kept field can be told from one that was read.
CRadioPortSettings Stored() {
    CRadioPortSettings record;
    record.keying = 1;
    record.wakeUpMs = 300;
    record.comDevice = L"/dev/ttyS9";
    record.comSignal = 1;
    record.comSignalLevel = false;
    record.cm108Device = L"/dev/hidraw7";
    record.cm108Signal = 3;
    record.cm108SignalLevel = false;
    return record;
}

TEST(RadioRecord, TheCheckedButtonGivesTheKeyingSerialBeforeCm108) {
    const struct {
        bool com;
        bool cm108;
        int keying;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 1}};
    for (const auto& c : cases) {
        RadioControls controls;
        controls.comChecked = c.com;
        controls.cm108Checked = c.cm108;
        EXPECT_EQ(ReadRadioRecord(controls, true, kDevices, Stored()).keying, c.keying) << c.com << c.cm108;
    }
}

TEST(RadioRecord, TheWakeUpLengthIsTheBoxsNumberHeldTo2000AndOnlyTheTransmitSideReadsIt) {
    const struct {
        std::wstring text;
        std::uint32_t transmit;
    } cases[] = {
        {L"", 0},        {L"0", 0},       {L"1999", 1999},        {L"2000", 2000},
        {L"2001", 2000}, {L"5000", 2000}, {L"99999999999", 2000}, {L"0150", 150},
    };
    for (const auto& c : cases) {
        RadioControls controls;
        controls.wakeUpText = c.text;
        EXPECT_EQ(ReadRadioRecord(controls, true, kDevices, Stored()).wakeUpMs, c.transmit) << c.text;
        // The receive side has no wake-up box, so the stored 300 stays whatever the text says.
        EXPECT_EQ(ReadRadioRecord(controls, false, kDevices, Stored()).wakeUpMs, 300u) << c.text;
    }
}

TEST(RadioRecord, ADeviceListReadsTheChosenDeviceAndKeepsTheRecordsWithoutAChoice) {
    const struct {
        const char* name;
        std::optional<long> port;
        std::optional<long> cm108;
        RadioDevices devices;
        std::wstring comDevice;
        std::wstring cm108Device;
    } cases[] = {
        {"the chosen entries", 1, 0, kDevices, L"/dev/ttyUSB1", L"/dev/hidraw3"},
        {"the first entries", 0, 0, kDevices, L"/dev/ttyUSB0", L"/dev/hidraw3"},
        {"no selection: a stored port unplugged", std::nullopt, std::nullopt, kDevices, L"/dev/ttyS9", L"/dev/hidraw7"},
        {"empty enumerations under their unavailable entries", 0, 0, RadioDevices{}, L"/dev/ttyS9", L"/dev/hidraw7"},
        {"item data beyond the enumeration", 2, -1, kDevices, L"/dev/ttyS9", L"/dev/hidraw7"},
        {"an empty name", 0, 0, RadioDevices{{L""}, {L""}}, L"/dev/ttyS9", L"/dev/hidraw7"},
    };
    for (const auto& c : cases) {
        RadioControls controls;
        controls.comDevice = c.port;
        controls.cm108Device = c.cm108;
        const CRadioPortSettings record = ReadRadioRecord(controls, false, c.devices, Stored());
        EXPECT_EQ(record.comDevice, c.comDevice) << c.name;
        EXPECT_EQ(record.cm108Device, c.cm108Device) << c.name;
    }
}

TEST(RadioRecord, LinesReadTheirItemDataOr0AndLevelsAreHighUnless0) {
    const struct {
        std::optional<long> line;
        std::optional<long> level;
        int signal;
        bool high;
    } cases[] = {
        {std::nullopt, std::nullopt, 0, true},
        {5, 0, 5, false},
        {2, 1, 2, true},
        {4, std::nullopt, 4, true},
    };
    for (const auto& c : cases) {
        RadioControls controls;
        controls.comSignal = c.line;
        controls.comLevel = c.level;
        controls.cm108Signal = c.line;
        controls.cm108Level = c.level;
        const CRadioPortSettings record = ReadRadioRecord(controls, false, kDevices, Stored());
        EXPECT_EQ(record.comSignal, c.signal);
        EXPECT_EQ(record.comSignalLevel, c.high);
        EXPECT_EQ(record.cm108Signal, c.signal);
        EXPECT_EQ(record.cm108SignalLevel, c.high);
    }
}

TEST(RadioRecord, ControlsShowingTheStoredRecordReadBackEqualToIt) {
    RadioControls controls;
    controls.comChecked = true;
    controls.wakeUpText = L"300";
    controls.comSignal = 1;
    controls.comLevel = 0;
    controls.cm108Signal = 3;
    controls.cm108Level = 0;
    CRadioPortSettings stored = Stored();
    // Read back as "/dev/ttyUSB1" from index 1. Equals has to ignore the case, or opening the page
    // and applying it untouched would count as a change.
    stored.comDevice = L"/DEV/TTYUSB1";
    controls.comDevice = 1;
    EXPECT_TRUE(CRadioSettings::Equals(ReadRadioRecord(controls, true, kDevices, stored), stored));
}

}  // namespace
