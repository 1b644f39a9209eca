/*
 * Ties key ids to actions: installing an id registers its key with the manager together with the
 * handlers HandlersOf picks for it. A press handler learns of the press but not of the release, so
 * the talking keys start a timer that polls the key and ends the talk once it is up. A raw handler
 * is told both edges and needs no timer. The timer paths share m_releaseTimer and m_watchedKey, so
 * one held key is followed at a time and further timed presses are dropped meanwhile.
 */
#include "ui/shell/hotkeys/MainFrameHotKeys.h"

#include "audio/CHotKeyManager.h"
#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CHiddenGroup.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageManager.h"
#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "ui/dialogs/options/FavouriteKeys.h"

namespace {

constexpr plat::UINT kReleasePollMs = 200;
constexpr int kErrorSound = 4;
constexpr int kSpeak = 1;
constexpr int kLock = 2;
constexpr int kReplay = 3;
constexpr int kActiveContact = 4;
constexpr int kChorus = 5;

// The low 16 bits carry the virtual key; whatever the high bits hold is dropped before the key is
// compared or polled.
std::uint32_t VirtualKeyOf(std::uint32_t value) {
    return value & 0xFFFF;
}

// A favourite's index by its key: keypad 1 to 9 or F1 to F9; -1 for any other key.
int FavouriteIndex(std::uint32_t virtualKey) {
    // Both ranges map to the same indexes: keypad 3 and F3 each give 2.
    for (const std::uint32_t first : {plat::VK_NUMPAD1, plat::VK_F1}) {
        if (virtualKey >= first && virtualKey < first + MainFrameHotKeys::kFavourites) {
            return static_cast<int>(virtualKey - first);
        }
    }
    return -1;
}

}  // namespace

MainFrameHotKeys::MainFrameHotKeys(plat::HWND window, Services services)
    : m_window(window), m_services(std::move(services)), m_client(*m_services.client) {
    // Reads the member, since the parameter has already been moved from.
    m_manager = m_services.makeManager ? m_services.makeManager(window) : CreateHotKeyManager(window);
}

MainFrameHotKeys::~MainFrameHotKeys() {
    if (m_releaseTimer != 0) {
        // A timer still running would go on sending WM_TIMER to the window after this object is
        // gone.
        plat::KillTimer(m_window, m_releaseTimer);
    }
}

// Does nothing without settings. An unset key is turned away by InstallHotKey, and each installed
// key of ids 1 to 5 is written back to the setting it came from.
void MainFrameHotKeys::InstallFromSettings() {
    const auto settings = m_client.GetSettings();
    if (!settings) {
        return;
    }
    InstallHotKey(kSpeak, settings->GetHotKeySpeak());
    InstallHotKey(kLock, settings->GetHotKeyLock());
    InstallHotKey(kReplay, settings->GetHotKeyReplay());
    InstallHotKey(kActiveContact, settings->GetHotKeyAC());
    if (settings->GetEnablePolyphony()) {
        InstallHotKey(kChorus, settings->GetHotKeyChorus());
    }
    const std::vector<std::uint32_t> keys = NAdvOpt::FavouriteKeys(static_cast<int>(settings->GetFavKeysMode()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The place in the list decides the id, so the first key gets 101 and the third 103.
        InstallHotKey(kFirstFavourite + static_cast<int>(i), std::make_shared<CHotKeyDataSimple>(keys[i]));
    }
}

// An id without a registration is no error, and its setting can still be emptied. Favourite ids
// have no setting of their own, so for them the flag changes nothing.
void MainFrameHotKeys::ClearHotKey(int id, bool clearSetting) {
    if (const auto it = m_registrations.find(id); it != m_registrations.end()) {
        m_manager->RemoveHotKey(it->second);
        m_registrations.erase(it);
    }
    if (clearSetting) {
        StoreSetting(id, std::make_shared<CHotKeyDataSimple>(0));
    }
}

bool MainFrameHotKeys::TestHotKey(const std::shared_ptr<IHotKeyData>& key) {
    return key && m_manager->CanRegister(key);
}

bool MainFrameHotKeys::InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) {
    if (!key || key->IsEmpty()) {
        return false;
    }
    // The id's old key goes first, so that an id holds one registration at most. If the new key
    // then fails to register, the id is left without a key, while the setting keeps its earlier
    // value because it is stored after success. A null or empty key has returned above and leaves
    // the old registration alone.
    ClearHotKey(id, false);
    const Handlers handlers = HandlersOf(id);
    if (!handlers.press) {
        return false;
    }
    const int registration = m_manager->AddHotKey(key, handlers.raw, handlers.press);
    // Zero stands for failure, so it must not get into m_registrations, where the presence of an
    // id means that its key is installed.
    if (registration == 0) {
        LogToClient(&m_client, kLogError, L"Global hotkey wasn't installed, GLE 0x%08x", plat::GetLastError());
        return false;
    }
    StoreSetting(id, key);
    m_registrations[id] = registration;
    return true;
}

