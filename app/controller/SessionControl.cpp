#include <algorithm>

#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CClientCore.h"
#include "app/controller/CEmergencyManager.h"
#include "audio/CAuxPlayer.h"
#include "commands/CNetworkChannelGetList.h"
#include "commands/CPostOffice.h"
#include "commands/PendingActionServices.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannelReconnectQueue.h"
#include "contacts/CNotificationMng.h"
#include "contacts/CPendingActionManager.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/PortableMode.h"
#include "foundation/ProcessFlags.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CGallery.h"
#include "history/CHistoryManager.h"
#include "history/HistoryServices.h"
#include "messaging/CMessageManager.h"
#include "net/CGoogleAnalyticsApi.h"
#include "net/CIPWatchDog.h"
#include "net/CNetworkDispatcher.h"
#include "net/CQualityOfService.h"
#include "net/CServers.h"
#include "net/ParseLocation.h"
#include "session/CNetworkGetAllOfflineMessages.h"
#include "session/CNetworkResubscribe.h"
#include "session/CNetworkSigninHive.h"
#include "session/CNetworkSignout.h"
#include "session/CNetworkSupernodeSignIn.h"
#include "session/CReconnectManager.h"

// The session's way in and out: the logon's result, the supernode's acceptance, the failures with their retries,
// and the sign-out with its completion.
namespace controller {

namespace {

// The failures that another attempt cannot mend: a refused account, a missing network the user must fix, a
// cancel, a client too old and the like.
constexpr int kNoRetryCodes[] = {2, 4, 5, 10, 11, 27, 28, 29, 30, 31, 33, 37, 38, 39, 42, 43, 44};
// The failures of the service's hosts, which another set of hosts may not have.
constexpr int kHostFailureCodes[] = {7, 8, 45};
// The sign-out of an Exit ends two seconds before the exit countdown: time for the runner's pass, the report and the
// window's close.
constexpr plat::DWORD kExitSignOutWaitMs = (CClientCore::kExitCountdownSeconds - 2) * 1000;

bool IsOneOf(int code, const int* begin, const int* end) {
    return std::find(begin, end, code) != end;
}

// The user's history lives in the settings folder; a portable installation keeps it in a folder of its own there.
std::filesystem::path HistoryFolderOf(const std::wstring& settingsFolder) {
    std::filesystem::path folder(settingsFolder);
    return IsPortableMode() ? folder / L"History" : folder;
}

}  // namespace

void CClientCore::OnSignInHiveFinished(const std::shared_ptr<CNetworkSigninHive>& job, bool success) {
    Log(&m_logger, 1, L"The logon step finished, succeeded: %d", success ? 1 : 0);
    if (success) {
        OnSignInOk(job->GetLocationText(), job->GetServerTimeOffset(), job->GetStartFlag(), job->GetLogonVersion());
    } else {
        SignInFailed(job->GetResult(), job->GetErrorText());
    }
}

void CClientCore::OnSignInOk(const std::string& address, int timeOffset, bool supernode, int protocolVersion) {
    Log(&m_logger, 0, L"SignIn ok");
    m_session.protocolVersion = protocolVersion;
    m_settingsGroup.analytics->StartSession();
    m_contacts.optimist = std::make_shared<CPendingActionManager>(this, commands::PendingActionServices(this));
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        m_session.logonAddress = {};
        if (!address.empty()) {
            ParseLocation(m_session.logonAddress, address, &m_logger);
        }
        m_session.serverTimeOffset = timeOffset;
    }
    ReplaceContentObjects();
    m_session.gatewayModeAtLogon = !IsGatewayMode();
    // The node's link carries the user's name: each logon starts it afresh.
    m_clientNode->Stop();
    m_session.udpOff = false;
    if (m_clientNode->Start(m_session.quality.get())) {
        m_clientNode->EnsureOwnLocations();
        PostNetworkJob(std::make_shared<CNetworkSupernodeSignIn>(this, m_clientNode->GetDispatcher(), supernode));
    }
    MakeHistoryManager();
}

// A voice message still coming in hands its packets to the history first, so that its item is written whole before
// the store closes (a program ended just after a message would otherwise keep a row without duration or payload).
void CClientCore::ReleaseHistoryManager() {
    if (m_voice.messages) {
        m_voice.messages->FinishIncomingHistory();
    }
    std::shared_ptr<CHistoryManager> previous;
    {
        THREAD_MISC::CGuard guard(m_content.lock);
        previous.swap(m_content.history);
    }
    // Outside the lock, since its worker may ask for the manager; its questions go first, as it waits for its worker.
    m_content.questions.BeginWithdrawal();
    previous.reset();
    m_content.questions.EndWithdrawal();
}

