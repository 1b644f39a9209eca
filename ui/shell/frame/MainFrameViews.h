#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/controller/ClientViews.h"

class CMainFrame;
namespace shell {
class PopUpNotices;
}

// The main window's client hooks: where the controller's window-facing operations reach the sign-in panel, the
// contacts window; the main window's own operations it overrides itself. The talk path stays the headless frame's until
// the main window's hot keys and talk button take it over.
//
// Threads: any; what a window shows goes to the UI thread through the main window's dispatcher, what is read comes
// from state the windows keep for other threads.
class MainFrameViews : public controller::ClientViews {
public:
    explicit MainFrameViews(CMainFrame& frame) : m_frame(frame) {}

    bool PressTalkOnActivePage(bool press) override;
    bool SetTransmitIndicator(bool on) override;

    // The contacts, conversations and items the controller reports changed (MainFrameContactViews.cpp).
    void RefreshContactViews() override;
    void SetContactsManager(bool manager) override;
    void OnConversationChanged(const std::shared_ptr<BUDDY_::CItem>& conversation, bool refreshAll) override;
    void OnItemChanged(const std::shared_ptr<BUDDY_::CItem>& item, bool refreshAll) override;
    void OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& item) override;
    // The item's row drawn again, and the history window while it is the view.
    void RefreshContact(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void RefreshAllContacts() override;
    void OnBuddyListBatchEnd() override;
    void SetGatewayStatusText(const std::wstring& text) override;

    void PostCallAlertWindow(bool force, bool close) override;
    // The sound devices are chosen again by the new settings, on the UI thread.
    void OnSettingsChanged() override;
    // On the UI thread.
    bool InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) override;

    // The history window (MainFrameHistory.cpp).
    bool ShowHistory(const std::shared_ptr<BUDDY_::CItem>& item) override;
    bool ShowContactHistory(const std::wstring& text) override;
    void CloseHistoryView() override;

    // The contacts window in front with the item selected; from any thread, done on the UI thread
    // (MainFrameActiveItem.cpp).
    bool ActivateContact(const std::shared_ptr<BUDDY_::CItem>& item) override;
    // The copy the UI thread keeps of the item of the frame's view; any thread.
    std::shared_ptr<BUDDY_::CItem> GetActiveItem() override;

    // Emergencies (MainFrameEmergency.cpp).
    void OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& emergency) override;
    void OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& emergency, bool quiet) override;
    int OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& emergency) override;
    bool ShowEmergencyList() override;

    // The status bar's report panes.
    void SetConnectionPane(int level, const std::wstring& text) override;
    void OnStorageMaintenanceProgress(bool running, int ignored, const std::string& key) override;
    void OnSignInDialogChanged(int ignored) override;

    // The chat window.
    void ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& item, bool activate) override;
    std::int64_t ChatHeartbeat() override;
    void SelectChatContact(const std::shared_ptr<CHistoryItem>& item, bool activate) override;

    // The desktop notifications besides messages', shown on the UI thread.
    void ShowContactNotification(int kind, const std::wstring& text) override;
    bool ShowItemNotification(int kind, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                              int frame) override;
    void OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& contact, bool success) override;
    void OnChannelAbuseReported(bool success, const std::wstring& error) override;
    void OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& item,
                            const std::shared_ptr<CLocationHistoryItem>& location) override;

    // The pending shared-image viewer's.
    bool OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& contact,
                               const std::shared_ptr<CHistoryItemImage>& image, const std::wstring& key) override;
    void OnSharedImageProgress(bool flag, const std::shared_ptr<CHistoryItemImage>& image) override;
    void OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& item) override;

    // Other windows' context menus, tracked for them on the UI thread (MainFrameTrackedMenus.cpp).
    int TrackPopupMenu(plat::HMENU menu, plat::HWND target, plat::POINT point) override;
    int TrackSubMenu(plat::HMENU menu, int index, plat::HWND target, plat::POINT point) override;

    // The history's question, posted to the main window (MainFrameStorageFailure.cpp).
    bool AskStorageFailure(const std::shared_ptr<history::StorageQuestion>& question) override;

    // The promotion banner's.
    std::wstring GetPromoText() override;
    void ClosePromoBanner() override;

    void SetSignInProgress(bool signingIn, bool keepInputsDisabled) override;
    void FillSignInDialog(const std::wstring& userName, const std::wstring& passwordDigest,
                          const std::set<std::wstring>& savedUsers) override;
    std::set<std::wstring> GetSignInDialogUsers() override;

private:
    // Posts `call` to the UI thread while the window is there.
    void OnFrameUi(std::function<void()> call);
    // Runs `call` with the notices of the pop-up on the UI thread, while the window and its pop-up are there.
    void WithNotices(std::function<void(shell::PopUpNotices&)> call);

    CMainFrame& m_frame;
};
