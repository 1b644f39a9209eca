/*
 * Checks how CCm108Device turns transmissions into output reports of a chip and input reports into
 * talk presses of the client. The fixture scripts three hidraw devices and a virtual clock, so the
 * device's receive worker advances only as a test runs the clock; the last test uses a virtual
 * chip in the kernel and real time instead. Settings are stored before the device is constructed,
 * with the transmit side first and the receive side second. Written reports are read back from the
 * chip, presses from the client's journal.
 */
#include "audio/CCm108Device.h"

#include <gtest/gtest.h>

#include "audio/CEnumerateCm108.h"
#include "audio/vocabulary/RadioInterfaceTexts.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/ClientSettings.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/UhidDevice.h"
#include "tests/support/VirtualTime.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kChip = "/dev/hidraw3";
const std::string kOtherChip = "/dev/hidraw5";

plat::HidrawDevice Chip(const std::string& path, const std::string& product, plat::DWORD productId = 12) {
    plat::HidrawDevice device;
    device.path = path;
    device.vendorId = 3468;
    device.productId = productId;
    device.product = product;
    return device;
}

CRadioPortSettings Cm108Side(const std::string& path, std::int32_t line, bool high) {
    CRadioPortSettings side;
    side.keying = kRadioKeyingCm108;
    // Widens the path character by character, which is right for ASCII paths such as these.
    side.cm108Device = std::wstring(path.begin(), path.end());
    side.cm108Signal = line;
    side.cm108SignalLevel = high;
    return side;
}

// The talk presses the client was asked for, in order.
std::vector<bool> PressesOf(test::RecordingClient& client) {
    std::vector<bool> presses;
    const std::vector<std::string> journal = client.Journal();
    // The journal index is also the index of the call's arguments, so it must count every entry,
    // not just the presses. The argument is true for a press and false for a release.
    for (std::size_t i = 0; i < journal.size(); ++i) {
        if (journal[i] == "PressTalkOnActivePage") {
            presses.push_back(std::get<0>(client.ArgsAt<bool>(i)));
        }
    }
    return presses;
}

class Cm108DeviceTest : public ::testing::Test {
protected:
    Cm108DeviceTest() {
        // The order matters: kChip is the first CM108 in the list and so the one a missing device
        // falls back to. The middle device differs from it in product number and name and must not
        // be listed.
        m_hidraw->Add(Chip(kChip, "USB PnP Sound Device"));
        m_hidraw->Add(Chip("/dev/hidraw4", "Headset", 13));
        m_hidraw->Add(Chip(kOtherChip, ""));
    }

    void Configure(const CRadioPortSettings& tx, const CRadioPortSettings& rx) {
        m_settings.Store().SetRadioSettings(tx, rx);
    }

    std::vector<bool> Presses() { return PressesOf(m_client); }

    // The clock and the scripted devices are declared first, so they exist before the client and
    // settings and outlive them. m_settings is built from m_client and has to follow it.
    plat::ScopedVirtualClock m_clock;
    test::ScopedHidraw m_hidraw;
    test::RecordingClient m_client;
    test::ClientSettings m_settings{m_client};
};

TEST_F(Cm108DeviceTest, TheListHasTheCm108ChipsByPathAndProduct) {
    DEVICES::CEnumerateCm108 chips;
    ASSERT_EQ(chips.GetCount(), 2u);
    EXPECT_EQ(chips.GetName(0), L"/dev/hidraw3");
    EXPECT_EQ(chips.GetDisplayName(0), L"USB PnP Sound Device");
    // The second chip reports an empty product name, so the list shows a fixed text in its place.
    EXPECT_EQ(chips.GetDisplayName(1), L"C-Media USB Set");
}

