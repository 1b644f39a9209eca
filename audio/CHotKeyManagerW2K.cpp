/*
 * Keeps a map from binding id to hot key in step with what is registered for the main window. The
 * id in a hot key message finds the key to press, which then calls its value callback; the press
 * callback is not used here.
 */
#include "audio/CHotKeyManagerW2K.h"

#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "platform/input/HotKeys.h"
#include "platform/system/SystemVersion.h"

namespace {

// MOD_NOREPEAT is known from Windows 7 (6.1) on.
bool SystemKnowsNoRepeat() {
    plat::OSVERSIONINFOEXW version;
    // The call reads this size to tell which version structure it was given, so it is set first.
    version.dwOSVersionInfoSize = sizeof(version);
    // Version 6.1 gives 61 and passes, 6.0 gives 60 and does not; 10.0 gives 100.
    return plat::RtlGetVersion(&version) && version.dwMajorVersion * 10 + version.dwMinorVersion > 60;
}

std::uint32_t SimpleValue(const std::shared_ptr<IHotKeyData>& data) {
    const auto* simple = dynamic_cast<const CHotKeyDataSimple*>(data.get());
    // Data of another type gives 0, the same as an empty value, and both callers refuse 0.
    return simple ? simple->GetValue() : 0;
}

}  // namespace

CHotKeyManagerW2K::~CHotKeyManagerW2K() {
    for (const auto& [id, hotKey] : m_hotKeys) {
        plat::UnregisterHotKey(m_window, id);
    }
}

void CHotKeyManagerW2K::OnHotKeyMessage(int id) {
    auto it = m_hotKeys.find(id);
    if (it != m_hotKeys.end() && !it->second->IsEmpty()) {
        it->second->Press();
    }
}

int CHotKeyManagerW2K::AddHotKey(const std::shared_ptr<IHotKeyData>& data, IHotKey::PressCallback,
                                 IHotKey::ValueCallback valueCallback) {
    const std::uint32_t value = SimpleValue(data);
    if (value == 0) {
        return 0;
    }
    const std::uint32_t modifiers = (value >> 16) | (SystemKnowsNoRepeat() ? plat::MOD_NOREPEAT : 0);
    const std::uint32_t virtualKey = value & 0xFFFF;
    const int id = audio::NextHotKeyId();
    if (!plat::RegisterHotKey(m_window, id, modifiers, virtualKey)) {
        return 0;
    }
    // Built from the modifiers as registered, so the value the callback gets can carry
    // MOD_NOREPEAT and differ from the one in `data`.
    auto hotKey = std::make_unique<CHotKeyW2K>(modifiers << 16 | virtualKey, std::move(valueCallback));
    hotKey->Enable(true);
    m_hotKeys[id] = std::move(hotKey);
    return id;
}

bool CHotKeyManagerW2K::EnableHotKey(int id, bool on) {
    auto it = m_hotKeys.find(id);
    // This switches only the callback; the combination stays registered with the system until the
    // binding is removed.
    return it != m_hotKeys.end() && it->second->Enable(on);
}

bool CHotKeyManagerW2K::RemoveHotKey(int id) {
    // Erasing first shows whether the id belongs to this manager, so an unknown id never reaches
    // the system call.
    if (m_hotKeys.erase(id) == 0) {
        return false;
    }
    plat::UnregisterHotKey(m_window, id);
    return true;
}

bool CHotKeyManagerW2K::CanRegister(const std::shared_ptr<IHotKeyData>& data) {
    const std::uint32_t value = SimpleValue(data);
    if (value == 0) {
        return false;
    }
    const int id = audio::NextHotKeyId();
    if (!plat::RegisterHotKey(m_window, id, value >> 16, value & 0xFFFF)) {
        return false;
    }
    plat::UnregisterHotKey(m_window, id);
    return true;
}
