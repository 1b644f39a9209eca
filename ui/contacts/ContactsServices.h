#pragma once

#include <functional>
#include <memory>

#include "platform/kernel/Time.h"

class CClient;
class CHistoryManager;
class CUserSettingsWin32;

namespace BUDDY_ {
class CBuddyList;
}

namespace kit {
class UiThread;
}

namespace contactsui {

// What every window of the contact lists takes in place of the main frame: the controller, the UI-thread
// dispatcher, the settings store, and getters for what the controller replaces at sign-in (the contact list and
// the history) and for the clock.
struct ContactsServices {
    CClient* client = nullptr;
    kit::UiThread* uiThread = nullptr;
    std::shared_ptr<CUserSettingsWin32> settings;
    std::function<std::shared_ptr<BUDDY_::CBuddyList>()> buddyList;
    std::function<std::shared_ptr<CHistoryManager>()> historyManager;
    std::function<plat::FILETIME()> now;

    // Every member set; a window checks it at construction.
    bool IsComplete() const;
};

// The record of `client`: its settings, its contact list and history as they are at each call, the layer's clock.
ContactsServices MakeContactsServices(CClient& client, kit::UiThread& uiThread);

}  // namespace contactsui