TEST_F(Cm108DeviceTest, KeyingWritesTheReportOfTheConfiguredPinAndLevel) {
    struct Case {
        std::int32_t line;
        bool high;
        Bytes keyed;
        Bytes released;
    };
    // After the leading report number 0, the third byte holds the pin levels and the fourth the
    // mask of driven pins: GPIO1 is bit 1, GPIO3 is 4 and GPIO4 is 8. An active-high pin is
    // released by driving nothing, all zeros. An active-low pin is keyed with mask 8 and level 0,
    // and released by driving it high with 8, 8.
    const Case cases[] = {
        {kCm108LineGpio1, true, {0, 0, 1, 1, 0}, {0, 0, 0, 0, 0}},
        {kCm108LineGpio3, true, {0, 0, 4, 4, 0}, {0, 0, 0, 0, 0}},
        {kCm108LineGpio4, false, {0, 0, 0, 8, 0}, {0, 0, 8, 8, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << " high " << c.high);
        // Uses the second chip of the list, so a device that just took the first one would fail.
        // The receive side stays at its defaults; a receive side on the same chip would add a
        // report each cycle and break the exact comparisons below.
        Configure(Cm108Side(kOtherChip, c.line, c.high), CRadioPortSettings{});
        DEVICES::CCm108Device device(&m_client);
        device.OnTransmission(true);
        device.OnTransmission(true);
        EXPECT_EQ(m_hidraw->TakeWritten(kOtherChip), std::vector<Bytes>{c.keyed}) << "one report for one change";
        device.OnTransmission(false);
        EXPECT_EQ(m_hidraw->TakeWritten(kOtherChip), std::vector<Bytes>{c.released});
    }
}

TEST_F(Cm108DeviceTest, AReceiveLineChangePressesTalk) {
    struct Case {
        std::int32_t line;
        bool high;
        Bytes active;
        Bytes idle;
    };
    // GPIO levels are in the second byte, one bit per pin, and the volume keys in the first. The
    // idle reports set every other GPIO bit where they can mislead: 0xFD is all but GPIO2, and the
    // volume case has another key and all GPIO bits set, which must not count as volume down.
    const Case cases[] = {
        {kCm108LineGpio2, true, {0, 2, 0, 0}, {0, 0xFD, 0, 0}},
        {kCm108LineGpio1, false, {0, 0, 0, 0}, {0, 1, 0, 0}},
        {kCm108LineVolumeDown, true, {2, 0, 0, 0}, {1, 0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << " high " << c.high);
        // A client for each case, in place of the fixture's, starts with an empty journal, so
        // presses of an earlier case are not counted.
        test::RecordingClient client;
        test::ClientSettings settings(client);
        settings.Store().SetRadioSettings(CRadioPortSettings{}, Cm108Side(kChip, c.line, c.high));
        DEVICES::CCm108Device device(&client);
        ASSERT_TRUE(test::RunFor(*m_clock, 30));
        // The idle report goes first to show that it causes no press; only the later change to
        // active may.
        m_hidraw->Send(kChip, c.idle);
        ASSERT_TRUE(test::RunFor(*m_clock, 30));
        EXPECT_TRUE(PressesOf(client).empty());
        m_hidraw->Send(kChip, c.active);
        ASSERT_TRUE(test::RunUntil(
            *m_clock, [&] { return PressesOf(client).size() == 1; }, 100));
        // The repeated active report must add nothing. If it did, the second press would be true
        // and the comparison with true, false would fail.
        m_hidraw->Send(kChip, c.active);
        m_hidraw->Send(kChip, c.idle);
        ASSERT_TRUE(test::RunUntil(
            *m_clock, [&] { return PressesOf(client).size() == 2; }, 100));
        EXPECT_EQ(PressesOf(client), (std::vector<bool>{true, false}));
    }
}

TEST_F(Cm108DeviceTest, AConfiguredChipThatIsGoneFallsBackToTheFirstForBothSides) {
    const std::string gone = "/dev/hidraw9";
    Configure(Cm108Side(gone, kCm108LineGpio1, true), Cm108Side(gone, kCm108LineGpio2, true));
    DEVICES::CCm108Device device(&m_client);
    EXPECT_EQ(m_client.Log().Count(L"CM108 device /dev/hidraw9 not found, using /dev/hidraw3"), 1u)
        << "opened once for both sides";
    device.OnTransmission(true);
    m_hidraw->Send(kChip, Bytes{0, 2, 0, 0});
    ASSERT_TRUE(test::RunUntil(
        *m_clock, [&] { return Presses().size() == 1; }, 100));
    // The receive worker writes to the shared chip as well, so there can be several reports; the
    // last one has to show the keyed GPIO1.
    const std::vector<Bytes> written = m_hidraw->TakeWritten(kChip);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), (Bytes{0, 0, 1, 1, 0}));
}

