/*
 * Runs the client on one UI thread whose window is the meeting point for the other threads: they
 * post a message, some after queuing an item under a lock, and HandleMessage does the work when
 * Run dispatches it. Create has to come before Run, since it makes the window, stores the frame in
 * its user data and starts the timer that drives OnTick. Quitting ends in one path: WM_CLOSE
 * destroys the window, and its WM_DESTROY posts the quit message that ends Run. The destructor
 * first stops whatever calls in from other threads and then takes the window down.
 */
#include "app/CHeadlessFrame.h"

#include <algorithm>

#include "foundation/CUserSettingsWin32.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkList.h"
#include "net/NetworkDeviceId.h"
#include "platform/input/RawInput.h"
#include "platform/kernel/ExitSignals.h"
#include "platform/system/Resources.h"
#include "platform/system/SessionEvents.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace {

constexpr const wchar_t* kWindowClass = L"TalvikHeadlessFrame";
constexpr plat::UINT kTickMs = 1000;
constexpr plat::WORD kPrimaryCertificate = 357;
constexpr plat::WORD kSecondaryCertificate = 358;

}  // namespace

CHeadlessFrame::CHeadlessFrame(const std::string& serverConfigText) : CMainFrameImpl(serverConfigText) {
    InitSettingsAndLanguage();
}

CHeadlessFrame::~CHeadlessFrame() {
    StopCallers();
    // After a normal quit WM_DESTROY has already set m_window to null, so this only acts on a
    // frame whose loop did not run to its end.
    if (const plat::HWND window = m_window.exchange(nullptr); window != nullptr && plat::IsWindow(window)) {
        // Without the user data the window procedure falls back to DefWindowProc, so the
        // WM_DESTROY that DestroyWindow sends does not reach HandleMessage of a frame that is
        // being destroyed.
        plat::SetWindowLongPtr(window, plat::GWLP_USERDATA, 0);
        plat::DestroyWindow(window);
    }
}

void CHeadlessFrame::StopCallers() {
    // A derived frame's destructor calls this while its own members still exist, and this class's
    // destructor calls it again; the flag makes the second call do nothing.
    if (std::exchange(m_callersStopped, true)) {
        return;
    }
    // Nothing may report into the window from here on: the sign-in is cancelled and the worker stops.
    CancelSignIn();
    RequestWorkerStop();
    // The views are members: the threads that call them hear from the controller's own views from here on.
    SetViews(nullptr);
    // With a null window HeadlessTalk::Post returns false instead of posting.
    m_talk.SetWindow(nullptr);
    m_remote.SetWindow(nullptr, 0);
    m_hotKeys.reset();
    // The base destructor stops these too, but by then this class's members, which the callbacks
    // lock and post through, would be gone.
    StopNetworkAndExecutors();
    // Last: the session's state, which holds and releases the inhibitor, changed on the threads stopped above.
    m_systemEvents.reset();
}

void CHeadlessFrame::WatchSystemEvents() {
    const plat::HWND window = m_window;
    // The callback holds a copy of the window handle and not the frame, so an event that arrives
    // late does not touch the frame's members.
    auto watcher = std::make_unique<plat::LogindWatcher>(
        [window](plat::UINT message, plat::WPARAM event) { plat::PostMessage(window, message, event, 0); });
    std::string error;
    // The watcher is kept only once it has started; otherwise m_systemEvents stays null and
    // OnSessionStateChanged has no sleep delay to hold or release.
    if (watcher->Start(&error)) {
        m_systemEvents = std::move(watcher);
    } else {
        Log(GetLog(), kLogInfo, L"System events: %s; the machine's sleep and the screen lock are not told",
            Utf8ToWide(error));
    }
}

// The sign-out that a sleep asks for has been sent once signed out.
void CHeadlessFrame::OnSessionStateChanged(SessionState state) {
    CMainFrameImpl::OnSessionStateChanged(state);
    if (!m_systemEvents) {
        return;
    }
    // States between these two leave the delay as it is, so it stays held while a sign-out is
    // still under way.
    if (state == SessionState::SignedIn) {
        m_systemEvents->HoldSleepDelay();
    } else if (state == SessionState::SignedOut) {
        m_systemEvents->ReleaseSleepDelay();
    }
}

plat::HWND CHeadlessFrame::MakeWindow() {
    if (!RegisterFrameClass(kWindowClass)) {
        return nullptr;
    }
    return plat::CreateWindowEx(0, kWindowClass, L"", 0, 0, 0, 0, 0, plat::HWND_MESSAGE, 0, nullptr);
}

