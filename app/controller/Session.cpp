/*
 * Carries the session through its states and a sign-in up to its logon job. SignIn lets one caller
 * at a time into StartSignIn, which checks and stores the account, enters SigningIn and starts the
 * logon thread; RunLogonStep there queues the job on the serial dispatcher, and its result comes
 * back through OnSignInHiveDone. State changes go through SetSessionState, which attaches their
 * side effects. The account's texts, the two-factor data and the stored status are shared between
 * threads under m_session.lock.
 */
#include "app/controller/CClientCore.h"
#include "audio/CAuxPlayer.h"
#include "commands/CChannelRecheckQueue.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CChannelReconnectQueue.h"
#include "contacts/CNotificationMng.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CBindConsequence.h"
#include "net/CIPWatchDog.h"
#include "net/CNetworkDispatcher.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CreateIPWatchDog.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "session/CNetworkResubscribeChannels.h"
#include "session/CNetworkSigninHive.h"

namespace controller {

namespace {

constexpr std::size_t kLongestUserName = 64;
// The settings keep the password as the text of its 32-character digest.
constexpr std::size_t kPasswordTextLength = 32;

// The logon thread's job: the controller and the automatic flag.
struct LogonStart {
    CClientCore* controller;
    bool automatic;
};

plat::DWORD RunLogonThread(void* argument) {
    // Takes over what StartSignIn allocated, so that it is freed when the thread ends.
    const std::unique_ptr<LogonStart> start(static_cast<LogonStart*>(argument));
    start->controller->RunLogonStep(start->automatic);
    return 0;
}

}  // namespace

void CClientCore::SetSessionState(SessionState state) {
    const SessionState previous = m_session.state;
    if (state == previous) {
        return;
    }
    // Whatever ends the signed-in state, transmission ends first.
    if (previous == SessionState::SignedIn) {
        StopTransmit();
    }
    if (state == SessionState::SignedOut) {
        m_contacts.channelReconnect->Clear();
        m_contacts.channelRecheck->Clear();
    }
    // The new state stands before the Enter steps and the refreshes below run, so that they see
    // it.
    m_session.state = state;
    // A flag left from the earlier state would make the first signed-in tick resubscribe.
    m_session.channelsChanged = false;
    if (state == SessionState::SignedOut) {
        EnterSignedOut();
    } else if (state == SessionState::SignedIn) {
        EnterSignedIn();
    }
    UpdateMenuState();
    UpdateNotificationCount();
    OnConnectionQualityChanged();
    PostRefreshStatus();
    OnSessionStateChanged(state);
    UpdateActiveView();
}

void CClientCore::EnterSignedOut() {
    SetStatus({L"", 0}, false, false);
    if (!m_workerStop && !m_session.exitRequested) {
        RefreshContactViews();
    }
    PostMessageNotification(1);
}

void CClientCore::EnterSignedIn() {
    TellWebApiClientOfUser();
    CStatusRecord stored;
    {
        // Only the copy is made under the lock; SetStatus runs after its release.
        THREAD_MISC::CGuard guard(m_session.lock);
        stored = m_session.storedStatus;
    }
    SetStatus(stored, true, false);
}

bool CClientCore::SignIn(const std::wstring& userName, const std::wstring& password, bool automatic) {
    // A second caller during a start is told true, since an attempt is already being made.
    if (m_session.signInInProgress.exchange(true)) {
        return true;
    }
    // A cancel left from an earlier attempt would end this one on its first tick.
    m_session.signInCancelled = false;
    const bool started = StartSignIn(userName, password, automatic);
    // The flag covers the start alone; after it, the state SigningIn turns further attempts away.
    m_session.signInInProgress = false;
    return started;
}

bool CClientCore::StartSignIn(const std::wstring& userName, const std::wstring& password, bool automatic) {
    // Set before anything can fail, so that a refused start also waits the last, final step of the
    // back-off, unless SignInFailed sets another time.
    m_session.nextAutoSignIn = GetTickCount64Ms() + std::uint64_t(m_session.backOff.back()) * 1000;
    if (!m_session.watchdog) {
        m_session.watchdog = CreateIPWatchDog(&m_logger);
    } else {
        m_session.watchdog->Cancel();
        m_session.watchdog->Arm();
    }
    // The state is tested first: CheckAccount overwrites the stored account, which must not happen
    // under a running session.
    if (m_session.state != SessionState::SignedOut || !CheckAccount(userName, password, automatic)) {
        return false;
    }
    m_session.selfCheckCounter = 0;
    // The new attempt gets its full 67 ticks.
    m_session.signInTicks = 0;
    m_devices.auxPlayer->SetSpeakerOption(false);
    SetSessionState(SessionState::SigningIn);
    NotifySignInDialog(0, false);
    // Without a sign-in panel the stored list stays: the panel's list holds at least the name signing in.
    if (const auto users = Views().GetSignInDialogUsers(); !users.empty()) {
        m_settingsGroup.settings->SetUserlist(users);
    }
    Views().SetSignInProgress(true, false);
    UpdateNotificationCount();
    // The earlier thread is joined before its handle is overwritten. The logon thread itself must
    // not come here, as it would wait for its own end.
    JoinLogonThread();
    auto* start = new LogonStart{this, automatic};
    m_logonThread = plat::CreateThread(RunLogonThread, start, 0, nullptr);
    if (m_logonThread == nullptr) {
        // No thread took the data over, so it is still ours to free.
        delete start;
        return false;
    }
    return true;
}

bool CClientCore::CheckAccount(const std::wstring& userName, const std::wstring& password, bool automatic) {
    SetLastConnectionId("");
    const std::wstring trimmed = TrimSpaces(userName);
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        // Stored before the checks, because a refusal goes through SignInFailed, whose
        // StoreAccount saves these values.
        m_session.userName = trimmed;
        m_session.password = password;
        m_session.passwordForgotten = false;
    }
    m_settingsGroup.settings->SetUsername(trimmed);
    m_settingsGroup.settings->SetPassword(password);
    if (IsEchoOrVoicesName(trimmed)) {
        return false;
    }
    m_contacts.notifications->RemoveInfoNotifications();
    // A name of 64 characters passes and one of 65 fails; the password must have exactly 32, so an
    // empty one fails too.
    if (trimmed.empty() || trimmed.size() > kLongestUserName || password.size() != kPasswordTextLength) {
        SignInFailed(5, "Empty username");
        return false;
    }
    if (!HasNetworkAdapter()) {
        // Code 34 is retried after a back-off, while 33, for a sign-in by the user, is not and
        // turns automatic sign-in off.
        SignInFailed(automatic ? 34 : 33, "No internet connection");
        return false;
    }
    return true;
}

