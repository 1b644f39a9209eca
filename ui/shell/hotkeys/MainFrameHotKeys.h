#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"
#include "ui/kit/dialogs/IHotKeyHost.h"

class CClient;
class CHotKeyManager;
class IHotKeyData;
namespace plat {
struct RAWKEYBOARD;
struct RAWMOUSE;
}  // namespace plat

// The main window's global hot keys: the push-to-talk keys of the settings (ids 1 to 5) and the favourites' keys
// (101 to 109) registered through the hot-key manager, their presses turned into presses and releases of the contacts
// window's talk button or messages of their own, and the release timers that poll a registered key, whose release
// the system never reports. The window hands it its WM_HOTKEY, WM_TIMER and WM_INPUT. UI thread.
class MainFrameHotKeys : public IHotKeyHost {
public:
    // The release timers of the speak key, the lock key and a message the key itself started.
    static constexpr plat::UINT_PTR kSpeakReleaseTimer = 300;
    static constexpr plat::UINT_PTR kLockReleaseTimer = 301;
    static constexpr plat::UINT_PTR kTalkReleaseTimer = 306;
    static constexpr int kFirstFavourite = 101;
    static constexpr int kFavourites = 9;

    enum class Talk { Press, Release, Toggle };

    struct Services {
        CClient* client = nullptr;
        // The contacts window's talk button, driven from a key; nothing without the window.
        std::function<void(Talk action, bool onLock)> talk;
        // The names of the contacts window's selected items.
        std::function<std::vector<std::wstring>()> selectedNames;
        // Before a speak or lock press: the received call-alert window, when shown, selects its contact.
        std::function<void()> selectCallAlertContact;
        // The chat window's current contact; empty without one.
        std::function<std::wstring()> activeChatContact;
        // The manager of `window`'s keys: CreateHotKeyManager unless a test gives its own.
        std::function<std::unique_ptr<CHotKeyManager>(plat::HWND window)> makeManager;
    };

    MainFrameHotKeys(plat::HWND window, Services services);
    ~MainFrameHotKeys() override;
    MainFrameHotKeys(const MainFrameHotKeys&) = delete;
    MainFrameHotKeys& operator=(const MainFrameHotKeys&) = delete;

    // The keys of the settings: 1 to 4, 5 only with polyphony, then the favourites' family.
    void InstallFromSettings();
    // Unregisters the id's key; with `clearSetting` its setting (ids 1 to 5) keeps an empty key.
    void ClearHotKey(int id, bool clearSetting);
    // Whether the key can be registered now.
    bool TestHotKey(const std::shared_ptr<IHotKeyData>& key);

    void ClearHotKey(int id) override { ClearHotKey(id, false); }
    bool InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) override;
    void SetRawMouseHandler(MouseHandler handler) override;
    CHotKeyManager* GetHotKeyManager() override { return m_manager.get(); }

    void OnHotKey(plat::WPARAM id);
    // False for a timer that is not a release timer.
    bool OnTimer(plat::UINT_PTR id);
    void OnRawInput(plat::LPARAM handle);
    // Whether the id has a key registered.
    bool IsInstalled(int id) const { return m_registrations.count(id) != 0; }

private:
    struct Handlers {
        std::function<void(std::uint32_t value)> press;
        std::function<void(bool pressed)> raw;
    };
    Handlers HandlersOf(int id);
    void StoreSetting(int id, const std::shared_ptr<IHotKeyData>& key);

    void OnSpeakHotKey(std::uint32_t value);
    void OnLockHotKey(std::uint32_t value);
    void OnTalkKeyEvent(bool pressed, bool lock);
    void OnReplayHotKey();
    void OnChorusHotKey();
    void OnFavouriteHotKey(std::uint32_t value);
    void OnActiveContactHotKey(std::uint32_t value);
    // A message the key started (`started` non-null) goes on until the key is let go; else the error sound.
    void TalkUntilReleased(const std::shared_ptr<void>& started, std::uint32_t value);
    void StartReleaseTimer(plat::UINT_PTR id, std::uint32_t value);
    void OnRawKey(const plat::RAWKEYBOARD& key);
    void OnRawMouse(const plat::RAWMOUSE& mouse);
    bool IsSignedIn();
    bool SavesVoxContact();
    void StoreVoxContact();
    void ClearVoxContactAfter(bool voxWasActive);

    const plat::HWND m_window;
    const Services m_services;
    CClient& m_client;
    std::unique_ptr<CHotKeyManager> m_manager;
    // The manager's registration of each id.
    std::map<int, int> m_registrations;
    plat::UINT_PTR m_releaseTimer = 0;
    std::uint32_t m_watchedKey = 0;
    MouseHandler m_mouseHandler;
};
