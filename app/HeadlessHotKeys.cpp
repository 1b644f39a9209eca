/*
 * Binds a HID speak button to a callback and passes it the raw input the window receives; for
 * other kinds of speak key there is no object at all.
 */
#include "app/HeadlessHotKeys.h"

#include <cstdint>
#include <vector>

#include "audio/RawHidRecord.h"
#include "audio/vocabulary/CHotKeyDataHID.h"

std::unique_ptr<HeadlessHotKeys> HeadlessHotKeys::Create(plat::HWND window, const std::shared_ptr<IHotKeyData>& speak,
                                                         std::function<void(bool)> onSpeak) {
    // The cast gives null for a null `speak` as well as for another kind of key, so one test
    // covers both.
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
    const std::vector<std::uint8_t> record = audio::TakeRawInputRecord(lParam);
    if (!record.empty()) {
        m_manager.OnRawInput(record);
    }
}
