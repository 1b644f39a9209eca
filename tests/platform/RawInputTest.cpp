/*
 * Tests raw input from HID devices, with a scripted set of hidraw devices in place of real ones. A
 * test adds a pedal, registers a usage page and usage for a window, sends a report, and then pumps
 * messages until WM_INPUT brings a record handle to the window's handler. The handle is exchanged
 * for the record's bytes with GetRawInputData, and a full read uses it up. Registrations are
 * withdrawn with RIDEV_REMOVE, which also closes the device.
 */
#include "platform/input/RawInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/ScriptedHidraw.h"
#include "tests/support/VirtualTime.h"

namespace {

using plat::BYTE;
using plat::UINT;

// Where the report bytes begin in a record: the offset of the data part plus the offset of
// bRawData within its HID form.
constexpr std::size_t kHidBytesOffset = offsetof(plat::RAWINPUT, data) + offsetof(plat::RAWHID, bRawData);

// A window that keeps the raw input records it receives, read as the main window reads them.
class RawInputWindow {
public:
    RawInputWindow() {
        // The handler captures this and the window is given the address of m_handler, so an object
        // of this class must stay where it was built.
        m_handler = [this](plat::HWND, UINT message, plat::WPARAM, plat::LPARAM lParam, bool& handled) {
            if (message == plat::WM_INPUT) {
                const auto input = reinterpret_cast<plat::HRAWINPUT>(lParam);
                UINT size = 0;
                // With a null buffer the call only fills in the size; the record stays available
                // for the real read below.
                plat::GetRawInputData(input, plat::RID_INPUT, nullptr, &size, sizeof(plat::RAWINPUTHEADER));
                std::vector<BYTE> record(size);
                // A record is kept only when the full size was returned, so a failed read never
                // reaches m_records and WaitForRecords does not count it.
                if (plat::GetRawInputData(input, plat::RID_INPUT, record.data(), &size, sizeof(plat::RAWINPUTHEADER)) ==
                    size) {
                    m_records.push_back(std::move(record));
                }
                handled = true;
            }
            return plat::LRESULT{0};
        };
        m_window = test::CreateTestWindow(&m_handler);
    }
    // The destructor's body runs before the members are destroyed, so the window is gone before
    // the handler it points to.
    ~RawInputWindow() { plat::DestroyWindow(m_window); }

    plat::HWND Get() const { return m_window; }
    // Messages are dispatched here, on the calling thread, and nothing else in the class does so:
    // without this call m_records stays empty. More records than asked for also satisfy it.
    bool WaitForRecords(std::size_t count) {
        return test::Eventually([&] {
            plat::MSG msg;
            while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
                plat::DispatchMessage(&msg);
            }
            return m_records.size() >= count;
        });
    }
    const std::vector<std::vector<BYTE>>& Records() const { return m_records; }

private:
    test::Handler m_handler;
    plat::HWND m_window = nullptr;
    std::vector<std::vector<BYTE>> m_records;
};

// The ids given here are the ones the listing test reads back through GetRawInputDeviceInfo. The
// usage, page 0x0C and usage 0x01, comes from the report descriptor instead.
plat::HidrawDevice Pedal(const std::string& path) {
    plat::HidrawDevice device;
    device.path = path;
    device.vendorId = 0x05F3;
    device.productId = 0x00FF;
    device.versionNumber = 0x0100;
    device.manufacturer = "PI Engineering";
    device.product = "VEC USB Footpedal";
    device.reportDescriptor = test::ScriptedHidraw::PedalDescriptor();
    return device;
}

bool Register(plat::WORD usagePage, plat::WORD usage, plat::DWORD flags, plat::HWND target) {
    const plat::RAWINPUTDEVICE device{usagePage, usage, flags, target};
    return plat::RegisterRawInputDevices(&device, 1, sizeof(device));
}

// Asks twice, as the interface wants: a null list returns 0 and sets the count, then a list of
// that length is filled and the number of entries is returned.
std::vector<plat::RAWINPUTDEVICELIST> DeviceList() {
    UINT count = 0;
    EXPECT_EQ(plat::GetRawInputDeviceList(nullptr, &count, sizeof(plat::RAWINPUTDEVICELIST)), 0u);
    std::vector<plat::RAWINPUTDEVICELIST> list(count);
    EXPECT_EQ(plat::GetRawInputDeviceList(list.data(), &count, sizeof(plat::RAWINPUTDEVICELIST)), count);
    return list;
}

