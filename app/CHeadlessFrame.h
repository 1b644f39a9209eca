#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/CMainFrameImpl.h"
#include "platform/ui/Messages.h"

// The client without windows: the controller on a UI thread whose message-only window takes the controller's
// hand-offs and runs the window-less steps of the main window: its post-create steps (the controller's Init, the
// automatic sign-in, the one-second timer), its one-second tick (the exit countdown, the activity check, the
// controller's tick), its Exit command (sign out, then quit) and its step at the end of a sign-out.
class CHeadlessFrame : public CMainFrameImpl {
public:
    // The logon job's end, handed from the serial runner's thread to the UI thread.
    static constexpr plat::UINT kSignInHiveDone = 0x8464;
    static constexpr plat::UINT_PTR kTickTimer = 302;
    static constexpr plat::WPARAM kExitCommand = 57665;

    explicit CHeadlessFrame(const std::string& serverConfigText = {});
    ~CHeadlessFrame() override;

    // Creates the window on the calling thread, which becomes the UI thread, and runs the post-create steps. The
    // start texts, when both are given, sign in in place of the stored account. False when the window cannot be
    // made.
    bool Create(const std::wstring& userName = {}, const std::wstring& passwordHash = {});
    // The UI thread's message loop, until the frame quits.
    int Run();
    plat::HWND GetWindow() const { return m_window; }

    void OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) override;
    void PostExitCommand() override;
    // On the thread that ended the session: the password the user chose not to keep is cleared, the history
    // manager closes, the settings are saved and an exit that waited for the sign-out quits.
    void OnSignedOutStep(bool failed, int reason) override;
    bool HasNetworkAdapter() override;
    std::string GetMachineId() override;
    std::vector<std::uint8_t> LoadCertificate(bool primary) override;
    std::wstring GetSystemInformationText() override;

    // The window procedure's body, on the UI thread.
    plat::LRESULT HandleMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

private:
    void SignInAtStart(const std::wstring& userName, const std::wstring& passwordHash);
    void OnTick();
    void OnExit();
    void TakeFinishedHives();

    // Read by the worker and the job runner when they hand something to the UI thread.
    std::atomic<plat::HWND> m_window{nullptr};
    // Set on the UI thread, read by the sign-out's end on the runner's.
    std::atomic<bool> m_exiting{false};
    // Seconds until the window closes by force after Exit; -1 while not counting.
    int m_exitCountdown = -1;
    std::mutex m_finishedLock;
    std::deque<std::pair<std::shared_ptr<CNetworkSigninHive>, bool>> m_finishedHives;
};