void CClientCore::MakeHistoryManager() {
    // A replay plays through the message manager as a received message does, and asks it, as one does, whether it
    // plays: without its services the manager would list it as playing while it fed its decoder nothing.
    MESSAGING::Services replay = m_voice.messages->MessageServices();
    // The previous user's store closes before the next one opens the same folder.
    ReleaseHistoryManager();
    const std::wstring user = GetAccountName();
    const std::filesystem::path folder = HistoryFolderOf(m_settingsGroup.settings->GetSettingsFolder());
    {
        THREAD_MISC::CGuard guard(m_content.lock);
        m_content.historyFolder = folder;
        m_content.historyUser = user;
    }
    auto next = std::make_shared<CHistoryManager>(this, user, folder, replay);
    THREAD_MISC::CGuard guard(m_content.lock);
    m_content.history = std::move(next);
}

void CClientCore::ReplaceContentObjects() {
    commands::Services services;
    history::WireCommandsHistory(services, [this] { return GetHistoryManager(); });
    auto gallery = std::make_shared<CGallery>(this, m_settingsGroup.settings->GetSettingsFolder(), services);
    auto postOffice = std::make_shared<CPostOffice>(this);
    // The previous ones go with the locals, after the lock.
    THREAD_MISC::CGuard guard(m_content.lock);
    std::swap(m_content.gallery, gallery);
    std::swap(m_content.postOffice, postOffice);
}

void CClientCore::OnSignedInToSupernode(bool reconnect, bool kept) {
    m_session.backOffPosition = 0;
    m_session.reconnect->OnSnUpdateFinished(true);
    m_session.signInCancelled = false;
    m_session.locationUpdateState = 0;
    StartSupernodeKeepAlives();
    // The first status goes on the pipe; the supernode learns the address the client's datagrams come from only
    // from a datagram, so it goes again once datagrams pass.
    m_session.statusAwaitsDatagrams = IsTcpOnly();
    if (reconnect && kept) {
        SetSessionState(SessionState::SignedIn);
        PostOwnStatus();
        RefreshContactViews();
        m_voice.gate->SetCondition1(true);
        return;
    }
    ResetSignInTimer();
    m_session.quality->Resume();
    m_session.autoSignIn = true;
    RefreshContactViews();
    m_voice.gate->SetCondition1(true);
    PostNetworkJob(std::make_shared<CNetworkGetAllOfflineMessages>(this));
    // With protocol version 1 the supernode's subscription names no channels: the load servers tell the user's.
    if (GetProtocolVersion() == 1) {
        PostNetworkJob(std::make_shared<CNetworkChannelGetList>(this));
    }
    CompleteSignIn();
}

// The link sends datagrams only once its relay keep-alive was answered, and the keep-alives need these addresses.
void CClientCore::StartSupernodeKeepAlives() {
    const CNetworkLocation supernode = GetCurrentSupernode();
    CNetworkLocation relay;
    GetOwnLocation(relay);
    m_clientNode->SetSupernodeAddresses(supernode, relay);
}

void CClientCore::CompleteSignIn() {
    if (!m_session.logOpened) {
        OpenLogFile();
    }
    m_session.signInCancelled = false;
    // Entering the state sends the own status.
    SetSessionState(SessionState::SignedIn);
    // A radio gateway keys and hears its radio from now on.
    if (IsGatewayMode()) {
        ReconfigureRadioInterfaces();
    }
    // The panel's progress ends here too, not only at a failure or a cancel: its animation would otherwise go on
    // waking the program every 50 ms for as long as the user stays signed in.
    Views().SetSignInProgress(false, false);
    NotifySignInDialog(0, false);
    PostRefreshStatus();
    m_contacts.buddyList->RequestProfiles();
    if (IsBusinessEdition()) {
        ApplyAutoAwaySettings();
        PostNetworkJob(std::make_shared<CNetworkResubscribe>(this));
        m_session.signInStatus.Remember(GetStatusCode());
        RefreshContactViews();
    }
}

void CClientCore::SignInFailed(int code, const std::string& text) {
    const std::wstring message = GetErrorText(code);
    Log(&m_logger, 2, L"SignInFailed: [%s]/%s", message.empty() ? L"<empty>" : message, Utf8ToWide(text));
    m_contacts.channelReconnect->Clear();
    if (IsOneOf(code, std::begin(kHostFailureCodes), std::end(kHostFailureCodes)) &&
        m_settingsGroup.servers->DiscoverServiceHosts(this)) {
        ClearLogonAddress();
        SetSessionState(SessionState::SignedOut);
        ResetSession();
        m_session.reSignInRequested = true;
        return;
    }
    if (m_session.signInCancelled) {
        code = 28;
    }
    const bool retry = !IsOneOf(code, std::begin(kNoRetryCodes), std::end(kNoRetryCodes));
    if (!text.empty()) {
        Log(&m_logger, 2, L"%s", Utf8ToWide(text));
    }
    OnSignedOutStep(true, code);
    ClearLogonAddress();
    m_session.signInCancelled = false;
    StoreAccount();
    SetSessionState(SessionState::SignedOut);
    if (!retry) {
        // Without a dialog to keep the user's choice, the tick would otherwise try a refused account again.
        m_session.autoSignIn = false;
    } else {
        const bool atOnce = code == 9 && text == "wrong supernode";
        m_session.nextAutoSignIn = GetTickCount64Ms() + (atOnce ? 0 : std::uint64_t(NextBackOffSeconds()) * 1000);
    }
    m_session.lastSignInError = code;
    Views().SetSignInProgress(false, retry);
    NotifySignInDialog(code, retry);
    ResetSession();
}