bool CHeadlessFrame::RegisterFrameClass(const wchar_t* name) {
    plat::WNDCLASS windowClass;
    // A class name can be registered once, so a second window of the same class reuses it. That
    // works because the procedure captures no frame and finds it through each window's user data.
    if (plat::GetClassInfo(name, &windowClass)) {
        return true;
    }
    windowClass.lpfnWndProc = [](plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
        auto* frame = reinterpret_cast<CHeadlessFrame*>(plat::GetWindowLongPtr(window, plat::GWLP_USERDATA));
        // Messages sent during window creation arrive before Create has stored the frame, and the
        // destructor clears it again; the default procedure answers in both cases.
        if (frame == nullptr) {
            return plat::DefWindowProc(window, message, wParam, lParam);
        }
        return frame->HandleMessage(window, message, wParam, lParam);
    };
    windowClass.lpszClassName = name;
    return plat::RegisterClass(&windowClass);
}

bool CHeadlessFrame::Create(const std::wstring& userName, const std::wstring& passwordHash) {
    const plat::HWND window = MakeWindow();
    if (window == nullptr) {
        return false;
    }
    plat::SetWindowLongPtr(window, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(this));
    // From here on other threads can post to the window; what they post waits in the queue until
    // Run dispatches it.
    m_window = window;
    m_talk.SetWindow(window);
    m_remote.SetWindow(window, kRoboCommandEvent);
    SetViews(&FrameViews());
    CreateWindowParts();
    Init();
    PlaceWindowParts();
    // There is no talk button whose lock switches voice activation: its setting alone decides.
    SetVoxSwitch(true, false);
    InstallHotKeys();
    // This comes before the sign-in so that the change to SignedIn finds a watcher and can take
    // the sleep delay.
    WatchSystemEvents();
    SignInAtStart(userName, passwordHash);
    plat::SetTimer(window, kTickTimer, kTickMs, nullptr);
    return true;
}

void CHeadlessFrame::InstallHotKeys() {
    // The result is null when speak is not bound to a HID button, which is why WM_INPUT tests it.
    // From idle, a press starts a transmission and the release ends it. If a transmission is
    // already running, the press ends it and the release finds nothing left to stop.
    m_hotKeys = HeadlessHotKeys::Create(m_window, GetSettings()->GetHotKeySpeak(), [this](bool pressed) {
        if (pressed) {
            m_talk.ToggleTalk();
        } else {
            m_talk.OnTalkPress(false);
        }
    });
}

void CHeadlessFrame::SignInAtStart(const std::wstring& userName, const std::wstring& passwordHash) {
    const auto settings = GetSettings();
    const bool started = !userName.empty() && !passwordHash.empty();
    // With neither a settings file nor both start texts there is no account to use, so the frame
    // starts signed out.
    if (!settings->SettingsFileExists() && !started) {
        return;
    }
    std::wstring name = userName;
    std::wstring password = passwordHash;
    // Each missing text is filled on its own: a given name "anna" with an empty hash keeps "anna"
    // and takes the stored password. With automatic sign-in off the hash stays empty and no
    // sign-in starts.
    if ((name.empty() || password.empty()) && settings->GetAutoLogin()) {
        name = name.empty() ? settings->GetUsername() : name;
        password = password.empty() ? settings->GetPassword() : password;
    }
    if (!name.empty() && !password.empty()) {
        SignInAgain(name, password);
    }
    std::fill(password.begin(), password.end(), L'\0');
}

int CHeadlessFrame::Run() {
    plat::MSG msg;
    while (plat::GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (!PreTranslateMessage(msg)) {
            plat::DispatchMessage(&msg);
        }
    }
    // The quit message makes GetMessage return 0 and carries the exit code in wParam, which is 0
    // when it comes from WM_DESTROY.
    return static_cast<int>(msg.wParam);
}

plat::LRESULT CHeadlessFrame::HandleMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                            plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_TIMER:
            if (wParam == kTickTimer) {
                OnTick();
            }
            return 0;
        case plat::WM_COMMAND:
            if (wParam == kExitCommand) {
                OnExit();
            }
            return 0;
        case kSignInHiveDone:
            TakeFinishedHives();
            return 0;
        case kRoboCommandEvent:
            m_remote.TakeEvents();
            return 0;
        case kMessageNotification:
            StartNextQueuedMessage();
            return 0;
        case HeadlessTalk::kTransmissionSwitch:
            m_talk.OnTransmissionSwitch(wParam != 0);
            return 0;
        case HeadlessTalk::kTalkPress:
            m_talk.OnTalkPress(wParam != 0);
            return 0;
        case plat::WM_POWERBROADCAST:
            OnPowerBroadcast(wParam);
            return 1;
        case plat::WM_INPUT:
            if (m_hotKeys) {
                m_hotKeys->OnRawInput(lParam);
            }
            return 0;
        case plat::WM_CLOSE:
            // Without windows to minimise, closing ends the frame.
            RequestWorkerStop();
            plat::DestroyWindow(window);
            return 0;
        // The window is forgotten before the loop ends: HeadlessTalk::Post,
        // PostMessageNotification and ReleaseTalkButton test for null and stop posting, and the
        // destructor does not destroy the window a second time.
        case plat::WM_DESTROY:
            m_talk.SetWindow(nullptr);
            m_remote.SetWindow(nullptr, 0);
            m_window = nullptr;
            plat::PostQuitMessage(0);
            return 0;
        default:
            return plat::DefWindowProc(window, message, wParam, lParam);
    }
}

