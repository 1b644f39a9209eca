/*
 * Answers questions about the session (keys, TLS permission, feature bits, connection rank, server
 * time) and reacts to changes in the network. A change goes through SendNewLocations, which posts
 * a supernode update job; OnLocationUpdateFinished then handles the outcome, telling the reconnect
 * manager and posting the user's status on success. The cached login-server key, the TLS flag, the
 * time offset, the last connection id and the key account are accessed here under m_session.lock.
 * Network work is posted as jobs, so the handlers do not wait for its result.
 */
#include <algorithm>
#include <cwctype>

#include "app/controller/CClientCore.h"
#include "audio/CAuxPlayer.h"
#include "contacts/CBuddyList.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CDispatcher.h"
#include "net/CNetworkDispatcher.h"
#include "net/CQualityOfService.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "net/RsaKeySize.h"
#include "session/CNetworkSetUdpMode.h"
#include "session/CNetworkStatusUpdate.h"
#include "session/CNetworkSupernodeUpdate.h"
#include "session/CPublicKeyQuery.h"
#include "session/CReconnectManager.h"
#include "session/CSnManager.h"

namespace controller {

namespace {

constexpr int kHighestProtocolVersion = 2;
// The features this client offers ("f"), the same without ad-hoc conversations, and the one that asks the
// supernode to kick the account's other instances.
constexpr int kFeatures = 1791;
// 1791 - 1787 = 4, so this set lacks just bit 4, the same value that kAdHocsDisabled reports in
// the "df" flags.
constexpr int kFeaturesWithoutAdHocs = 1787;
constexpr int kServerKickFeature = 0x8000;
// The disabled feature ("df") that tells the service that ad-hoc conversations are not allowed.
constexpr int kAdHocsDisabled = 4;

const wchar_t* BoolText(bool value) {
    return value ? L"true" : L"false";
}

}  // namespace

// Before Init has created the supernode manager, the result is a default-constructed location, so
// callers must be ready for one without an address.
CNetworkLocation CClientCore::GetCurrentSupernode() {
    CNetworkLocation location;
    if (m_session.snManager) {
        m_session.snManager->GetCurrentAddress(location);
    }
    return location;
}

bool CClientCore::GetOwnLocation(CNetworkLocation& location) {
    return m_clientNode->GetOwnLocation(location);
}

std::shared_ptr<Crypt::CRsa> CClientCore::GetRsa() {
    return m_session.rsa;
}

std::shared_ptr<Crypt::CRsa> CClientCore::GetPublicKey(const std::string& userName) {
    return GetNetworkPublicKey(GetNetworkName(), userName);
}

std::shared_ptr<Crypt::CRsa> CClientCore::GetNetworkPublicKey(const std::string& network, const std::string& userName) {
    return CPublicKeyQuery(this).GetByUserName(userName, network);
}

// The key is loaded on first use and cached only when loading succeeds. After a failure the result
// is null and the next call tries again. The key size is set in both cases, so it says nothing
// about whether a key was found.
std::shared_ptr<Crypt::CRsa> CClientCore::GetLoginServerKey(int& keySize) {
    THREAD_MISC::CGuard guard(m_session.lock);
    if (!m_session.loginServerKey) {
        // The installation's login-server key when the configuration names one, else the built-in key.
        auto key = std::make_shared<Crypt::CRsa>();
        const std::string configured = m_settingsGroup.servers->GetLoginKey();
        int index = 0;
        const bool loaded = configured.empty() ? key->LoadServerKey(index) : key->LoadPublicKeyString(configured);
        if (loaded) {
            m_session.loginServerKey = key;
        }
    }
    keySize = Crypt::GetRsaKeySize();
    return m_session.loginServerKey;
}

void CClientCore::SetIntegerOption(int value) {
    m_session.integerOption = value;
}

int CClientCore::GetIntegerOption() {
    return m_session.integerOption;
}

std::vector<CNetworkLocation>* CClientCore::GetContentSendContext() {
    return &m_session.contentSendContext;
}

// TLS needs the caller's consent and a realm in the server configuration: with an empty realm,
// SetAllowTls(true) still stores false. The log line shows both inputs and the outcome, and is
// written after the lock is released.
void CClientCore::SetAllowTls(bool allow) {
    const std::string realm = m_settingsGroup.servers->GetRealm();
    const bool allowed = allow && !realm.empty();
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        m_session.tlsAllowed = allowed;
    }
    Log(&m_logger, 0, L"SetAllowTls: %s && %s => %s", BoolText(allow), Utf8ToWide(realm), BoolText(allowed));
}

