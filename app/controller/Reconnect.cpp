#include "app/controller/CClientCore.h"
#include "commands/CNetworkAdhocsGet.h"
#include "commands/CNetworkMessageArgs.h"
#include "contacts/CAdHocList.h"
#include "contacts/CBuddyList.h"
#include "foundation/CConditionGate.h"
#include "net/CBindConsequence.h"
#include "net/CFakeNetworkJob.h"
#include "net/CIPWatchDog.h"
#include "net/CNetworkDispatcher.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CQualityOfService.h"
#include "session/CNetworkReconnect.h"
#include "session/CNetworkSupernodeReSignIn.h"
#include "session/CNetworkSupernodeUpdate.h"
#include "session/CReconnectManager.h"

// The connection's recovery: the lost supernode, answered by a re-sign-in through the network job runner, and the
// supernode link that needs re-attaching, answered by a reconnect on a thread of its own.
namespace controller {

namespace {

constexpr const wchar_t* kTag = L"CONNECTION";

}  // namespace

void CClientCore::OnConnectionLost() {
    m_session.reconnect->OnSnUpdateFinished(false);
    const SessionState state = m_session.state;
    if (state == SessionState::SignedIn || state == SessionState::SigningIn) {
        StopTransmit();
        m_voice.gate->SetCondition1(false);
    }
    if (IsSessionJobRunning()) {
        LogTag(&m_logger, kTag, 1, L"Already in sign in process");
        return;
    }
    if (m_session.locationUpdateState == 1) {
        return;
    }
    m_session.quality->Suspend();
    SaveContactListCache();
    m_clientNode->UpdateKeepAliveConfig();
    m_clientNode->RemovePortMappings();
    m_clientNode->EnsureOwnLocations();
    m_session.gatewayModeAtLogon = !IsGatewayMode();
    PostNetworkJob(std::make_shared<CNetworkSupernodeReSignIn>(this, GetSocketDispatcher()));
}

void CClientCore::RequestReSignIn() {
    OnConnectionLost();
}

void CClientCore::OnReconnectRequired() {
    LogTag(&m_logger, kTag, 0, L"OnReconnectRequired called");
    const SessionState state = m_session.state;
    if (m_session.forcedSignOutPending || m_session.exitRequested || state == SessionState::SigningOut ||
        state == SessionState::SignedOut) {
        return;
    }
    if (!m_session.reconnect->ScheduleReconnect()) {
        LogTag(&m_logger, kTag, 1, L"OnReconnectRequired skipped during locations update");
        return;
    }
    // Taken in one step, so that of two requests at once only one starts a reconnect.
    int running = 0;
    if (!m_session.locationUpdateState.compare_exchange_strong(running, 1)) {
        LogTag(&m_logger, kTag, 1, L"Nested OnReconnectRequired skipped! Current state %d", running);
        return;
    }
    StopTransmit();
    m_voice.gate->SetCondition1(false);
    m_session.quality->Suspend();
    StartReconnect(state == SessionState::SigningIn);
}

void CClientCore::StartReconnect(bool relogin) {
    LogTag(&m_logger, kTag, 0, L"OnReconnectRequired: EFS_Reconnecting, starting %s proc",
           relogin ? L"relogin" : L"reconnect");
    const bool addressesChanged = m_session.watchdog && m_session.watchdog->Poll();
    std::string lastConnectionId;
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        lastConnectionId = m_session.lastConnectionId;
    }
    auto job = std::make_shared<CNetworkReconnect>(this, lastConnectionId, relogin, addressesChanged);
    // The runners are stopped on the reconnect's thread: the request may come from a job on one of them, whose
    // runner cannot end its pass while that job waits for it.
    const bool started = m_reconnectThread.Start(
        [this] {
            m_settingsGroup.dispatcher->CancelAll();
            m_settingsGroup.serialDispatcher->CancelAll();
        },
        std::move(job));
    if (!started) {
        m_session.locationUpdateState = 2;
    }
}

void CClientCore::OnReconnectFinished(bool success, bool failed, bool networkChanged, std::int64_t listVersion,
                                      std::int64_t adHocListTime) {
    LogTag(&m_logger, kTag, 1, L"OnReconnectFinished %d %d", success ? 1 : 0, failed ? 1 : 0);
    if (success) {
        const bool locationsPosted = (networkChanged || (m_session.watchdog && m_session.watchdog->Poll())) &&
                                     PostNetworkJob(std::make_shared<CNetworkSupernodeUpdate>(
                                         this, GetSocketDispatcher(), *m_session.reconnect, false, false));
        m_session.quality->Resume();
        m_session.locationUpdateState = 0;
        if (m_session.exitRequested) {
            SignOut();
        } else {
            RequestStaleLists(listVersion, adHocListTime);
            if (!failed && !locationsPosted) {
                OnSignedInToSupernode(true, true);
            }
        }
    } else {
        m_session.locationUpdateState = 2;
    }
    if (!failed && success) {
        return;
    }
    if (m_session.exitRequested) {
        OnSignedOut(0, "");
        return;
    }
    m_clientNode->SetOwnLocations({});
    // A re-sign-in through the runner, in its order, rather than on the reconnect's thread.
    PostNetworkJob(std::make_shared<CFakeNetworkJob>(
        std::make_unique<CBindConsequence>([this](const std::shared_ptr<CNetworkJob>&, bool) { OnConnectionLost(); })));
}

// The lists the supernode holds newer versions of than the client: what changed while the link was down.
void CClientCore::RequestStaleLists(std::int64_t listVersion, std::int64_t adHocListTime) {
    const auto& list = m_contacts.buddyList;
    if (m_session.protocolVersion == 1 || listVersion == 0 || !list || list->GetListTimestamp() != listVersion) {
        RequestContactList();
    }
    if (list && list->GetAdHocList().GetTimestamp() < adHocListTime) {
        PostNetworkJob(commands::MakeLoadServerPoster<CNetworkAdhocsGet>(CNetworkMessageArgs(this), nullptr));
    }
}

}  // namespace controller
