#include "app/HeadlessHotKeys.h"

#include <cstdint>
#include <vector>

#include "audio/vocabulary/CHotKeyDataHID.h"
#include "platform/input/RawInput.h"

std::unique_ptr<HeadlessHotKeys> HeadlessHotKeys::Create(plat::HWND window, const std::shared_ptr<IHotKeyData>& speak,
                                                         std::function<void(bool)> onSpeak) {
    const auto hid = std::dynamic_pointer_cast<CHotKeyDataHID>(speak);
    if (!hid || hid->IsEmpty()) {
        return nullptr;
    }
    return std::make_unique<HeadlessHotKeys>(window, speak, std::move(onSpeak));
}

HeadlessHotKeys::HeadlessHotKeys(plat::HWND window, const std::shared_ptr<IHotKeyData>& speak,
                                 std::function<void(bool)> onSpeak)
    : m_manager(window) {
    m_manager.AddHotKey(speak, std::move(onSpeak), nullptr);
}

void HeadlessHotKeys::OnRawInput(plat::LPARAM lParam) {
    const auto handle = reinterpret_cast<plat::HRAWINPUT>(lParam);
    plat::UINT size = 0;
    plat::GetRawInputData(handle, plat::RID_INPUT, nullptr, &size, sizeof(plat::RAWINPUTHEADER));
    std::vector<std::uint8_t> record(size);
    if (size < sizeof(plat::RAWINPUTHEADER) ||
        plat::GetRawInputData(handle, plat::RID_INPUT, record.data(), &size, sizeof(plat::RAWINPUTHEADER)) != size) {
        return;
    }
    m_manager.OnRawInput(record);
}