bool CClientCore::IsTlsAllowed() {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_session.tlsAllowed;
}

bool CClientCore::CopyOwnLocations(std::vector<CNetworkLocation>& locations) {
    return m_clientNode->CopyOwnLocations(locations);
}

// Locations match by their text alone. An empty list on either side gives false.
bool CClientCore::HasOwnLocation(const std::vector<CNetworkLocation>& locations) {
    std::vector<CNetworkLocation> own;
    m_clientNode->CopyOwnLocations(own);
    for (const CNetworkLocation& location : locations) {
        for (const CNetworkLocation& mine : own) {
            if (mine.text == location.text) {
                return true;
            }
        }
    }
    return false;
}

CNetworkLocation* CClientCore::GetLogonAddressRecord() {
    return &m_session.logonAddress;
}

int CClientCore::GetServerTimeOffset() {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_session.serverTimeOffset;
}

int CClientCore::GetPortMappingState() {
    return m_session.portMappingState;
}

// The audio player exists only once Init has run, hence the check. A re-sign-in that was pending
// is dropped so that it does not compete with the forced sign-out, and the last connection id is
// emptied.
void CClientCore::PrepareForcedSignOut() {
    if (m_devices.auxPlayer) {
        m_devices.auxPlayer->Stop();
    }
    m_session.forcedSignOutPending = true;
    m_session.reSignInPending = false;
    SetLastConnectionId("");
}

void CClientCore::SetLastConnectionId(const std::string& id) {
    THREAD_MISC::CGuard guard(m_session.lock);
    m_session.lastConnectionId = id;
}

void CClientCore::OnNetworkConfigurationChanged() {
    LogTag(&m_logger, L"CONNECTION", 0, L"Network configuration has changed. Will send new locations");
    SendNewLocations(1, true, 0);
}

void CClientCore::OnExternalAddressChanged() {
    LogTag(&m_logger, L"CONNECTION", 0, L"External NAT addresse has changed. Sending new locations");
    SendNewLocations(0, false, 0);
}

// Does nothing unless signed in. A relocation moves the state to SigningIn, so a further change
// reported during it is dropped by the first check. Without relocation the state, the transmission
// and the port mappings stay as they are and only the job is posted.
void CClientCore::SendNewLocations(int value, bool relocate, int extra) {
    if (m_session.state != SessionState::SignedIn) {
        return;
    }
    if (relocate) {
        StopTransmit();
        m_voice.gate->SetCondition1(false);
        // The relocation moves the state without the work of a change of state.
        m_session.state = SessionState::SigningIn;
        m_clientNode->RemovePortMappings();
        m_clientNode->EnsureOwnLocations();
    }
    // The job gets a reference to the reconnect manager, which must therefore outlive it; the
    // destructor stops the executors before the members are released.
    PostNetworkJob(std::make_shared<CNetworkSupernodeUpdate>(this, GetSocketDispatcher(), *m_session.reconnect,
                                                             value != 0, extra != 0));
}

// After a failure the quality service is suspended and neither the reconnect manager nor the
// status update is reached.
void CClientCore::OnLocationUpdateFinished(bool success) {
    LogTag(&m_logger, L"CONNECTION", 0, L"Location update has finished, succeeded: %d", success ? 1 : 0);
    if (!success) {
        m_session.quality->Suspend();
        return;
    }
    m_session.reconnect->OnSnUpdateFinished(true);
    PostOwnStatus();
}

