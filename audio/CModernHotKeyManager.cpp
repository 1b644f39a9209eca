/*
 * Keeps bindings by id and feeds them from two paths: key states go into one shared table that the
 * bindings check, and HID reports are offered to them in turn. While learning is on, a report that
 * no binding takes becomes the learnt data, and the waiting window is told by a posted message.
 * Which HID devices deliver reports depends on the bindings present at the last registration, so
 * adding a HID binding registers again. The usages registered over time are gathered for removal
 * in the destructor.
 */
#include "audio/CModernHotKeyManager.h"

#include <vector>

#include "audio/CHIDHotKey.h"
#include "audio/CHotKey.h"
#include "audio/RawHidRecord.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/HidrawDevices.h"
#include "platform/input/RawInput.h"
#include "platform/ui/MessageQueue.h"

namespace {

// The original system's device walks stop here.
constexpr std::size_t kMaxDevices = 50;

// None both when the query fails and when the device is not a HID one, so callers need only one
// test.
std::optional<plat::RID_DEVICE_INFO_HID> HidInfo(plat::HANDLE device) {
    plat::RID_DEVICE_INFO info;
    plat::UINT size = sizeof(info);
    if (plat::GetRawInputDeviceInfo(device, plat::RIDI_DEVICEINFO, &info, &size) == static_cast<plat::UINT>(-1) ||
        info.dwType != plat::RIM_TYPEHID) {
        return std::nullopt;
    }
    return info.hid;
}

// The first call, with a null list, only yields the count that sizes the vector; the second fills
// it. An empty result stands for no devices as well as for a failed query.
std::vector<plat::RAWINPUTDEVICELIST> RawInputDevices() {
    plat::UINT count = 0;
    plat::GetRawInputDeviceList(nullptr, &count, sizeof(plat::RAWINPUTDEVICELIST));
    std::vector<plat::RAWINPUTDEVICELIST> devices(count);
    if (count == 0 || plat::GetRawInputDeviceList(devices.data(), &count, sizeof(plat::RAWINPUTDEVICELIST)) ==
                          static_cast<plat::UINT>(-1)) {
        return {};
    }
    devices.resize(count);
    return devices;
}

// A device string counts only when longer than one character.
void AppendName(std::string& name, const std::string& part) {
    if (part.size() > 1) {
        name += name.empty() ? part : " " + part;
    }
}

}  // namespace

CModernHotKeyManager::CModernHotKeyManager(plat::HWND mainWindow) : m_window(mainWindow) {
    RegisterRawInput(false, nullptr, 0);
}

// Covers the usages of all earlier registrations, not just the last one. A removal must carry a
// null window, or the system refuses it.
CModernHotKeyManager::~CModernHotKeyManager() {
    std::vector<plat::RAWINPUTDEVICE> removals;
    for (const Usage& usage : m_registered) {
        removals.push_back({usage.first, usage.second, plat::RIDEV_REMOVE, nullptr});
    }
    if (!removals.empty()) {
        plat::RegisterRawInputDevices(removals.data(), static_cast<plat::UINT>(removals.size()),
                                      sizeof(plat::RAWINPUTDEVICE));
    }
}

// Returns 0 when there is nothing to bind: null data, a simple value of 0 or an empty HID binding.
// The value callback is ignored here.
int CModernHotKeyManager::AddHotKey(const std::shared_ptr<IHotKeyData>& data, IHotKey::PressCallback pressCallback,
                                    IHotKey::ValueCallback) {
    std::unique_ptr<IHotKey> hotKey;
    const auto* hid = dynamic_cast<const CHotKeyDataHID*>(data.get());
    if (const auto* simple = dynamic_cast<const CHotKeyDataSimple*>(data.get()); simple && simple->GetValue() != 0) {
        const std::uint32_t value = simple->GetValue();
        // The low byte is the key and the bits from 16 up are the modifiers: 0x60041 gives key
        // 0x41 and modifiers 6, so the flags for 4 and 2 are set and those for 1 and 8 are not.
        const std::uint32_t modifiers = value >> 16;
        hotKey = std::make_unique<CHotKey>(static_cast<std::uint8_t>(value & 0xFF), modifiers & 4, modifiers & 2,
                                           modifiers & 1, modifiers & 8, std::move(pressCallback));
    } else if (hid && !hid->IsEmpty()) {
        hotKey = std::make_unique<CHIDHotKey>(*hid, std::move(pressCallback));
    } else {
        return 0;
    }
    hotKey->Enable(true);
    const int id = audio::NextHotKeyId();
    m_hotKeys[id] = std::move(hotKey);
    // Must follow the insertion into m_hotKeys, since registration looks there for the devices to
    // listen to. It also ends any learning in progress and drops the learnt data held here.
    if (hid) {
        RegisterRawInput(false, nullptr, 0);
    }
    return id;
}

bool CModernHotKeyManager::EnableHotKey(int id, bool on) {
    auto it = m_hotKeys.find(id);
    return it != m_hotKeys.end() && it->second->Enable(on);
}