void CClientCore::JoinLogonThread() {
    if (m_logonThread != nullptr) {
        plat::WaitForSingleObject(m_logonThread, plat::INFINITE);
        plat::CloseHandle(m_logonThread);
        m_logonThread = nullptr;
    }
}

void CClientCore::RunLogonStep(bool automatic) {
    const auto& serial = m_settingsGroup.serialDispatcher;
    // Jobs of an earlier attempt must not run ahead of this logon.
    serial->CancelAll();
    auto completion = std::make_unique<CBindConsequence>([this](const std::shared_ptr<CNetworkJob>& job, bool success) {
        // The cast holds because this completion is bound to nothing but the hive job made below.
        OnSignInHiveDone(std::static_pointer_cast<CNetworkSigninHive>(job), success);
    });
    std::shared_ptr<CNetworkSigninHive> hive;
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        if (!m_session.twoFactorCode.empty()) {
            hive = std::make_shared<CNetworkSigninHive>(this, automatic, m_session.keyAccount, m_session.twoFactorCode,
                                                        m_session.twoFactorLocation, std::move(completion));
            // A code serves one attempt; it is taken and cleared under the same lock, so the next
            // logon goes without it.
            m_session.twoFactorCode.clear();
            m_session.twoFactorLocation = {};
        } else {
            hive = std::make_shared<CNetworkSigninHive>(this, automatic, false, m_session.keyAccount,
                                                        std::move(completion));
        }
    }
    serial->AddJob(hive);
    ResetSignInTimer();
    UpdateSignInStatus(GetAccountName(), GetStatusCode());
}

// Channels that have waited long enough go out in one job. While another is still connecting,
// channelsChanged stays set and the next signed-in tick looks again; otherwise this pass is the
// last.
void CClientCore::ResubscribeChannels() {
    BUDDY_::CBuddyListSnapshot::Items items;
    m_contacts.buddyList->CollectMultiUser(items);
    std::vector<std::shared_ptr<BUDDY_::CItem>> due;
    bool waiting = false;
    for (const auto& item : items) {
        const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
        if (!channel) {
            continue;
        }
        bool connecting = false;
        bool waited = false;
        channel->GetConnectedDuration(connecting, waited);
        waiting = waiting || connecting;
        if (waited) {
            due.push_back(channel);
        }
    }
    if (!waiting) {
        m_session.channelsChanged = false;
    }
    if (!due.empty()) {
        m_settingsGroup.dispatcher->AddJob(std::make_shared<CNetworkResubscribeChannels>(this, due));
    }
}

CStatusRecord CClientCore::GetStoredStatus() const {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_session.storedStatus;
}

// Returns a copy, made before the guard lets go, so the caller needs no lock.
std::wstring CClientCore::GetAccountName() const {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_session.userName;
}

// Changes the session's record alone; the settings get the password at the next StoreAccount,
// unless it is marked as forgotten.
void CClientCore::SetAccountPassword(const std::wstring& password) {
    THREAD_MISC::CGuard guard(m_session.lock);
    m_session.password = password;
}

std::wstring CClientCore::GetAccountPassword() const {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_session.password;
}

}  // namespace controller