void CClientCore::OnSupernodeAttached(bool sendStatus) {
    if (sendStatus) {
        PostOwnStatus();
    }
    PostNetworkJob(std::make_shared<CNetworkSetUdpMode>(this));
    RefreshContactViews();
}

void CClientCore::PostOwnStatus() {
    CStatusRecord status;
    GetOwnStatusRecord(status);
    PostNetworkJob(std::make_shared<CNetworkStatusUpdate>(this, GetSocketDispatcher(), status));
}

void CClientCore::ResetLocationUpdate() {
    m_session.locationUpdateState = 0;
}

// One reason is enough: the user's setting, UDP switched off for the session, or a link that finds
// UDP unreliable. A missing link does not count as a reason. The link is fetched once, so that the
// null check and the call concern the same one.
bool CClientCore::IsTcpOnly() {
    const auto link = GetSocketDispatcher();
    return m_settingsGroup.settings->GetUseOnlyTcp() || m_session.udpOff || (link && !link->IsUdpReliable());
}

// The key account is cleared before signing in again, in a block of its own, so that
// m_session.lock is not held while SignInAgain runs. When signed out, the mismatch is only logged.
void CClientCore::OnServerKeyMismatch() {
    Log(&m_logger, 2, L"server can't verify signature, force new key and relogin");
    if (m_session.state == SessionState::SignedOut) {
        return;
    }
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        m_session.keyAccount.clear();
    }
    SignInAgain(L"", L"");
}

void CClientCore::ResetSignInTimer() {
    m_session.performanceTick = GetTickCount64Ms();
}

// The exchange reads the old tick and starts the next measurement in one step. With a reset at
// 1000 and a call for "login" at 1250, the log says "Login took 250 ms" and the next step counts
// from 1250. An empty step must be handled first, since step[0] is used for the capital letter.
void CClientCore::LogPerformance(const std::wstring& step) {
    const std::uint64_t now = GetTickCount64Ms();
    const auto elapsed = static_cast<unsigned>(now - m_session.performanceTick.exchange(now));
    if (step.empty()) {
        Log(&m_logger, 4, L"Performance counter: %u ms", elapsed);
        return;
    }
    Log(&m_logger, 1, L"%c%s took %u ms", static_cast<wchar_t>(std::towupper(step[0])), step.substr(1), elapsed);
}

// Caps the stored version at what this client speaks: 3 gives 2, while 1 stays 1 and makes
// OnContactListResult post a resubscription.
int CClientCore::GetProtocolVersion() {
    return std::min(m_session.protocolVersion.load(), kHighestProtocolVersion);
}

// The kick bit lies outside both feature sets, so the OR simply adds it: 1791 | 32768 = 34559.
int CClientCore::GetClientFeatureFlags() {
    const auto& settings = *m_settingsGroup.settings;
    const int features = settings.GetAdHocsRestricted() ? kFeaturesWithoutAdHocs : kFeatures;
    return settings.GetServerKickDisabled() ? features : features | kServerKickFeature;
}

// The counterpart of GetClientFeatureFlags: the kick bit appears here when the setting disables
// it, and there when it does not. With both restrictions set the result is 4 | 32768 = 32772.
int CClientCore::GetDeviceFlags() {
    const auto& settings = *m_settingsGroup.settings;
    const int disabled = settings.GetAdHocsRestricted() ? kAdHocsDisabled : 0;
    return settings.GetServerKickDisabled() ? disabled | kServerKickFeature : disabled;
}

// An override of 0 means none. A rank set through SetConnectionRank while an override is in force
// is kept, and shows once the override is 0 again.
int CClientCore::GetConnectionRank() {
    const int forced = m_session.connectionRankOverride;
    return forced != 0 ? forced : m_session.connectionRank.load();
}

void CClientCore::SetConnectionRank(int rank) {
    m_session.connectionRank = rank;
}

std::int64_t CClientCore::ToServerTime(const plat::FILETIME* time) {
    return GetUnixTime(time) + GetServerTimeOffset();
}

}  // namespace controller