void MainFrameHotKeys::SetRawMouseHandler(MouseHandler handler) {
    m_mouseHandler = std::move(handler);
}

// Pairs an id with what its key does: the press handler takes the key's value, the raw one takes
// down and up. The active contact and favourite keys have no raw handler. An unknown id gets an
// empty pair, which InstallHotKey recognises by the missing press handler.
MainFrameHotKeys::Handlers MainFrameHotKeys::HandlersOf(int id) {
    switch (id) {
        case kSpeak:
            return {[this](std::uint32_t value) { OnSpeakHotKey(value); },
                    [this](bool pressed) { OnTalkKeyEvent(pressed, false); }};
        case kLock:
            return {[this](std::uint32_t value) { OnLockHotKey(value); },
                    [this](bool pressed) { OnTalkKeyEvent(pressed, true); }};
        case kReplay:
            return {[this](std::uint32_t) { OnReplayHotKey(); },
                    [this](bool pressed) {
                        // The release is ignored, or one keystroke would replay the message twice.
                        if (pressed) {
                            OnReplayHotKey();
                        }
                    }};
        case kActiveContact:
            return {[this](std::uint32_t value) { OnActiveContactHotKey(value); }, nullptr};
        case kChorus:
            return {[this](std::uint32_t) { OnChorusHotKey(); },
                    [this](bool pressed) {
                        // Acting on the release as well would switch the mixing mode straight
                        // back.
                        if (pressed) {
                            OnChorusHotKey();
                        }
                    }};
        default:
            if (id >= kFirstFavourite && id < kFirstFavourite + kFavourites) {
                return {[this](std::uint32_t value) { OnFavouriteHotKey(value); }, nullptr};
            }
            return {};
    }
}

void MainFrameHotKeys::StoreSetting(int id, const std::shared_ptr<IHotKeyData>& key) {
    const auto settings = m_client.GetSettings();
    if (!settings) {
        return;
    }
    switch (id) {
        case kSpeak:
            settings->SetHotKeySpeak(key);
            break;
        case kLock:
            settings->SetHotKeyLock(key);
            break;
        case kReplay:
            settings->SetHotKeyReplay(key);
            break;
        case kActiveContact:
            settings->SetHotKeyAC(key);
            break;
        case kChorus:
            settings->SetHotKeyChorus(key);
            break;
        default:
            break;
    }
}

void MainFrameHotKeys::OnHotKey(plat::WPARAM id) {
    m_manager->OnHotKeyMessage(static_cast<int>(id));
}

// A running release timer means that a key is still being followed, so a repeat of the press ends
// here. The call-alert contact is selected before the talk starts, so that the talk can go to it.
void MainFrameHotKeys::OnSpeakHotKey(std::uint32_t value) {
    if (m_releaseTimer != 0) {
        return;
    }
    m_services.selectCallAlertContact();
    StartReleaseTimer(kSpeakReleaseTimer, value);
    m_services.talk(Talk::Press, false);
}

// Runs like the speak key, but toggles the lock. The contacts are stored after the toggle, because
// StoreVoxContact acts only if vox is active by then.
void MainFrameHotKeys::OnLockHotKey(std::uint32_t value) {
    if (m_releaseTimer != 0) {
        return;
    }
    m_services.selectCallAlertContact();
    StartReleaseTimer(kLockReleaseTimer, value);
    m_services.talk(Talk::Toggle, true);
    StoreVoxContact();
}

void MainFrameHotKeys::OnTalkKeyEvent(bool pressed, bool lock) {
    if (pressed) {
        m_services.selectCallAlertContact();
        m_services.talk(Talk::Toggle, lock);
        if (lock) {
            StoreVoxContact();
        }
        return;
    }
    // Read before the release, which may switch vox off; ClearVoxContactAfter needs both states to
    // notice the change.
    const bool voxWasActive = m_client.IsVoxActive();
    m_services.talk(Talk::Release, lock);
    if (lock) {
        ClearVoxContactAfter(voxWasActive);
    }
}

void MainFrameHotKeys::OnReplayHotKey() {
    if (const auto messages = m_client.GetMessageManager()) {
        messages->ReplayLastMessage();
    }
}

void MainFrameHotKeys::OnChorusHotKey() {
    m_client.SetMixingMode(!m_client.GetMixingMode());
}

