/*
 * Supervises the session by ticks, about a second apart. DispatcherSelfCheck first counts how long
 * the link has been silent, then runs the step of the current state: a due automatic sign-in, the
 * limits of a running one, or the upkeep of a signed-in session. Requests such as a sign-in again
 * arrive as flags in m_session, which the matching step takes up on its tick.
 */
#include "app/controller/CClientCore.h"
#include "commands/CChannelRecheckQueue.h"
#include "commands/CNetworkBuddyListGet.h"
#include "commands/CNetworkLSCommand.h"
#include "commands/CPostOffice.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannelReconnectQueue.h"
#include "contacts/CPendingActionManager.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "history/CGallery.h"
#include "net/CBindConsequence.h"
#include "net/CDispatcher.h"
#include "net/CIPWatchDog.h"
#include "net/CNetworkDispatcher.h"
#include "session/CReconnectManager.h"

namespace controller {

namespace {

constexpr int kInactivityLogTicks = 30;
// The failure needs more than 60, so it comes on the 61st silent tick.
constexpr int kInactivityFailTicks = 60;
// The sign-in supervision counts 3 a tick: 100 points while exiting, 200 (67 ticks) while signing in.
constexpr int kSignInTickPoints = 3;
constexpr int kExitingSignInPoints = 100;
constexpr int kSignInLimitPoints = 200;
constexpr std::uint64_t kAutoSignInLeadMs = 1000;

}  // namespace

void CClientCore::DispatcherSelfCheck() {
    TickSelfCheck();
    switch (m_session.state) {
        case SessionState::SignedOut:
            TickSignedOut();
            break;
        case SessionState::SignedIn:
            TickSignedIn();
            break;
        default:
            TickSigningIn();
            break;
    }
    // The state is read afresh: a sign-in started by this very tick is already checked here.
    if (m_session.state != SessionState::SignedOut) {
        m_session.reconnect->CheckTimeout();
    }
}

void CClientCore::TickSelfCheck() {
    const SessionState state = m_session.state;
    // A link whose receiving thread runs is active; keep-alive answers come only as often as the service sends them.
    if ((state != SessionState::SignedIn && state != SessionState::SigningIn) ||
        m_clientNode->GetDispatcher()->IsReceiving()) {
        m_session.selfCheckCounter = 0;
        return;
    }
    ++m_session.selfCheckCounter;
    // Equality, not a minimum, writes the line once per silence.
    if (m_session.selfCheckCounter == kInactivityLogTicks) {
        LogTag(&m_logger, L"CONNECTION", 0, L"Dispatcher self-check: inactivity detected");
    }
    if (m_session.selfCheckCounter <= kInactivityFailTicks) {
        return;
    }
    m_session.selfCheckCounter = 0;
    if (state == SessionState::SignedIn) {
        LogTag(&m_logger, L"CONNECTION", 1, L"Dispatcher self-check: instant failure, start relogin");
        ShowContactNotification(2, L"Connection problem");
        // TickSignedIn, which runs next in the same tick, takes the flag up.
        m_session.reSignInPending = true;
    } else {
        m_clientNode->SetOwnLocations({});
    }
}

void CClientCore::TickSignedOut() {
    m_session.signInTicks = 0;
    // A request skips both the wait and the autoSignIn test; SignInFailed raises it after finding
    // other hosts. The exchange makes it count once.
    if (m_session.reSignInRequested.exchange(false)) {
        SignIn(GetAccountName(), GetAccountPassword(), true);
        return;
    }
    if (!m_session.autoSignIn) {
        return;
    }
    NotifySignInDialog(m_session.lastSignInError, true);
    // At the lead itself too: ticks a whole second apart reach the time 29 s after it was set 30 s ahead.
    if (GetTickCount64Ms() + kAutoSignInLeadMs >= m_session.nextAutoSignIn) {
        // StartSignIn moves nextAutoSignIn ahead first, so the next tick does not try again at
        // once.
        SignIn(GetAccountName(), GetAccountPassword(), true);
    }
}

void CClientCore::TickSigningIn() {
    m_session.signInTicks += kSignInTickPoints;
    // Tested before the state, so that a sign-out that drags on during an exit is covered as well:
    // 34 ticks make 102 points.
    if (m_session.signInTicks >= kExitingSignInPoints && m_session.exitRequested) {
        OnSignedOutStep(false, 1);
        return;
    }
    if (m_session.state != SessionState::SigningIn) {
        return;
    }
    // A cancel ends the attempt on the next tick with 28, which is not retried; the limit gives 1,
    // which is.
    if (m_session.signInTicks >= kSignInLimitPoints || m_session.signInCancelled) {
        SignInFailed(m_session.signInCancelled ? 28 : 1, "");
    }
}

void CClientCore::TickSignedIn() {
    m_session.signInTicks = 0;
    if (m_session.statusAwaitsDatagrams && !IsTcpOnly()) {
        m_session.statusAwaitsDatagrams = false;
        PostOwnStatus();
    }
    if (m_contacts.buddyList->CheckPresenceTimeouts()) {
        RefreshContactViews();
    }
    CheckContactListUpdate();
    if (m_session.watchdog && m_session.watchdog->Poll()) {
        OnNetworkConfigurationChanged();
    }
    if (m_session.channelsChanged) {
        ResubscribeChannels();
    }
    GetGallery()->RunDueRetries();
    GetPostOffice()->Step();
    m_contacts.channelReconnect->OnTimer();
    m_contacts.channelRecheck->ProcessDue();
    m_clientNode->PurgePendingCommands();
    // While signed in, SignInAgain stores the account and signs out; the sign-in follows from
    // OnSignedOut. A pending forced sign-out bars this, as it must not lead back in.
    if (m_session.reSignInPending && !m_session.forcedSignOutPending &&
        SignInAgain(GetAccountName(), GetAccountPassword())) {
        m_session.reSignInPending = false;
        PostRefreshStatus();
    }
    // Null until the first logon succeeds.
    if (m_contacts.optimist) {
        m_contacts.optimist->OnTimer();
    }
    if (m_session.forcedSignOutPending.exchange(false)) {
        m_session.reSignInPending = false;
        StopTransmit();
        OnSignedOut(0, "");
        // Set after OnSignedOut, which for reason 0 shows the dialog without an error.
        m_session.lastSignInError = 13;
        NotifySignInDialog(13, false);
    }
}

// The client node does not yet tell of a list that the server announced as changed; the controller's own request
// alone triggers the fetch.
void CClientCore::CheckContactListUpdate() {
    if (!m_session.listUpdateRequested.exchange(false)) {
        return;
    }
    Log(&m_logger, 1, L"Updated contact list is available");
    RequestContactList();
    ResetSignInTimer();
}

void CClientCore::RequestContactList() {
    const auto& list = m_contacts.buddyList;
    // Without a list the hash is empty.
    const CNetworkBuddyListGetArgs request(this, list ? list->GetListHash() : std::string());
    // Through the load servers in turn: the request alone names no server to ask.
    PostNetworkJob(commands::MakeLoadServerPoster<CNetworkBuddyListGet>(
        request, std::make_unique<CBindConsequence>([this](const std::shared_ptr<CNetworkJob>& job, bool success) {
            OnBuddyListGetResult(job, success);
        })));
}

}  // namespace controller