TEST_F(Cm108DeviceTest, TheReceiveWorkerKeepsAKeyedRadioKeyedOnASharedChip) {
    Configure(Cm108Side(kChip, kCm108LineGpio1, true), Cm108Side(kChip, kCm108LineGpio2, true));
    DEVICES::CCm108Device device(&m_client);
    device.OnTransmission(true);
    // Drops the reports written so far, so that those checked below come from the cycles run next.
    // An all-zero report among them would unkey the radio in mid-transmission.
    m_hidraw->TakeWritten(kChip);
    ASSERT_TRUE(test::RunFor(*m_clock, 50));
    const std::vector<Bytes> written = m_hidraw->TakeWritten(kChip);
    ASSERT_GE(written.size(), 5u) << "a report each cycle";
    for (const Bytes& report : written) {
        EXPECT_EQ(report, (Bytes{0, 0, 1, 1, 0}));
    }
}

// A CM108 as the chip describes itself: four bytes in, four bytes out, no report numbers.
std::vector<std::uint8_t> Cm108Descriptor() {
    // Size, count and logical range are global items and hold for both the input and the output;
    // the usage is local and has to be given again before each. 8 bits times 4 makes the four
    // bytes, and without a report ID item the reports carry no number.
    return {0x06, 0x00, 0xFF,        // usage page (vendor)
            0x09, 0x01,              // usage
            0xA1, 0x01,              // collection (application)
            0x15, 0x00,              // logical minimum 0
            0x26, 0xFF, 0x00,        // logical maximum 255
            0x75, 0x08,              // report size 8
            0x95, 0x04,              // report count 4
            0x09, 0x01, 0x81, 0x02,  // input (data, variable, absolute)
            0x09, 0x01, 0x91, 0x02,  // output (data, variable, absolute)
            0xC0};
}

// A virtual CM108 through the kernel's hidraw, on real time: the device is outside the layer's threads.
TEST(UhidCm108Test, KeyingWritesTheReportAndAReceiveBitChangePressesTalk) {
    test::UhidDevice chip("talvik test CM108", Cm108Descriptor(), 3468, 12);
    // Skips instead of failing, because creating the virtual device depends on the machine's
    // rights and kernel module.
    if (!chip.IsOpen()) {
        GTEST_SKIP() << "no virtual CM108 (it needs root and the uhid module): " << chip.Failure();
    }
    const std::string path = chip.AwaitHidrawPath();
    ASSERT_FALSE(path.empty());
    test::RecordingClient client;
    test::ClientSettings settings(client);
    settings.Store().SetRadioSettings(Cm108Side(path, kCm108LineGpio1, true), Cm108Side(path, kCm108LineGpio2, true));
    DEVICES::CCm108Device device(&client);

    device.OnTransmission(true);
    // Polls in real time until a matching report turns up. Both sides share the chip, so other
    // reports may come before it, and one match is enough.
    ASSERT_TRUE(test::Eventually([&] {
        for (const Bytes& report : chip.TakeOutput()) {
            // The report number 0 goes before the four bytes of the report where the kernel hands it on.
            if (report.size() >= 4 && Bytes(report.end() - 4, report.end()) == Bytes{0, 1, 1, 0}) {
                return true;
            }
        }
        return false;
    }));

    // Bit 2 of the second byte is GPIO2, the configured active-high receive line.
    chip.Send({0, 2, 0, 0});
    ASSERT_TRUE(test::Eventually([&] { return PressesOf(client).size() == 1; }));
    EXPECT_EQ(PressesOf(client), std::vector<bool>{true});
}

}  // namespace