TEST(RawInputTest, HidDevicesAreListedWithTheirIdsAndTopLevelUsage) {
    test::ScopedHidraw hidraw;
    hidraw->Add(Pedal("/dev/hidraw7"));
    const auto list = DeviceList();
    ASSERT_EQ(list.size(), 3u) << "the keyboard, the mouse and the pedal";
    EXPECT_EQ(list[0].dwType, plat::RIM_TYPEKEYBOARD);
    EXPECT_EQ(list[1].dwType, plat::RIM_TYPEMOUSE);
    ASSERT_EQ(list[2].dwType, plat::RIM_TYPEHID);
    plat::RID_DEVICE_INFO info;
    UINT size = sizeof(info);
    ASSERT_EQ(plat::GetRawInputDeviceInfo(list[2].hDevice, plat::RIDI_DEVICEINFO, &info, &size), sizeof(info));
    EXPECT_EQ(info.hid.dwVendorId, 0x05F3u);
    EXPECT_EQ(info.hid.dwProductId, 0x00FFu);
    EXPECT_EQ(info.hid.dwVersionNumber, 0x0100u);
    EXPECT_EQ(info.hid.usUsagePage, 0x0C);
    EXPECT_EQ(info.hid.usUsage, 0x01);
    // This builds a second list, so the handle must belong to the device and not to one
    // enumeration.
    EXPECT_EQ(DeviceList()[2].hDevice, list[2].hDevice) << "a device keeps its handle";

    // Room for one entry where three are needed: the call fails, and the count is raised from 1 to
    // 3 so the caller knows how much to allocate.
    UINT shortCount = 1;
    std::vector<plat::RAWINPUTDEVICELIST> shortList(1);
    EXPECT_EQ(plat::GetRawInputDeviceList(shortList.data(), &shortCount, sizeof(plat::RAWINPUTDEVICELIST)),
              static_cast<UINT>(-1));
    EXPECT_EQ(shortCount, 3u);
}

TEST(RawInputTest, ReportsOfARegisteredUsageReachTheWindowWithTheirIdFirst) {
    test::ScopedHidraw hidraw;
    hidraw->Add(Pedal("/dev/hidraw7"));
    RawInputWindow window;
    ASSERT_TRUE(Register(0x0C, 0x01, plat::RIDEV_INPUTSINK, window.Get()));
    const BYTE pressed[] = {1, 0, 0};
    ASSERT_EQ(hidraw->Send("/dev/hidraw7", pressed), 1u) << "the registration opened the device once";
    ASSERT_TRUE(window.WaitForRecords(1));

    const std::vector<BYTE>& record = window.Records()[0];
    // A record is at least as large as RAWINPUT, even where the four report bytes would end
    // earlier; only a longer report makes it grow.
    ASSERT_EQ(record.size(), std::max(sizeof(plat::RAWINPUT), kHidBytesOffset + 4));
    plat::RAWINPUT input;
    // Only the fixed part before the report bytes is copied into the structure; the report is
    // compared from the record itself further down.
    std::memcpy(static_cast<void*>(&input), record.data(), kHidBytesOffset);
    EXPECT_EQ(input.header.dwType, plat::RIM_TYPEHID);
    EXPECT_EQ(input.header.dwSize, record.size());
    EXPECT_EQ(input.header.hDevice, DeviceList()[2].hDevice);
    EXPECT_EQ(input.data.hid.dwSizeHid, 4u);
    EXPECT_EQ(input.data.hid.dwCount, 1u);
    // The three bytes sent, 1 0 0, arrive as four, because a report id of 0 is put in front. That
    // is why dwSizeHid is 4 above.
    EXPECT_EQ(std::vector<BYTE>(record.begin() + kHidBytesOffset, record.begin() + kHidBytesOffset + 4),
              (std::vector<BYTE>{0, 1, 0, 0}));

    // A removal names the usage only and takes no window.
    ASSERT_TRUE(Register(0x0C, 0x01, plat::RIDEV_REMOVE, nullptr));
    EXPECT_EQ(hidraw->Send("/dev/hidraw7", pressed), 0u) << "the removal closed the device";
}

