/*
 * Routes keyboard, mouse and HID input to the windows registered for it, as WM_INPUT messages. A
 * registration first changes the map from usage to window and then brings the sources in line with
 * it: one display listener for keyboard and mouse, and one reader thread for each matching hidraw
 * device. The sources call Post from their own threads, which looks up the window, stores the
 * record and posts its handle. Device queries are answered from the table that the latest listing
 * left behind.
 */
#include "platform/input/RawInput.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/input/HidDescriptor.h"
#include "platform/input/HidrawDevices.h"
#include "platform/input/HidrawReader.h"
#include "platform/input/RawInputRecords.h"
#include "platform/input/XRawInput.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {

using detail::HidReportLayout;
using Usage = std::pair<WORD, WORD>;

constexpr Usage kKeyboard{kUsagePageGenericDesktop, kUsageKeyboard};
constexpr Usage kMouse{kUsagePageGenericDesktop, kUsageMouse};
// HID device handles follow the keyboard's and the mouse's; each path keeps its handle for the process's life.
constexpr std::uintptr_t kFirstHidHandle = 16;

struct KnownDevice {
    HANDLE handle;
    HidrawDevice device;
    HidReportLayout layout;
};

// The registrations of the process and what delivers them: the X display's raw events for the keyboard and the
// mouse, a reader per hidraw device of a registered usage. Registration calls are serialised by one mutex; the
// targets and the device table have a mutex of their own, which the delivering threads take to post, so that a
// reader can be stopped (and joined) while it delivers.
class RawInputRouter {
public:
    static RawInputRouter& Instance() {
        static auto* router = new RawInputRouter;
        return *router;
    }

    bool Register(const RAWINPUTDEVICE* devices, UINT count) {
        // Held for the whole call and taken before m_mutex. The delivering threads do not take it,
        // so they can finish while this call waits for them to stop.
        std::lock_guard calls(m_callMutex);
        {
            // Released before the updates below, which lock the same non-recursive mutex
            // themselves. Joining a reader with it held would deadlock with a Post waiting for it.
            std::lock_guard lock(m_mutex);
            for (UINT i = 0; i < count; ++i) {
                const Usage usage{devices[i].usUsagePage, devices[i].usUsage};
                // Entries apply in order, so the last one for a usage wins; removing a usage that
                // is not registered does nothing.
                if (devices[i].dwFlags & RIDEV_REMOVE) {
                    m_targets.erase(usage);
                } else {
                    m_targets[usage] = devices[i].hwndTarget;
                }
            }
        }
        UpdateDisplayInput();
        UpdateReaders();
        return true;
    }

    std::vector<KnownDevice> Devices() {
        // Done before locking, since listing opens and queries devices, and Post would have to
        // wait meanwhile.
        std::vector<HidrawDevice> present = ListHidrawDevices();
        std::lock_guard lock(m_mutex);
        m_devices.clear();
        for (HidrawDevice& device : present) {
            // The handle is 16 plus the path's position: the third path ever seen gets 18, and
            // gets it again when the device comes back under that path.
            auto path = std::find(m_paths.begin(), m_paths.end(), device.path);
            if (path == m_paths.end()) {
                path = m_paths.insert(m_paths.end(), device.path);
            }
            const auto handle =
                reinterpret_cast<HANDLE>(kFirstHidHandle + static_cast<std::uintptr_t>(path - m_paths.begin()));
            const HidReportLayout layout = detail::ParseHidReportDescriptor(device.reportDescriptor);
            m_devices.push_back({handle, std::move(device), layout});
        }
        // Returned as a copy, so that callers can go through it without the lock.
        return m_devices;
    }

    std::optional<KnownDevice> Device(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        for (const KnownDevice& known : m_devices) {
            if (known.handle == handle) {
                return known;
            }
        }
        return std::nullopt;
    }

private:
    void UpdateDisplayInput() {
        bool keyboard = false;
        bool mouse = false;
        {
            std::lock_guard lock(m_mutex);
            keyboard = m_targets.contains(kKeyboard);
            mouse = m_targets.contains(kMouse);
        }
        // Destroying the listener happens outside m_mutex, which its callback needs in Post.
        if (!keyboard && !mouse) {
            m_display.reset();
            return;
        }
        if (!m_display) {
            m_display = detail::XRawInput::Start([this](std::vector<BYTE> record) {
                RAWINPUTHEADER header;
                // The record starts with this header; it is copied out because a byte buffer
                // cannot simply be read as another type.
                std::memcpy(&header, record.data(), sizeof(header));
                Post(header.dwType == RIM_TYPEKEYBOARD ? kKeyboard : kMouse, std::move(record));
            });
        }
        // Start can yield nothing. The registration still succeeds then, and the next call to
        // Register tries again.
        if (m_display) {
            m_display->Select(keyboard, mouse);
        }
    }

    void UpdateReaders() {
        // Takes over the unwanted readers, whose destructors join their threads when this function
        // returns, at a point where m_mutex is not held.
        std::map<std::string, std::unique_ptr<detail::HidrawReader>> stopped;
        for (const KnownDevice& known : Devices()) {
            const Usage usage{known.layout.usagePage, known.layout.usage};
            // Keyboards and mice are left to the display listener; reading their hidraw nodes as
            // well would report the same input twice.
            const bool wanted =
                usage != kKeyboard && usage != kMouse && known.layout.inputReportBytes > 0 && IsRegistered(usage);
            auto reader = m_readers.find(known.device.path);
            if (!wanted && reader != m_readers.end()) {
                stopped.insert(m_readers.extract(reader));
            } else if (wanted && reader == m_readers.end()) {
                StartReader(known, usage);
            }
        }
        // Devices() has just rebuilt the table, so a handle missing from it belongs to a device
        // that is gone, and its reader goes too.
        std::erase_if(m_readers, [&](const auto& entry) { return !Device(HandleOfPath(entry.first)).has_value(); });
    }

