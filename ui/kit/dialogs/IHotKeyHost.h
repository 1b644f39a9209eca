#pragma once

#include <functional>
#include <memory>

#include "platform/kernel/Types.h"

class CHotKeyManager;
class IHotKeyData;

// What the hot-key options page asks of the window that owns the program's global hot keys (the main window; tests
// give a recording stand-in): registering and unregistering keys by id, the mouse buttons its raw input sees, and its
// hot-key manager. The page keeps the settings of the keys itself. Called on the UI thread.
class IHotKeyHost {
public:
    // Told of a mouse button the window's raw input saw: its virtual key and whether it went down.
    using MouseHandler = std::function<void(plat::UINT virtualKey, bool pressed)>;

    virtual ~IHotKeyHost() = default;

    // Unregisters the key registered as hot key `id`.
    virtual void ClearHotKey(int id) = 0;
    // Registers `key` with its handlers as hot key `id`, in place of the id's old key; false (logged by the window)
    // when it could not be registered.
    virtual bool InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) = 0;
    // From now on mouse buttons go to `handler`; an empty handler for none.
    virtual void SetRawMouseHandler(MouseHandler handler) = 0;
    // The window's hot-key manager, which tests keys, learns HID buttons and names them; null without one.
    virtual CHotKeyManager* GetHotKeyManager() = 0;
};