bool CModernHotKeyManager::RemoveHotKey(int id) {
    return m_hotKeys.erase(id) > 0;
}

void CModernHotKeyManager::SetKeyState(std::uint32_t virtualKey, bool down) {
    // Key 0 and keys beyond the table are ignored, which keeps the index below within bounds.
    if (virtualKey == 0 || virtualKey >= m_keys.size()) {
        return;
    }
    m_keys[virtualKey] = down;
    // Each binding gets the whole table rather than the changed key, so the table must be updated
    // first.
    for (auto& [id, hotKey] : m_hotKeys) {
        hotKey->CheckKeyState(m_keys);
    }
}

void CModernHotKeyManager::OnRawInput(std::span<const std::uint8_t> record) {
    const auto hid = audio::ReadRawHidRecord(record);
    const auto info = hid ? HidInfo(hid->device) : std::nullopt;
    if (!info) {
        return;
    }
    const auto report = hid->reports;
    // The first binding in id order that takes the report ends the search, so a button already
    // bound is not learnt again.
    for (auto& [id, hotKey] : m_hotKeys) {
        if (hotKey->MatchReport(info->dwVendorId, info->dwProductId, info->dwVersionNumber, report)) {
            return;
        }
    }
    // Learning stays on after a report: the next one that no binding takes replaces the learnt
    // data and posts again. The message carries no data; the receiver fetches it with
    // TakeLearnedData.
    if (m_learning) {
        m_learned = std::make_shared<CHotKeyDataHID>(info->dwVendorId, info->dwProductId, info->dwVersionNumber,
                                                     CHotKeyDataHID::Report(report.begin(), report.end()));
        plat::PostMessage(m_learning->first, m_learning->second, 0, 0);
    }
}

// Drops the earlier learnt data at once, so it has to be taken before this is called again. Mouse
// and keyboard are requested every time, HID devices only when learning or when a binding names
// their vendor, product and version.
void CModernHotKeyManager::RegisterRawInput(bool learn, plat::HWND window, plat::UINT message) {
    m_learned.reset();
    std::vector<plat::RAWINPUTDEVICE> devices = {
        {plat::kUsagePageGenericDesktop, plat::kUsageMouse, plat::RIDEV_INPUTSINK, m_window},
        {plat::kUsagePageGenericDesktop, plat::kUsageKeyboard, plat::RIDEV_INPUTSINK, m_window}};
    const std::vector<plat::RAWINPUTDEVICELIST> present = RawInputDevices();
    // A list of 50 or more devices is passed over whole, leaving just the mouse and the keyboard.
    if (!present.empty() && present.size() < kMaxDevices) {
        for (const plat::RAWINPUTDEVICELIST& device : present) {
            const auto info = device.dwType == plat::RIM_TYPEHID ? HidInfo(device.hDevice) : std::nullopt;
            if (info && (learn || HasBindingFor(info->dwVendorId, info->dwProductId, info->dwVersionNumber))) {
                devices.push_back({info->usUsagePage, info->usUsage, plat::RIDEV_INPUTSINK, m_window});
            }
        }
    }
    // Usages are noted only after success, so the destructor removes what was really registered.
    // Being a set, m_registered holds a usage shared by two devices once.
    if (plat::RegisterRawInputDevices(devices.data(), static_cast<plat::UINT>(devices.size()),
                                      sizeof(plat::RAWINPUTDEVICE))) {
        for (const plat::RAWINPUTDEVICE& device : devices) {
            m_registered.insert({device.usUsagePage, device.usUsage});
        }
    }
    m_learning = learn ? std::optional(std::pair(window, message)) : std::nullopt;
}

std::wstring CModernHotKeyManager::GetHidDeviceName(const std::shared_ptr<IHotKeyData>& data) {
    const auto* hid = dynamic_cast<const CHotKeyDataHID*>(data.get());
    if (!hid) {
        return {};
    }
    std::string name;
    std::vector<plat::HidrawDevice> devices = plat::ListHidrawDevices();
    devices.resize(std::min(devices.size(), kMaxDevices));
    for (const plat::HidrawDevice& device : devices) {
        if (device.vendorId != hid->GetVendorId() || device.productId != hid->GetProductId()) {
            continue;
        }
        // Without this, the name of a second matching device would be appended to that of the
        // first.
        name.clear();
        AppendName(name, device.manufacturer);
        AppendName(name, device.product);
        if (device.versionNumber == hid->GetVersionNumber()) {
            break;
        }
    }
    return name.empty() ? L"<HID device>" : Utf8ToWide(name);
}

bool CModernHotKeyManager::HasBindingFor(std::uint32_t vendorId, std::uint32_t productId,
                                         std::uint32_t versionNumber) const {
    for (const auto& [id, hotKey] : m_hotKeys) {
        const auto data = std::dynamic_pointer_cast<CHotKeyDataHID>(hotKey->GetData());
        if (data && data->GetVendorId() == vendorId && data->GetProductId() == productId &&
            data->GetVersionNumber() == versionNumber) {
            return true;
        }
    }
    return false;
}