// The key picks a member by its place in the favourites group: F3 gives index 2, the third member.
// With fewer members, no group or no list, nothing starts and TalkUntilReleased plays the error
// sound.
void MainFrameHotKeys::OnFavouriteHotKey(std::uint32_t value) {
    if (!IsSignedIn() || m_releaseTimer != 0) {
        return;
    }
    const int index = FavouriteIndex(VirtualKeyOf(value));
    if (index < 0) {
        return;
    }
    const auto list = m_client.GetBuddyList();
    const auto favourites = list ? list->GetFavourites() : nullptr;
    const auto members = favourites ? favourites->GetMembers() : std::vector<std::shared_ptr<BUDDY_::CItem>>{};
    std::shared_ptr<void> started;
    if (static_cast<std::size_t>(index) < members.size()) {
        std::wstring error;
        started = m_client.MessageOutBegin(members[static_cast<std::size_t>(index)], nullptr, error);
    }
    TalkUntilReleased(started, value);
}

void MainFrameHotKeys::OnActiveContactHotKey(std::uint32_t value) {
    if (!IsSignedIn() || m_releaseTimer != 0) {
        return;
    }
    const auto list = m_client.GetBuddyList();
    const std::wstring name = m_services.activeChatContact();
    // The list is searched only when there is a name, and a null contact ends in the error sound
    // as well.
    const auto contact = list && !name.empty() ? list->FindItem(name, true) : nullptr;
    std::shared_ptr<void> started;
    if (contact) {
        std::wstring error;
        started = m_client.MessageOutBegin(contact, nullptr, error);
    }
    TalkUntilReleased(started, value);
}

void MainFrameHotKeys::TalkUntilReleased(const std::shared_ptr<void>& started, std::uint32_t value) {
    if (started) {
        StartReleaseTimer(kTalkReleaseTimer, value);
    } else {
        m_client.PlayNotificationSound(kErrorSound);
    }
}

// If the timer can't be set, m_releaseTimer stays 0, so later presses are not blocked by a timer
// that would never end.
void MainFrameHotKeys::StartReleaseTimer(plat::UINT_PTR id, std::uint32_t value) {
    m_releaseTimer = plat::SetTimer(m_window, id, kReleasePollMs, nullptr) != 0 ? id : 0;
    m_watchedKey = VirtualKeyOf(value);
}

bool MainFrameHotKeys::OnTimer(plat::UINT_PTR id) {
    if (id != kSpeakReleaseTimer && id != kLockReleaseTimer && id != kTalkReleaseTimer) {
        return false;
    }
    // The message goes on while the key is down, and in gateway mode even after it is let go; the
    // timer then keeps running and asks again at the next tick.
    if ((plat::GetAsyncKeyState(static_cast<int>(m_watchedKey)) & plat::kKeyDown) != 0 || m_client.IsGatewayMode()) {
        return true;
    }
    plat::KillTimer(m_window, id);
    // Cleared before the talk is ended, so a press handled during that call is not dropped as a
    // repeat.
    m_releaseTimer = 0;
    m_watchedKey = 0;
    if (id == kSpeakReleaseTimer) {
        m_services.talk(Talk::Release, false);
    } else if (id == kLockReleaseTimer) {
        const bool voxWasActive = m_client.IsVoxActive();
        m_services.talk(Talk::Release, true);
        ClearVoxContactAfter(voxWasActive);
    } else {
        m_client.StopTransmit();
    }
    return true;
}

bool MainFrameHotKeys::IsSignedIn() {
    return m_client.GetSessionState() == SessionState::SignedIn;
}

bool MainFrameHotKeys::SavesVoxContact() {
    const auto settings = m_client.GetSettings();
    return settings && settings->GetSaveVoxState();
}

// Writes the selected names with a semicolon after each, so "anna" and "ben" become "anna;ben;".
// An empty selection stores an empty string.
void MainFrameHotKeys::StoreVoxContact() {
    if (!m_client.IsVoxActive() || !SavesVoxContact()) {
        return;
    }
    std::wstring names;
    for (const std::wstring& name : m_services.selectedNames()) {
        names += name + L";";
    }
    m_client.GetSettings()->SetVoxContact(WideToUtf8(names));
}

// Empties the stored contacts only when vox went from active to inactive; a release that leaves it
// on, or finds it already off, keeps them.
void MainFrameHotKeys::ClearVoxContactAfter(bool voxWasActive) {
    if (voxWasActive && !m_client.IsVoxActive() && SavesVoxContact()) {
        m_client.GetSettings()->SetVoxContact(std::string());
    }
}
