#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/CMainFrameImpl.h"
#include "app/HeadlessHotKeys.h"
#include "app/HeadlessTalk.h"
#include "app/RemoteControlPump.h"
#include "platform/system/LogindWatcher.h"
#include "platform/ui/Messages.h"

// The client without windows: the controller on a UI thread whose message-only window takes the controller's
// hand-offs and runs the window-less steps of the main window: its post-create steps (the controller's Init, the
// automatic sign-in, the one-second timer), its one-second tick (the exit countdown, the activity check, the
// controller's tick, remote control with its scripted commands), its Exit command (sign out, then quit) and its step at
// the end of a sign-out. The main window is this frame with windows: it makes its own window and adds its windows'
// steps through the protected hooks, so that both frames share these steps rather than copy them.
class CHeadlessFrame : public CMainFrameImpl {
public:
    // The logon job's end, handed from the serial runner's thread to the UI thread.
    static constexpr plat::UINT kSignInHiveDone = 0x8464;
    // What the controller tells the current scripted command, handed to the UI thread.
    static constexpr plat::UINT kRoboCommandEvent = plat::WM_APP + 1;
    // The message notification's refresh (wParam kShowMessages, else the end of a message; lParam
    // kMessageNotificationCode), whose window-less step gives the queued incoming messages their turn.
    static constexpr plat::UINT kMessageNotification = 0x845B;
    static constexpr plat::WPARAM kShowMessages = 1;
    static constexpr plat::LPARAM kMessageNotificationCode = 66;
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
    // A remote-control command that no running instance received: run first, once the tick creates the receiver.
    void SetPendingCommand(std::string command) { m_remote.SetPendingCommand(std::move(command)); }
    plat::HWND GetWindow() const { return m_window; }
    // Without windows the terminal stands in for the sign-in dialog and the warning boxes: each failed sign-in
    // writes its error text to `output` on a line of its own, the first success says so once, and each warning
    // writes its title and text. Set before Create.
    void SetSignInReport(std::ostream* output) { m_signInReport = output; }

    void OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) override;
    void OnSignInOk(const std::string& address, int timeOffset, bool supernode, int protocolVersion) override;
    void SignInFailed(int code, const std::string& text) override;
    void PostExitCommand() override;
    // On the thread that ended the session: the password the user chose not to keep is cleared, the history
    // manager closes, the settings are saved and an exit that waited for the sign-out quits.
    void OnSignedOutStep(bool failed, int reason) override;
    // While signed in the machine waits for the sign-out before it sleeps.
    void OnSessionStateChanged(SessionState state) override;
    bool HasNetworkAdapter() override;
    std::string GetMachineId() override;
    std::vector<std::uint8_t> LoadCertificate(bool primary) override;
    std::wstring GetSystemInformationText() override;
    void OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void OnMessageOutConnected(const std::shared_ptr<BUDDY_::CItem>& recipient,
                               const std::shared_ptr<CAudioFilter>& encoder,
                               const std::shared_ptr<CAudioEncipher>& cipher, const std::string& messageId,
                               const std::string& uid, const CNetworkLocation& location, int kind, int priority,
                               const std::string& eid) override;
    void OnMessageOutConnectRefused(const std::shared_ptr<BUDDY_::CItem>& recipient, const std::string& messageId,
                                    const std::string& uid, bool needsNewId, const std::string& error,
                                    std::int64_t serverTime) override;
    void OnMessageOutInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                                 const std::wstring& newSpeaker) override;
    // Called on any thread; both hand over to the UI thread.
    void PostMessageNotification(int hide) override;
    void ReleaseTalkButton() override;
    void ShowWarning(const std::wstring& text, const std::wstring& title) override;

    // The message loop's filter, before a message is dispatched: true when it took the message.
    virtual bool PreTranslateMessage(plat::MSG& /*message*/) { return false; }
    // The window procedure's body, on the UI thread.
    virtual plat::LRESULT HandleMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                        plat::LPARAM lParam);

protected:
    // The frame window's class `name`, whose procedure is HandleMessage of the frame the window's user data holds.
    static bool RegisterFrameClass(const wchar_t* name);
    // What a frame with windows adds. The frame's window, made on the UI thread: here a message-only one.
    virtual plat::HWND MakeWindow();
    // The views the controller's window-facing operations go to: here the talk path alone.
    virtual controller::ClientViews& FrameViews() { return m_talk; }
    // The post-create steps around the controller's Init: the windows it shows before, their placing after.
    virtual void CreateWindowParts() {}
    virtual void PlaceWindowParts() {}
    // The push-to-talk keys, after the controller's Init: here a HID speak button alone.
    virtual void InstallHotKeys();
    // The tick's window steps, after the exit signals and before the controller's tick.
    virtual void TickWindowSteps() {}
    // A signal asked the program to end, as the end of the user's session does: here the Exit command.
    virtual void OnQueryEndSession() { PostExitCommand(); }
    // The Exit command: the exiting flag, the countdown and the sign-out; a frame with windows hides them first.
    virtual void OnExit();
    // Stops everything that calls the frame from other threads; the first step of each frame's destructor.
    void StopCallers();
    HeadlessTalk& Talk() { return m_talk; }
    // A session that ended by the user's sign-out (reason 0) or by another sign-in of the account (13) forgets the
    // password the user chose not to keep.
    bool ForgetsPassword(bool failed, int reason);
    bool IsExiting() const { return m_exiting; }

private:
    void SignInAtStart(const std::wstring& userName, const std::wstring& passwordHash);
    void OnTick();
    void TakeFinishedHives();
    // The machine goes to sleep: a signed-in session signs out, and signs in again about ten seconds after it woke.
    void OnPowerBroadcast(plat::WPARAM event);
    // logind's sleep and lock, posted to the window as the power and session messages.
    void WatchSystemEvents();
    // A line on the terminal; called on the logon's, the runners' and the UI thread.
    void ReportToTerminal(const std::string& line);

    // The talk button there is none of: presses from any thread start and end transmissions on the UI thread.
    HeadlessTalk m_talk{*this};
    // The HID button bound to speak, when there is one.
    std::unique_ptr<HeadlessHotKeys> m_hotKeys;
    std::unique_ptr<plat::LogindWatcher> m_systemEvents;
    // Read by the worker and the job runner when they hand something to the UI thread.
    std::atomic<plat::HWND> m_window{nullptr};
    // Set on the UI thread, read by the sign-out's end on the runner's.
    std::atomic<bool> m_exiting{false};
    bool m_callersStopped = false;
    // The session was signed out because the machine went to sleep.
    bool m_signedOutForSuspend = false;
    // Seconds until the window closes by force after Exit; -1 while not counting.
    int m_exitCountdown = -1;
    std::ostream* m_signInReport = nullptr;
    std::mutex m_reportLock;
    bool m_signedInReported = false;
    std::mutex m_finishedLock;
    std::deque<std::pair<std::shared_ptr<CNetworkSigninHive>, bool>> m_finishedHives;
    RemoteControlPump m_remote{*this, GetLog()};
};