int CClientCore::NextBackOffSeconds() {
    const std::size_t position = std::min(m_session.backOffPosition.load(), m_session.backOff.size() - 1);
    m_session.backOffPosition = position + 1;
    return m_session.backOff[position];
}

std::uint64_t CClientCore::GetNextAutoSignInTime() const {
    return m_session.nextAutoSignIn;
}

void CClientCore::ResetSession() {
    m_contacts.emergencies->Reset();
    m_session.portMappingState = 0;
    m_session.quality->Reset();
    m_contacts.notifications->RemoveInfoNotifications();
    UpdateNotificationCount();
}

void CClientCore::ClearLogonAddress() {
    THREAD_MISC::CGuard guard(m_session.lock);
    m_session.logonAddress = {};
}

void CClientCore::StoreAccount() {
    std::wstring password;
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        password = m_session.passwordForgotten ? std::wstring() : m_session.password;
    }
    const auto& settings = m_settingsGroup.settings;
    settings->SetUsername(GetAccountName());
    settings->SetPassword(password);
    settings->Save(L"");
}

// The account record keeps the password: an automatic sign-in again still signs in with it.
void CClientCore::ForgetStoredPassword() {
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        m_session.passwordForgotten = true;
    }
    m_settingsGroup.settings->SetPassword(L"");
}

bool CClientCore::SignOut() {
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        m_session.storedStatus = {L"", 2};
    }
    m_voice.gate->SetCondition1(false);
    m_session.autoSignIn = false;
    m_devices.auxPlayer->SetSpeakerOption(false);
    SetLastConnectionId("");
    if (m_session.state != SessionState::SignedIn) {
        return false;
    }
    if (m_session.watchdog) {
        m_session.watchdog->Cancel();
    }
    StopTransmit();
    SetSessionState(SessionState::SigningOut);
    ReconfigureRadioInterfaces();
    SaveContactListCache();
    // The program's end waits for the network runner, which a sign-out holds while it waits for the supernode: the
    // sign-out of an Exit waits no longer than the countdown leaves, so that the program ends with it.
    const plat::DWORD waitLimit = IsExitRequested() ? kExitSignOutWaitMs : 0;
    PostNetworkJob(std::make_shared<CNetworkSignout>(this, GetSocketDispatcher(), 0, waitLimit));
    return true;
}

void CClientCore::OnSignedOut(int reason, const std::string& text) {
    m_voice.gate->SetCondition1(false);
    m_session.gatewayModeAtLogon = false;
    m_contacts.channelReconnect->Clear();
    SetLastConnectionId("");
    m_session.channelsChanged = false;
    SetNoPresence(false);
    StoreAccount();
    if (m_session.watchdog) {
        m_session.watchdog->Cancel();
    }
    m_session.quality->Reset();
    SetSessionState(SessionState::SignedOut);
    Views().FillSignInDialog(GetAccountName(), GetAccountPassword(), m_settingsGroup.settings->GetUserlist());
    m_contacts.notifications->RemoveInfoNotifications();
    UpdateNotificationCount();
    m_contacts.callAlerts->Clear();
    m_contacts.emergencies->Reset();
    Views().PostCallAlertWindow(false, true);
    if (reason == 0) {
        NotifySignInDialog(0, false);
    }
    m_session.portMappingState = 0;
    ReplaceContentObjects();
    ClearLogonAddress();
    OnSignedOutStep(false, reason);
    if (reason != 0) {
        SignInFailed(reason, text);
    } else if (m_session.accountSwitchPending.exchange(false)) {
        SignInPendingAccount();
    }
    m_settingsGroup.analytics->EndSession();
}

void CClientCore::SignInPendingAccount() {
    std::wstring userName;
    std::wstring password;
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        userName.swap(m_session.pendingUserName);
        password.swap(m_session.pendingPassword);
    }
    SignIn(userName, password, false);
}

bool CClientCore::SignInWithCode(const std::string& code, const CNetworkLocation& location) {
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        m_session.twoFactorCode = code;
        m_session.twoFactorLocation = code.empty() ? CNetworkLocation() : location;
    }
    const auto& settings = m_settingsGroup.settings;
    return SignIn(settings->GetUsername(), settings->GetPassword(), false);
}

bool CClientCore::SignInAgain(const std::wstring& userName, const std::wstring& password) {
    const std::wstring name = userName.empty() ? GetAccountName() : userName;
    const std::wstring secret = password.empty() ? GetAccountPassword() : password;
    if (m_session.state == SessionState::SignedOut) {
        Views().FillSignInDialog(name, secret, m_settingsGroup.settings->GetUserlist());
        return SignIn(name, secret, true);
    }
    {
        THREAD_MISC::CGuard guard(m_session.lock);
        m_session.pendingUserName = name;
        m_session.pendingPassword = secret;
    }
    m_session.accountSwitchPending = true;
    SignOut();
    return true;
}

}  // namespace controller