TEST(RawInputTest, DevicesOfOtherUsagesAreNotOpened) {
    test::ScopedHidraw hidraw;
    hidraw->Add(Pedal("/dev/hidraw7"));
    RawInputWindow window;
    // The pedal reports usage page 0x0C, so a registration for 0xFF00 must leave it closed, and
    // the report sent below reaches nobody.
    ASSERT_TRUE(Register(0xFF00, 0x01, plat::RIDEV_INPUTSINK, window.Get()));
    const BYTE pressed[] = {1, 0, 0};
    EXPECT_EQ(hidraw->Send("/dev/hidraw7", pressed), 0u);
    ASSERT_TRUE(Register(0xFF00, 0x01, plat::RIDEV_REMOVE, nullptr));
}

TEST(RawInputTest, RegistrationsNeedAWindow) {
    EXPECT_FALSE(Register(0x0C, 0x01, plat::RIDEV_INPUTSINK, nullptr));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_WINDOW_HANDLE);
    const plat::RAWINPUTDEVICE device{0x0C, 0x01, 0, nullptr};
    // A structure size that is one byte short is refused.
    EXPECT_FALSE(plat::RegisterRawInputDevices(&device, 1, sizeof(device) - 1));
}

TEST(RawInputTest, ARecordIsReadOnce) {
    test::ScopedHidraw hidraw;
    hidraw->Add(Pedal("/dev/hidraw7"));
    std::vector<plat::HRAWINPUT> handles;
    // Unlike RawInputWindow, this handler only keeps the handle and leaves the record unread, so
    // that the test can control each read itself.
    test::Handler keep = [&](plat::HWND, UINT message, plat::WPARAM, plat::LPARAM lParam, bool& handled) {
        if (message == plat::WM_INPUT) {
            handles.push_back(reinterpret_cast<plat::HRAWINPUT>(lParam));
            handled = true;
        }
        return plat::LRESULT{0};
    };
    const plat::HWND window = test::CreateTestWindow(&keep);
    ASSERT_TRUE(Register(0x0C, 0x01, plat::RIDEV_INPUTSINK, window));
    const BYTE pressed[] = {1, 0, 0};
    hidraw->Send("/dev/hidraw7", pressed);
    ASSERT_TRUE(test::Eventually([&] {
        plat::MSG msg;
        while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
            plat::DispatchMessage(&msg);
        }
        return !handles.empty();
    }));
    // The record has already been delivered, and it stays readable after its registration is gone.
    Register(0x0C, 0x01, plat::RIDEV_REMOVE, nullptr);

    plat::RAWINPUTHEADER header;
    UINT size = sizeof(header);
    EXPECT_EQ(plat::GetRawInputData(handles[0], plat::RID_HEADER, &header, &size, sizeof(header)), sizeof(header));
    EXPECT_EQ(header.dwType, plat::RIM_TYPEHID) << "the header alone leaves the record";
    // One byte too few: the read fails but does not use up the record, so the next call with
    // enough room still succeeds.
    std::vector<BYTE> record(sizeof(plat::RAWINPUT) - 1);
    size = static_cast<UINT>(record.size());
    EXPECT_EQ(plat::GetRawInputData(handles[0], plat::RID_INPUT, record.data(), &size, sizeof(header)),
              static_cast<UINT>(-1));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INSUFFICIENT_BUFFER);
    record.resize(sizeof(plat::RAWINPUT));
    size = static_cast<UINT>(record.size());
    EXPECT_EQ(plat::GetRawInputData(handles[0], plat::RID_INPUT, record.data(), &size, sizeof(header)), size);
    // The full read above consumed the record, so the same handle is now invalid.
    EXPECT_EQ(plat::GetRawInputData(handles[0], plat::RID_INPUT, record.data(), &size, sizeof(header)),
              static_cast<UINT>(-1));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_HANDLE);
    plat::DestroyWindow(window);
}

}  // namespace