void CHeadlessFrame::OnTick() {
    // At -1 the first test fails and nothing counts. After OnExit each tick takes one off, and the
    // tick from 1 to 0 posts WM_CLOSE, so the frame ends even if the sign-out does not report
    // back. At 0 the first test fails again, so the close is posted once per countdown.
    if (m_exitCountdown > 0 && --m_exitCountdown == 0) {
        plat::PostMessage(m_window, plat::WM_CLOSE, 0, 0);
    }
    // Once the exit has begun the signal is not even taken, so a further one cannot start the
    // countdown anew.
    if (!m_exiting && plat::TakeExitSignal()) {
        OnQueryEndSession();
    }
    // The headless frame does not ask the activity detector: without a display no input reaches it, and a user who
    // cannot be seen is not taken for one who went away.
    if (!m_exiting) {
        TickWindowSteps();
    }
    CheckVoxWatchdog();
    DispatcherSelfCheck();
    m_remote.Tick();
}

void CHeadlessFrame::OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& item) {
    CMainFrameImpl::OnContactUpdated(item);
    m_remote.Post([](CRoboCommandBase& command) { command.Step(); });
}

void CHeadlessFrame::OnMessageOutConnected(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                           const std::shared_ptr<CAudioFilter>& encoder,
                                           const std::shared_ptr<CAudioEncipher>& cipher, const std::string& messageId,
                                           const std::string& uid, const CNetworkLocation& location, int kind,
                                           int priority, const std::string& eid) {
    CMainFrameImpl::OnMessageOutConnected(recipient, encoder, cipher, messageId, uid, location, kind, priority, eid);
    // The lambda runs later, when the UI thread handles kRoboCommandEvent, so it captures a copy
    // of the pointer and not the reference parameter.
    m_remote.Post([recipient](CRoboCommandBase& command) { command.OnMessageConnected(recipient); });
}

void CHeadlessFrame::OnMessageOutConnectRefused(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                const std::string& messageId, const std::string& uid, bool needsNewId,
                                                const std::string& error, std::int64_t serverTime) {
    CMainFrameImpl::OnMessageOutConnectRefused(recipient, messageId, uid, needsNewId, error, serverTime);
    // The text is converted and stored in the lambda now, because the caller's string may be gone
    // when the command hears of the refusal.
    m_remote.Post([recipient, reason = Utf8ToWide(error)](CRoboCommandBase& command) {
        command.OnConnectRefused(recipient, reason);
    });
}

void CHeadlessFrame::OnMessageOutInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                                             const std::wstring& newSpeaker) {
    CMainFrameImpl::OnMessageOutInterrupted(message, newSpeaker);
    m_remote.Post(
        [message, newSpeaker](CRoboCommandBase& command) { command.OnMessageInterrupted(message, newSpeaker); });
}

void CHeadlessFrame::PostMessageNotification(int hide) {
    // The atomic is read once into a local; a second read after the test could give null if the
    // window is destroyed in between.
    if (const plat::HWND window = m_window) {
        // A hide of 0 becomes kShowMessages and any other value becomes 0. HandleMessage here
        // treats both alike and starts the next queued message.
        plat::PostMessage(window, kMessageNotification, hide == 0 ? kShowMessages : 0, kMessageNotificationCode);
    }
}

// Nobody is left to talk to: the talk path's button goes up, which ends the transmission that a press started.
void CHeadlessFrame::ReleaseTalkButton() {
    if (const plat::HWND window = m_window) {
        plat::PostMessage(window, HeadlessTalk::kTalkPress, 0, 0);
    }
}

void CHeadlessFrame::OnExit() {
    // The flag has to be set before SignOut: OnSignedOutStep may run on another thread and posts
    // WM_CLOSE only if it sees the flag.
    m_exiting = true;
    SetExitRequested();
    m_exitCountdown = kExitCountdownSeconds;
    // Signed out, the window closes at once; signed in, the close follows from OnSignedOutStep. In
    // a state between the two nothing is sent here, and the countdown closes the window if no
    // sign-out step does so earlier.
    const SessionState state = GetSessionState();
    if (state == SessionState::SignedOut) {
        plat::PostMessage(m_window, plat::WM_CLOSE, 0, 0);
    } else if (state == SessionState::SignedIn) {
        SignOut();
    }
}

