#pragma once

#include <memory>
#include <string>

#include "ui/contacts/lists/CContactsTabDlgBase.h"
#include "ui/contacts/lists/IContactsActions.h"
#include "ui/contacts/lists/ITabsCB.h"
#include "ui/kit/lists/CClientDialog.h"

// A client dialog that holds contact-list tabs.
class CTabsHost : public CClientDialog {
public:
    virtual std::shared_ptr<CContactsTabDlgBase> GetCurrentTab() = 0;
};

// The contacts window as the main window and the controller drive it: its client-dialog part, what it offers the
// outside (below), the actions on its current tab and what its tabs ask of it, all through one shared pointer.
// Called on the UI thread, but for SetGatewayStatusText.
class CContactsHost : public CTabsHost, public IContactsActions, public ITabsCB {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;
    using Snapshot = ITabsCB::Snapshot;

    // The list style: compact (true) or normal.
    virtual void SetCompactStyle(bool compact) = 0;
    // False while signed out or signing in.
    virtual void SetListAvailable(bool available) = 0;
    // The contacts tab's hint line, with its first text (true) or its second.
    virtual void SetContactsHint(bool first) = 0;
    virtual void PostToRecents() = 0;
    virtual void SetManager(bool manager) = 0;
    virtual void SetSigningOut(bool signingOut) = 0;
    // Any thread.
    virtual void SetGatewayStatusText(const std::wstring& text) = 0;
    // The talk button driven from outside (hot keys, radio inputs); `fromWindow` tells whether voice activation
    // pauses for the press.
    virtual void PressTalk(bool onLock, bool fromWindow) = 0;
    virtual void ReleaseTalk(bool onLock, bool fromWindow) = 0;
    virtual void ToggleTalk(bool onLock, bool fromWindow) = 0;
    virtual void CancelTalk() = 0;
    virtual void ResetTalkButton() = 0;
    virtual void ShowContactsTab() = 0;
    virtual void ShowSearchBar(bool show) = 0;
    virtual bool IsSearchBarVisible() = 0;
    // Keeps the user's selection across a new sign-in of the same user.
    virtual void SaveSelection() = 0;
    virtual bool RestoreSelection() = 0;
    // 10 while a channel's users are listed, else 2 on the recents tab, else 1.
    virtual int GetViewKind() = 0;
    virtual void OnSettingsChanged() = 0;
    // The controller's mixing mode changed: the tabs' mixing strips follow it.
    virtual void OnMixingModeChanged() = 0;
    // The promotion banner; an empty text hides it.
    virtual void SetBanner(const std::wstring& text, bool closable) = 0;
};
