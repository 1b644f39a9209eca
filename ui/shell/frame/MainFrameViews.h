#pragma once

#include <memory>
#include <set>
#include <string>

#include "app/controller/ClientViews.h"

class CMainFrame;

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

    void RefreshContactViews() override;
    void RefreshAllContacts() override;
    void OnBuddyListBatchEnd() override;
    void SetGatewayStatusText(const std::wstring& text) override;

    void PostCallAlertWindow(bool force, bool close) override;
    // On the UI thread.
    bool InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) override;

    // The pending shared-image viewer's.
    bool OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& contact,
                               const std::shared_ptr<CHistoryItemImage>& image, const std::wstring& key) override;
    void OnSharedImageProgress(bool flag, const std::shared_ptr<CHistoryItemImage>& image) override;
    void OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& item) override;

    void SetSignInProgress(bool signingIn, bool keepInputsDisabled) override;
    void FillSignInDialog(const std::wstring& userName, const std::wstring& passwordDigest,
                          const std::set<std::wstring>& savedUsers) override;
    std::set<std::wstring> GetSignInDialogUsers() override;

private:
    CMainFrame& m_frame;
};