bool CHeadlessFrame::ForgetsPassword(bool failed, int reason) {
    // With the setting on, (false, 13) gives true, while (true, 0) gives false: a failed end keeps
    // the password whatever its reason.
    return !failed && (reason == 0 || reason == 13) && GetSettings()->GetDontSavePassword();
}

void CHeadlessFrame::OnSignedOutStep(bool failed, int reason) {
    const auto settings = GetSettings();
    // The password is dropped before the save below, so that the saved settings include that
    // change.
    if (ForgetsPassword(failed, reason)) {
        ForgetStoredPassword();
    }
    ReleaseHistoryManager();
    settings->Save(L"");
    if (m_exiting) {
        plat::PostMessage(m_window, plat::WM_CLOSE, 0, 0);
    }
}

void CHeadlessFrame::OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) {
    {
        std::lock_guard lock(m_finishedLock);
        m_finishedHives.emplace_back(job, success);
    }
    // Posted after the job is in the queue, so the UI thread finds it there, and outside the lock,
    // so that thread need not wait for this one.
    plat::PostMessage(m_window, kSignInHiveDone, 0, 0);
}

void CHeadlessFrame::OnSignInOk(const std::string& address, int timeOffset, bool supernode, int protocolVersion) {
    CMainFrameImpl::OnSignInOk(address, timeOffset, supernode, protocolVersion);
    bool first = false;
    {
        std::lock_guard lock(m_reportLock);
        // The exchange returns the old value: false at the first success, which makes `first`
        // true, and true at later ones, such as the sign-in after a sleep, which are not reported.
        first = !std::exchange(m_signedInReported, true);
    }
    // ReportToTerminal takes m_reportLock itself and a std::mutex must not be locked twice by one
    // thread, so the report waits until the block above has released it.
    if (first) {
        ReportToTerminal("Signed in as " + WideToUtf8(GetAccountName()));
    }
}

void CHeadlessFrame::SignInFailed(int code, const std::string& text) {
    CMainFrameImpl::SignInFailed(code, text);
    const std::wstring message = GetErrorText(code);
    // A code without a text is shown by its number: code 7 with an empty text gives "Sign-in
    // failed: error 7".
    ReportToTerminal("Sign-in failed: " + (message.empty() ? "error " + std::to_string(code) : WideToUtf8(message)));
}

void CHeadlessFrame::ShowWarning(const std::wstring& text, const std::wstring& title) {
    CMainFrameImpl::ShowWarning(text, title);
    ReportToTerminal(WideToUtf8(title) + ": " + WideToUtf8(text));
}

void CHeadlessFrame::ReportToTerminal(const std::string& line) {
    // The lock keeps lines from different threads from mixing.
    std::lock_guard lock(m_reportLock);
    if (m_signInReport) {
        *m_signInReport << line << std::endl;
    }
}

void CHeadlessFrame::TakeFinishedHives() {
    std::deque<std::pair<std::shared_ptr<CNetworkSigninHive>, bool>> finished;
    {
        std::lock_guard lock(m_finishedLock);
        // The swap empties the queue under the lock and lets the jobs be handled without it, so
        // the runner's thread is not held up meanwhile. If two jobs ended before this ran, both
        // are handled now in their order, and the second message finds an empty queue.
        finished.swap(m_finishedHives);
    }
    for (const auto& [job, success] : finished) {
        OnSignInHiveFinished(job, success);
    }
}

void CHeadlessFrame::PostExitCommand() {
    plat::PostMessage(m_window, plat::WM_COMMAND, kExitCommand, 0);
}

bool CHeadlessFrame::HasNetworkAdapter() {
    const CNetworkList adapters;
    // One adapter with an address is enough; adapters without an address do not count.
    for (int i = 0; i < adapters.Count(); ++i) {
        if (adapters.HasAddress(i)) {
            return true;
        }
    }
    return false;
}

std::string CHeadlessFrame::GetMachineId() {
    return ::GetDeviceId(CNetworkList());
}

std::vector<std::uint8_t> CHeadlessFrame::LoadCertificate(bool primary) {
    const auto bytes = plat::LoadResourceBytes("CERTIFICATE", primary ? kPrimaryCertificate : kSecondaryCertificate);
    // A resource that cannot be loaded gives an empty vector, so callers have to check for one.
    if (!bytes) {
        return {};
    }
    return {bytes->begin(), bytes->end()};
}

std::wstring CHeadlessFrame::GetSystemInformationText() {
    return std::wstring(GetAppShortName()) + L" " + GetModuleVersionString(true);
}