    void StartReader(const KnownDevice& known, Usage usage) {
        UniqueFd fd = OpenHidrawDevice(known.device.path);
        // A device that cannot be opened is passed over without failing the registration. It gets
        // no entry in m_readers, so a later registration tries it again.
        if (!fd.IsValid()) {
            return;
        }
        // Copied for the lambda, which outlives the listing that known refers to.
        const HANDLE handle = known.handle;
        m_readers[known.device.path] = std::make_unique<detail::HidrawReader>(
            std::move(fd), known.layout,
            [this, handle, usage](std::vector<BYTE> report) { Post(usage, detail::HidRecord(handle, report)); });
    }

    bool IsRegistered(Usage usage) {
        std::lock_guard lock(m_mutex);
        return m_targets.contains(usage);
    }

    // The path must have been listed before, as those in m_readers have: for an unknown one the
    // result would be the next handle to be given out.
    HANDLE HandleOfPath(const std::string& path) {
        std::lock_guard lock(m_mutex);
        auto it = std::find(m_paths.begin(), m_paths.end(), path);
        return reinterpret_cast<HANDLE>(kFirstHidHandle + static_cast<std::uintptr_t>(it - m_paths.begin()));
    }

    // On a delivering thread.
    void Post(Usage usage, std::vector<BYTE> record) {
        HWND target = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // Looked up for each record, so a new target window takes effect at once, and a record
            // that arrives after the removal is dropped.
            auto it = m_targets.find(usage);
            if (it == m_targets.end()) {
                return;
            }
            target = it->second;
        }
        const HRAWINPUT input = detail::StoreRawInput(std::move(record));
        // The message carries only the handle of the stored record, and both calls are made with
        // the mutex released.
        PostMessage(target, WM_INPUT, RIM_INPUT, reinterpret_cast<LPARAM>(input));
    }

    // Guards the two members below it, the input sources.
    std::mutex m_callMutex;
    std::unique_ptr<detail::XRawInput> m_display;
    std::map<std::string, std::unique_ptr<detail::HidrawReader>> m_readers;

    // Guards the three members below it, which the delivering threads and the device queries share
    // with registration.
    std::mutex m_mutex;
    std::map<Usage, HWND> m_targets;
    // Only appended to: handles are positions in it, so erasing or reordering would pass a handle
    // on to another device.
    std::vector<std::string> m_paths;
    std::vector<KnownDevice> m_devices;
};

}  // namespace

bool RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size) {
    if (!devices || count == 0 || size != sizeof(RAWINPUTDEVICE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // All entries are checked before any is applied, so one bad window leaves the registrations as
    // they were. Removals need no window.
    for (UINT i = 0; i < count; ++i) {
        if (!(devices[i].dwFlags & RIDEV_REMOVE) && !IsWindow(devices[i].hwndTarget)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
    }
    return RawInputRouter::Instance().Register(devices, count);
}

// Meant to be called twice: with a null list it stores the number of devices and returns 0, then
// it fills the caller's array. With three HID devices the number is 5; room for 4 fails, but still
// stores 5 for the next attempt.
UINT GetRawInputDeviceList(RAWINPUTDEVICELIST* list, UINT* count, UINT size) {
    constexpr UINT kFailed = static_cast<UINT>(-1);
    if (!count || size != sizeof(RAWINPUTDEVICELIST)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFailed;
    }
    std::vector<RAWINPUTDEVICELIST> entries = {{detail::KeyboardDeviceHandle(), RIM_TYPEKEYBOARD},
                                               {detail::MouseDeviceHandle(), RIM_TYPEMOUSE}};
    for (const KnownDevice& known : RawInputRouter::Instance().Devices()) {
        entries.push_back({known.handle, RIM_TYPEHID});
    }
    // Saved first, because the next statement replaces the caller's capacity with the number
    // needed.
    const UINT capacity = *count;
    *count = static_cast<UINT>(entries.size());
    if (!list) {
        return 0;
    }
    if (capacity < entries.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return kFailed;
    }
    std::copy(entries.begin(), entries.end(), list);
    return *count;
}

// A HID handle is known only if the latest listing, made by GetRawInputDeviceList or a
// registration, contained it. A null buffer or one too small gets the needed size back through
// size; on success the size is the return value.
UINT GetRawInputDeviceInfo(HANDLE device, UINT command, void* data, UINT* size) {
    constexpr UINT kFailed = static_cast<UINT>(-1);
    if (!size || command != RIDI_DEVICEINFO) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFailed;
    }
    RID_DEVICE_INFO info;
    info.cbSize = sizeof(info);
    if (device == detail::KeyboardDeviceHandle() || device == detail::MouseDeviceHandle()) {
        info.dwType = device == detail::KeyboardDeviceHandle() ? RIM_TYPEKEYBOARD : RIM_TYPEMOUSE;
    } else if (auto known = RawInputRouter::Instance().Device(device)) {
        info.dwType = RIM_TYPEHID;
        info.hid = {known->device.vendorId, known->device.productId, known->device.versionNumber,
                    known->layout.usagePage, known->layout.usage};
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        return kFailed;
    }
    if (!data) {
        *size = sizeof(info);
        return 0;
    }
    if (*size < sizeof(info)) {
        *size = sizeof(info);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return kFailed;
    }
    std::memcpy(data, &info, sizeof(info));
    return sizeof(info);
}

}  // namespace plat
