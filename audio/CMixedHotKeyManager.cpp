/*
 * Splits hot-key work between two managers built for the same window. The binding's data picks the
 * manager when one is added or tested, while a later call with an id is offered to raw input first
 * and then to the system hot keys. Hot-key messages go only to the system side; key states, raw
 * records and learning go only to the raw side.
 */
#include "audio/CMixedHotKeyManager.h"

#include "audio/CHotKeyManagerW2K.h"
#include "audio/CModernHotKeyManager.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"

namespace {

// Values 1 to 6 are the mouse buttons, which only raw input reports.
constexpr std::uint32_t kLastMouseButton = 6;

}  // namespace

CMixedHotKeyManager::CMixedHotKeyManager(plat::HWND mainWindow)
    : m_registered(std::make_unique<CHotKeyManagerW2K>(mainWindow)),
      m_raw(std::make_unique<CModernHotKeyManager>(mainWindow)) {}

// The cast yields null for HID data and for a null pointer, so both fall to raw input, as do
// simple values 0 to 6. For example, 5 goes to raw input and 0x20041 to the system hot keys.
CHotKeyManager& CMixedHotKeyManager::ManagerOf(const std::shared_ptr<IHotKeyData>& data) {
    const auto* simple = dynamic_cast<const CHotKeyDataSimple*>(data.get());
    return simple && simple->GetValue() > kLastMouseButton ? *m_registered : *m_raw;
}

void CMixedHotKeyManager::OnHotKeyMessage(int id) {
    m_registered->OnHotKeyMessage(id);
}

int CMixedHotKeyManager::AddHotKey(const std::shared_ptr<IHotKeyData>& data, IHotKey::PressCallback pressCallback,
                                   IHotKey::ValueCallback valueCallback) {
    return ManagerOf(data).AddHotKey(data, std::move(pressCallback), std::move(valueCallback));
}

// An id does not tell its manager, so both are asked; this relies on the two never handing out the
// same id. The second is also asked when the first knows the id but returns false.
bool CMixedHotKeyManager::EnableHotKey(int id, bool on) {
    return m_raw->EnableHotKey(id, on) || m_registered->EnableHotKey(id, on);
}

bool CMixedHotKeyManager::RemoveHotKey(int id) {
    return m_raw->RemoveHotKey(id) || m_registered->RemoveHotKey(id);
}

void CMixedHotKeyManager::SetKeyState(std::uint32_t virtualKey, bool down) {
    m_raw->SetKeyState(virtualKey, down);
}

void CMixedHotKeyManager::OnRawInput(std::span<const std::uint8_t> record) {
    m_raw->OnRawInput(record);
}

void CMixedHotKeyManager::RegisterRawInput(bool learn, plat::HWND window, plat::UINT message) {
    m_raw->RegisterRawInput(learn, window, message);
}

bool CMixedHotKeyManager::CanRegister(const std::shared_ptr<IHotKeyData>& data) {
    return ManagerOf(data).CanRegister(data);
}

std::wstring CMixedHotKeyManager::GetHidDeviceName(const std::shared_ptr<IHotKeyData>& data) {
    return m_raw->GetHidDeviceName(data);
}

std::shared_ptr<CHotKeyDataHID> CMixedHotKeyManager::TakeLearnedData() {
    return m_raw->TakeLearnedData();
}

std::unique_ptr<CHotKeyManager> CreateHotKeyManager(plat::HWND mainWindow) {
    return std::make_unique<CMixedHotKeyManager>(mainWindow);
}
