#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "client/ClientTypes.h"
#include "platform/ui/Messages.h"

namespace history {
class StorageQuestion;
}

namespace controller {

// What the controller's window-facing operations hand to the windows: the controller forwards each of these client
// operations here and adds nothing of its own but where it says so. The defaults do nothing and answer false, zero or
// empty, which is all a program without windows shows; the main window's client hooks implement them in a class of
// their own, one source file per group below.
//
// Threads: each runs on the thread that called the client operation, which may be any of the layers' threads; an
// implementation hands what it shows to the UI thread through the dispatcher and answers from state it keeps.
class ClientViews {
public:
    virtual ~ClientViews() = default;

    // The contacts window: its lists, the active page and its talk button.
    virtual void RefreshContactViews() {}
    // Whether the contact list lets the user talk to contacts without their presence (the list's manager flag, which
    // the contacts window's talk button counts recipients with).
    virtual void SetContactsManager(bool /*manager*/) {}
    virtual void OnConversationChanged(const std::shared_ptr<BUDDY_::CItem>& /*conversation*/, bool /*refreshAll*/) {}
    virtual void OnItemChanged(const std::shared_ptr<BUDDY_::CItem>& /*item*/, bool /*refreshAll*/) {}
    virtual void OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}
    virtual void RefreshContact(const std::shared_ptr<BUDDY_::CItem>& /*item*/) {}
    virtual void RefreshAllContacts() {}
    virtual bool ActivateContact(const std::shared_ptr<BUDDY_::CItem>& /*item*/) { return false; }
    virtual std::shared_ptr<BUDDY_::CItem> GetActiveItem() { return {}; }
    virtual void UpdateActiveView() {}
    virtual bool GetViewFlag() { return false; }
    virtual void SetViewFlag(bool /*flag*/) {}
    virtual bool PressTalkOnActivePage(bool /*press*/) { return false; }
    virtual bool BringToFront(const std::shared_ptr<BUDDY_::CItem>& /*item*/) { return false; }
    virtual void OnBuddyListBatchEnd() {}
    virtual void OnModerationChanged(int /*a*/, int /*b*/, int /*c*/, int /*d*/, int /*e*/, int /*f*/, int /*g*/) {}

