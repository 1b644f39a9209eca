/*
 * Follows a HID report from a device to the hot key manager: it fires a binding, or is kept as
 * learned data while learning is on. Most of the tests use a scripted pedal, whose reports the
 * test sends by path; the last one creates a virtual device through the kernel's uhid module and
 * is skipped where that is not possible. Reports arrive through the window's message pump, so a
 * test sends first and then pumps until the effect shows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "platform/input/HidrawDevices.h"
#include "tests/audio/HotKeyWindow.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/UhidDevice.h"
#include "tests/support/VirtualTime.h"

namespace {

using Report = CHotKeyDataHID::Report;

constexpr std::uint32_t kVendor = 0x05F3;
constexpr std::uint32_t kProduct = 0x00FF;
constexpr std::uint32_t kVersion = 0x0100;
constexpr const char* kPath = "/dev/hidraw3";

// The IDs are the ones the bindings below are made with; a binding finds its device by them, not
// by the path.
plat::HidrawDevice Pedal() {
    plat::HidrawDevice device;
    device.path = kPath;
    device.vendorId = kVendor;
    device.productId = kProduct;
    device.versionNumber = kVersion;
    device.manufacturer = "PI Engineering";
    device.product = "VEC USB Footpedal";
    device.reportDescriptor = test::ScriptedHidraw::PedalDescriptor();
    return device;
}

class HidHotKeyTest : public ::testing::Test {
protected:
    HidHotKeyTest() { m_hidraw->Add(Pedal()); }

    // The raw keyboard and mouse are not needed here.
    test::ScopedEnvironment m_noDisplay{"DISPLAY", nullptr};
    test::ScopedHidraw m_hidraw;
};

TEST_F(HidHotKeyTest, ABindingOfTheDeviceFiresOnItsReport) {
    test::HotKeyWindow window;
    int presses = 0;
    // The binding's report is one byte longer than what the device sends: {4, 0, 0} from the pedal
    // matches {0, 4, 0, 0}, with a zero in front.
    const auto data = std::make_shared<CHotKeyDataHID>(kVendor, kProduct, kVersion, Report{0, 4, 0, 0});
    ASSERT_NE(window.Manager().AddHotKey(
                  data, [&](bool) { ++presses; }, nullptr),
              0);
    const std::uint8_t other[] = {2, 0, 0};
    const std::uint8_t pressed[] = {4, 0, 0};
    ASSERT_EQ(m_hidraw->Send(kPath, other), 1u) << "adding the binding opened its device";
    ASSERT_EQ(m_hidraw->Send(kPath, pressed), 1u);
    ASSERT_TRUE(window.PumpUntil([&] { return presses == 1; }));
    // Learning was never turned on, so the report reaches the binding without a learned message.
    EXPECT_EQ(window.LearnedMessages(), 0);
    EXPECT_EQ(window.Manager().GetHidDeviceName(data), L"PI Engineering VEC USB Footpedal");
}

TEST_F(HidHotKeyTest, LearningKeepsTheReportAndPostsTheMessage) {
    test::HotKeyWindow window;
    const std::uint8_t other[] = {2, 0, 0};
    EXPECT_EQ(m_hidraw->Send(kPath, other), 0u) << "no binding, no learning: the device stays closed";
    // Turning learning on opens the device although no binding names it: the same Send reached
    // nobody before this call and reaches one reader after it.
    window.Manager().RegisterRawInput(true, window.Get(), test::HotKeyWindow::kLearnedMessage);
    const std::uint8_t pressed[] = {4, 0, 0};
    ASSERT_EQ(m_hidraw->Send(kPath, pressed), 1u);
    ASSERT_TRUE(window.PumpUntil([&] { return window.LearnedMessages() == 1; }));
    const auto learned = window.Manager().TakeLearnedData();
    ASSERT_NE(learned, nullptr);
    EXPECT_TRUE(
        HotKeyDataEquals(learned, std::make_shared<CHotKeyDataHID>(kVendor, kProduct, kVersion, Report{0, 4, 0, 0})))
        << learned->WriteJson("learned");
    // The learned report was already taken above, and with learning off no new one can come.
    window.Manager().RegisterRawInput(false, nullptr, 0);
    EXPECT_EQ(window.Manager().TakeLearnedData(), nullptr);
}

TEST_F(HidHotKeyTest, TheDeviceNameComesFromTheMatchingDevice) {
    // Same vendor as the fixture's pedal but another product ID, so a lookup by vendor alone could
    // not tell the two apart.
    plat::HidrawDevice bare = Pedal();
    bare.path = "/dev/hidraw4";
    bare.productId = 0x0001;
    // A string of its own: assigning the one-letter literal made GCC 12 see an overlapping copy.
    bare.manufacturer = std::string("X");
    bare.product = "Pedal";
    m_hidraw->Add(bare);
    test::HotKeyWindow window;
    struct NameCase {
        std::uint32_t productId;
        const wchar_t* name;
    };
    // The bindings below carry version 0 while both devices have 0x0100, so a name is found
    // without an equal version. No device has product 2, which gives the general text.
    const NameCase cases[] = {{kProduct, L"PI Engineering VEC USB Footpedal"},
                              {0x0001, L"Pedal"},  // a one-character string is left out
                              {0x0002, L"<HID device>"}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            window.Manager().GetHidDeviceName(std::make_shared<CHotKeyDataHID>(kVendor, c.productId, 0, Report{1})),
            c.name);
    }
}

TEST(UhidHotKeyTest, AVirtualDeviceFiresItsBinding) {
    test::UhidDevice device("talvik test pedal", test::ScriptedHidraw::PedalDescriptor(), 0x1209, 0x7A1C);
    if (!device.IsOpen()) {
        GTEST_SKIP() << "no virtual device (it needs root and the uhid module): " << device.Failure();
    }
    test::ScopedEnvironment noDisplay("DISPLAY", nullptr);
    // The device's hidraw node appears some time after its creation. Adding the binding is what
    // opens the device, so the node has to be there first.
    ASSERT_FALSE(device.AwaitHidrawPath().empty());
    test::HotKeyWindow window;
    int presses = 0;
    const auto data = std::make_shared<CHotKeyDataHID>(0x1209, 0x7A1C, 0, Report{0, 4, 0, 0});
    ASSERT_NE(window.Manager().AddHotKey(
                  data, [&](bool) { ++presses; }, nullptr),
              0);
    // As with the scripted pedal, these three bytes match the binding's four, which start with a
    // zero.
    device.Send({4, 0, 0});
    EXPECT_TRUE(window.PumpUntil([&] { return presses == 1; }));
}

}  // namespace
