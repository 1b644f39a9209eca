#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/controller/CClientCore.h"
#include "foundation/LogLevels.h"

// The controller as the main window derives from it: the controller core with the window-less forms of what the
// core asks of the main window and its dialogs. The main window overrides them; "while the main window exists"
// reads "while the controller runs".
class CMainFrameImpl : public controller::CClientCore {
public:
    explicit CMainFrameImpl(const std::string& serverConfigText = {}) : CClientCore(serverConfigText) {}
    // The threads that call the frame's operations end while the frame still exists, should a derived window not
    // have stopped them in its own destructor.
    ~CMainFrameImpl() override { StopNetworkAndExecutors(); }
    CMainFrameImpl(const CMainFrameImpl&) = delete;
    CMainFrameImpl& operator=(const CMainFrameImpl&) = delete;

    void PostRefreshStatus() override {}
    void OnSessionStateChanged(SessionState /*state*/) override {}
    void NotifySignInDialog(int /*code*/, bool /*retry*/) override {}
    void UpdateMenuState() override {}
    void UpdateNotificationCount() override {}
    void PostMessageNotification(int /*hide*/) override {}
    bool HasNetworkAdapter() override { return true; }
    // Without a window the exit is only requested: the worker and the tick see it.
    void PostExitCommand() override { SetExitRequested(); }
    void OnSignedOutStep(bool /*failed*/, int /*reason*/) override {}
    std::wstring GetSystemInformationText() override { return {}; }
    std::string GetMachineId() override { return {}; }
    std::vector<std::shared_ptr<BUDDY_::CItem>> GetSelectedContacts() override { return {}; }
    // Without windows there is no dialog to ask with: the alert counts as cancelled.
    bool AskCallAlert(const std::shared_ptr<BUDDY_::CItem>& /*item*/, std::wstring& /*text*/, bool& /*repeat*/,
                      int& /*level*/) override {
        return false;
    }
    // Idle away from available, busy or headphones while armed and outside radio-gateway mode; activity
    // restores the status that idle replaced. On the UI thread, from the activity detector.
    void OnIdleAway() override;
    void OnActivityBack() override;
    bool IsAutoAwayActive() const { return m_autoAwayActive; }
    bool IsHistoryPlaying() override { return false; }
    void ReleaseTalkButton() override {}
    // Without windows a warning is a log line.
    void ShowWarning(const std::wstring& text, const std::wstring& title) override {
        Log(&m_logger, kLogError, L"%s: %s", title, text);
    }

private:
    bool m_autoAwayActive = false;
    // What idle away replaced.
    CStatusRecord m_statusBeforeAway;
};