    // The history window and the pictures it shows.
    virtual bool ShowContactHistory(const std::wstring& /*text*/) { return false; }
    virtual bool ShowHistory(const std::shared_ptr<BUDDY_::CItem>& /*item*/) { return false; }
    virtual void CloseHistoryView() {}
    virtual void OnVoiceItemStarted(const std::shared_ptr<CHistoryItem>& /*item*/) {}
    virtual void OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& /*item*/) {}
    virtual void OnContentDelivered(const std::shared_ptr<CHistoryItem>& /*item*/, bool /*delivered*/) {}
    virtual void OnSharedImageProgress(bool /*flag*/, const std::shared_ptr<CHistoryItemImage>& /*image*/) {}
    virtual bool OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& /*contact*/,
                                       const std::shared_ptr<CHistoryItemImage>& /*image*/,
                                       const std::wstring& /*key*/) {
        return false;
    }

    // The chat window.
    virtual void ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& /*item*/, bool /*activate*/) {}
    virtual void SelectChatContact(const std::shared_ptr<CHistoryItem>& /*item*/, bool /*activate*/) {}
    virtual std::int64_t ChatHeartbeat() { return 0; }
    virtual void OnTextMessageSent(const std::shared_ptr<IPostage>& /*content*/) {}
    virtual void OnLocationSent(const std::shared_ptr<IPostage>& /*content*/) {}

    // Desktop notifications and the notices of the status bar; the controller logs a contact notification first.
    virtual void ShowContactNotification(int /*kind*/, const std::wstring& /*text*/) {}
    virtual bool ShowItemNotification(int /*kind*/, const std::shared_ptr<BUDDY_::CItem>& /*item*/,
                                      const std::wstring& /*text*/, int /*frame*/) {
        return false;
    }
    virtual void OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& /*contact*/, bool /*success*/) {}
    // The received-alert window: shown now (`force`), or, with `close`, refreshed while an alert is pending and
    // closed otherwise; asked by the controller itself whenever alerts leave the queue.
    virtual void PostCallAlertWindow(bool /*force*/, bool /*close*/) {}
    virtual void OnChannelAbuseReported(bool /*success*/, const std::wstring& /*error*/) {}
    virtual void OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& /*item*/,
                                    const std::shared_ptr<CLocationHistoryItem>& /*location*/) {}
    virtual void AddNotification(const std::wstring& /*text*/) {}
    virtual void AddInfoNotification(const std::wstring& /*text*/) {}
    virtual void ShowUpdateNotification(const std::wstring& /*text*/) {}

    // The main window: its menus, state, status bar panes, promotion banner and hot keys.
    virtual int TrackPopupMenu(plat::HMENU /*menu*/, plat::HWND /*target*/, plat::POINT /*point*/) { return 0; }
    virtual int TrackSubMenu(plat::HMENU /*menu*/, int /*index*/, plat::HWND /*target*/, plat::POINT /*point*/) {
        return 0;
    }
    virtual bool IsMainWindowIconic() { return false; }
    virtual bool ShowMainWindow(bool /*show*/) { return false; }
    virtual void RecreateWindows() {}
    virtual std::wstring GetPromoText() { return {}; }
    virtual void ClosePromoBanner() {}
    virtual bool InstallHotKey(int /*id*/, const std::shared_ptr<IHotKeyData>& /*key*/) { return false; }
    virtual void OnSettingsChanged() {}
    virtual void OnStorageMaintenanceProgress(bool /*running*/, int /*ignored*/, const std::string& /*key*/) {}
    // The status bar's connection pane: the meter's level (0 to 5) with its text, or hidden for an empty text.
    virtual void SetConnectionPane(int /*level*/, const std::wstring& /*text*/) {}
    virtual bool SetTransmitIndicator(bool /*on*/) { return false; }
    virtual void SetGatewayStatusText(const std::wstring& /*text*/) {}
    // Asks the user the history's question and answers it on the UI thread, or leaves it to its withdrawal; never
    // waits for the answer. False when there is no window to ask: the controller then answers itself.
    virtual bool AskStorageFailure(const std::shared_ptr<history::StorageQuestion>& /*question*/) { return false; }
    virtual void PostNop() {}

    // The dialogs: sign-in, channel password and invitation, emergencies.
    virtual std::shared_ptr<void> GetSignInObserver() { return {}; }
    virtual void SetSignInObserver(const std::shared_ptr<void>& /*observer*/) {}
    virtual void OnSignInDialogChanged(int /*ignored*/) {}
    // The sign-in panel: its progress (signing in; inputs kept disabled while a retry is pending), its fill with the
    // stored account, and the user names it lists.
    virtual void SetSignInProgress(bool /*signingIn*/, bool /*keepInputsDisabled*/) {}
    virtual void FillSignInDialog(const std::wstring& /*userName*/, const std::wstring& /*passwordDigest*/,
                                  const std::set<std::wstring>& /*savedUsers*/) {}
    virtual std::set<std::wstring> GetSignInDialogUsers() { return {}; }
    virtual bool AskChannelPassword(const std::shared_ptr<BUDDY_::CItem>& /*channel*/) { return false; }
    virtual void OnChannelInvite(const std::shared_ptr<BUDDY_::CItem>& /*inviter*/, const std::wstring& /*channelName*/,
                                 const std::string& /*passwordHash*/) {}
    virtual void OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& /*emergency*/) {}
    virtual int OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& /*emergency*/) { return 0; }
    virtual void OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& /*emergency*/, bool /*quiet*/) {}
    // The list of active emergencies; true when the user chose to leave emergency mode.
    virtual bool ShowEmergencyList() { return false; }

    // The main window's fixed answers and empty hooks, which keep their places.
    virtual bool FixedQueryA() { return true; }
    virtual bool FixedQueryC(int /*value*/) { return false; }
    virtual void EmptyHookE(int /*first*/, int /*second*/) {}
    virtual void EmptyHookF(int /*value*/) {}
    virtual void EmptyHookG(int /*a*/, int /*b*/, int /*c*/, int /*d*/, int /*e*/, int /*f*/, int /*g*/, int /*h*/) {}
    virtual void EmptyHookJ() {}
};

}  // namespace controller
