/*
 * Builds the controller in stages and takes it down again. The constructor makes the helpers that
 * need no settings, InitSettingsAndLanguage loads the configuration, and Init creates the session
 * objects, starts the executors and enters the signed-out state. Init relies on the settings, so
 * InitSettingsAndLanguage must come first. Many objects receive a pointer to the controller, which
 * is why the destructor first ends the threads and jobs through StopNetworkAndExecutors and only
 * then lets the members go.
 */
#include <openssl/rand.h>

#include "app/controller/CCallAlertQueue.h"
#include "app/controller/CClientCore.h"
#include "app/controller/CEmergencyManager.h"
#include "app/controller/CTimedMessageQueue.h"
#include "app/controller/CUserActivityDetector.h"
#include "app/controller/CaptureEnd.h"
#include "app/controller/CodecFactory.h"
#include "app/controller/GatewaySoundDevices.h"
#include "app/controller/MessageTraffic.h"
#include "audio/CAudioChain.h"
#include "audio/CAudioSourceMicWin32.h"
#include "audio/CAuxPlayer.h"
#include "audio/CJitterBuffersManager.h"
#include "audio/CRadioEventProvider.h"
#include "audio/CRecordAmplifier.h"
#include "audio/CRecordDevices.h"
#include "audio/CRenderDevices.h"
#include "audio/CSpeexPreprocessor.h"
#include "audio/CVox.h"
#include "commands/CChannelRecheckQueue.h"
#include "commands/CNetworkChannelGetSubscribersEx.h"
#include "commands/CNetworkProfileGet.h"
#include "commands/CPostOffice.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannelReconnectQueue.h"
#include "contacts/CImageCache.h"
#include "contacts/CNotification.h"
#include "contacts/CNotificationMng.h"
#include "contacts/CSoloManager.h"
#include "foundation/CConditionGate.h"
#include "foundation/CCustomization.h"
#include "foundation/CJob.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CLogDevFile.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/CucooClock.h"
#include "foundation/ProgramPaths.h"
#include "history/CGallery.h"
#include "history/HistoryServices.h"
#include "messaging/CMessageManager.h"
#include "messaging/NodeVoiceServices.h"
#include "net/CGoogleAnalyticsApi.h"
#include "net/CIPWatchDog.h"
#include "net/CNetworkDispatcher.h"
#include "net/CNetworkSerialDispatcher.h"
#include "net/CQualityOfService.h"
#include "net/CRsa.h"
#include "net/CServers.h"
#include "net/ServerRealm.h"
#include "net/SuperNodeTexts.h"
#include "platform/kernel/Sync.h"
#include "session/CReconnectManager.h"
#include "session/CSnManager.h"

namespace controller {

namespace {

constexpr int kSessionKeyBits = 512;
// A job that has not ended this long after the stop is given up: the time a stopping executor waits for its worker.
constexpr plat::DWORD kExecutorStopWaitMs = 200000;

}  // namespace

// The helpers made here receive the controller while it is still being constructed; settings,
// language, contact list and client node do not exist yet. The servers object is parsed from the
// member copy of the configuration text, not from the caller's string.
CClientCore::CClientCore(const std::string& serverConfigText)
    : m_serverConfigText(serverConfigText),
      m_workerExecutor(&m_logger),
      m_networkExecutor(&m_logger),
      m_serialExecutor(&m_logger) {
    m_voice.gate = std::make_unique<CConditionGate>(this);
    m_incoming.queue = std::make_unique<CTimedMessageQueue>(this);
    m_settingsGroup.servers = std::make_shared<CServers>(&m_logger, m_serverConfigText);
    m_contacts.channelReconnect = std::make_unique<BUDDY_::CChannelReconnectQueue>(this);
    m_contacts.channelRecheck = std::make_unique<CChannelRecheckQueue>(this);
    m_contacts.callAlerts = std::make_unique<CCallAlertQueue>();
    m_contacts.emergencies = std::make_shared<CEmergencyManager>(this);
    // Wakes the worker from its wait; RequestWorkerStop and SetExitRequested signal it. The handle
    // is closed in the destructor, after the worker's executor has been stopped.
    m_wakeEvent = plat::CreateEvent(false, false);
    m_voice.clock = std::make_shared<CucooClock>();
    m_session.reconnect = std::make_unique<CReconnectManager>(this);
}

CClientCore::~CClientCore() {
    StopNetworkAndExecutors();
    // The TLS layer holds a plain pointer to the servers object, so it is cleared before the
    // members that own that object are destroyed.
    net::SetServerRealm(nullptr);
    if (m_session.watchdog) {
        m_session.watchdog->Cancel();
    }
    plat::CloseHandle(m_wakeEvent);
}

// Can run again on a live controller: settings, language and customization are then replaced,
// while the gateway devices and the opened log are kept. The order matters, as the servers object
// supplies the names from which the settings and the language manager are built.
void CClientCore::InitSettingsAndLanguage() {
    auto& group = m_settingsGroup;
    group.customization = std::make_shared<CCustomization>();
    group.customization->SetNetworkName(group.servers->GetNetworkName());
    // A product name from the customization takes the place of the configured network name, and
    // must do so before the objects below ask the servers for their names.
    if (const std::wstring product = group.customization->GetProductName(); !product.empty()) {
        group.servers->SetNetworkName(product);
    }
    if (group.settings) {
        group.settings->ClearModified();
    }
    WireServerRealm();
    group.settings = std::make_shared<CUserSettingsWin32>(&m_logger, group.servers->GetNetworkDisplayName(),
                                                          group.servers->GetShortName());
    group.settings->SetLocationTextParser(net::PlainLocationText);
    // Created once and kept, so that a later settings object works with the same gateway devices.
    // They refer to m_devices itself and so see devices that are created afterwards.
    if (!m_devices.gatewayDevices) {
        m_devices.gatewayDevices = std::make_shared<GatewaySoundDevices>(m_devices);
    }
    group.settings->SetGatewaySoundDevices(m_devices.gatewayDevices);
    // The log file first, so that what reading the settings finds (a file kept aside as unreadable) is in it.
    OpenLogFile();
    group.settings->Load(L"", Json::Value());
    ApplyCodecDefaults();
    m_contacts.imageCache = std::make_shared<CImageCache>(group.settings->GetSettingsFolder());
    group.language = std::make_shared<LNG::CLanguageMngWin32>(GetProgramPath() + L"Lng/", this,
                                                              group.servers->GetNetworkDisplayName());
    std::wstring language = group.settings->GetLanguage();
    // Without a stored language the default one is chosen and written back, so the settings name a
    // language from then on.
    if (language.empty()) {
        language = group.language->GetDefaultLanguage();
        group.settings->SetLanguage(language);
    }
    // SetLanguage may change the name it is given. Comparing with the copy shows whether it did,
    // and only a name that was accepted and changed is stored again.
    const std::wstring stored = language;
    if (group.language->SetLanguage(language) && language != stored) {
        group.settings->SetLanguage(language);
    }
    group.customization->SetLanguage(group.language->GetLanguage());
    // On the first pass there is no updater yet and Init starts the check; on a later pass the
    // check is started again under the new settings.
    if (group.updater) {
        StartUpdateCheck();
    }
}

void CClientCore::WireServerRealm() {
    // The TLS layer reads the realm of the configuration in force; the previous one stays alive until its
    // successor is installed, so that a handshake running meanwhile never reads a released one.
    net::SetServerRealm(m_settingsGroup.servers.get());
    // Overwriting this pointer can release the previous servers object, so it must stay after the
    // call that installs the new one.
    m_settingsGroup.installedRealm = m_settingsGroup.servers;
}

// Works on the settings object just loaded and has to be repeated for each new one. Ten packets
// per second means that a packet covers 100 ms of sound, or 3200 samples at 32000 per second.
void CClientCore::ApplyCodecDefaults() {
    CUserSettingsWin32& settings = *m_settingsGroup.settings;
    settings.DefaultCodecSamplesPerSecond(32000);
    settings.DefaultCodecPacketsPerSecond(10);
    settings.DefaultCodecBitrate(0);
    settings.DefaultCodecQuality(8);
    settings.DefaultCodecComplexity(4);
    settings.DefaultCodecPacketLossRate(10);
    settings.DefaultCodecEnableVbr(true);
    settings.DefaultAmrPacketsPerSecond(10);
    settings.DefaultAmrBitrate(12200);
    settings.DefaultAmrEnableDtx(true);
}

// Each step uses what an earlier one made: the executors run the dispatchers from
// CreateSessionObjects, the auto-away settings need the activity detector, and the codec factory
// takes the jitter manager. Moving a step up can hand a null pointer to the next.
void CClientCore::Init() {
    CreateSessionObjects();
    SelectDevices();
    m_session.reSignInPending = false;
    m_session.forcedSignOutPending = false;
    m_session.reSignInRequested = false;
    LoadStoredStatus();
    StartExecutors();
    // A decimal text from "0" to "9999", without leading zeros.
    m_session.cookie = std::to_string(RandomBelow(10000));
    SetSessionState(SessionState::SignedOut);
    m_activity = std::make_shared<CUserActivityDetector>([this] { OnIdleAway(); }, [this] { OnActivityBack(); }, 0);
    ApplyAutoAwaySettings();
    StartUpdateCheck();
    m_voice.codecs = std::make_unique<CodecFactory>(this, m_voice.jitter, m_session.connectionRankOverride);
    ApplyVoiceSettings();
}

// The order follows the dependencies: the message manager comes before the traffic, the capture
// end and the client node that share it, and the node's services must be complete before they are
// moved into it. Callbacks that capture the controller look up their objects when called, so they
// may refer to things created further down.
void CClientCore::CreateSessionObjects() {
    m_session.rsa = std::make_shared<Crypt::CRsa>();
    m_contacts.buddyList = std::make_shared<BUDDY_::CBuddyList>(
        this,
        BUDDY_::CBuddyList::Services{
            .makeProfileRequest = [this](const std::vector<std::shared_ptr<BUDDY_::CItem>>& items,
                                         std::unique_ptr<IConsequence> callback) -> std::shared_ptr<CNetworkJob> {
                return std::make_shared<CNetworkProfileGet>(this, items, commands::Services{}, std::move(callback));
            },
            .isInDisconnectList =
                [this](const std::wstring& name) { return m_settingsGroup.settings->IsInDisconnectList(name); },
            .makeChannelUsersRequest = [this](const std::shared_ptr<BUDDY_::CChannel>& channel,
                                              std::unique_ptr<IConsequence> callback) -> std::shared_ptr<CNetworkJob> {
                return std::make_shared<CNetworkChannelGetSubscribersEx>(this, GetSocketDispatcher(), channel,
                                                                         std::move(callback));
            },
        });
    m_session.snManager = std::make_shared<CSnManager>();
    // The supernodes come from the user's settings; the logger is passed along for the parser's
    // use.
    m_session.snManager->SetSupernodes(net::ParseSuperNodes(m_settingsGroup.settings->GetSuperNodes(), &m_logger));
    // A function rather than a manager: the history manager is asked for when a service needs it,
    // so none has to be at hand during the wiring. The messages, the node and the gallery share
    // this source.
    const history::ManagerSource historySource = [this] { return GetHistoryManager(); };
    MESSAGING::Services messageServices;
    history::WireMessagingHistory(messageServices, historySource);
    m_voice.messages = std::make_shared<MESSAGING::CMessageManager>(this, messageServices);
    m_radio.traffic = std::make_shared<MessageTraffic>(m_voice.messages);
    m_transmit.end = std::make_shared<CaptureEnd>(m_voice.messages);
    CClientNode::Services nodeServices;
    MESSAGING::WireNodeVoice(nodeServices, m_voice.messages);
    history::WireNodeHistory(nodeServices, this, historySource);
    // The gallery is created only after the node, so the node gets a way to ask for it, not the
    // pointer, which would still be null here.
    history::WireNodeImages(nodeServices, [this] { return GetGallery(); });
    nodeServices.requestChannelAdmins = [this](const std::shared_ptr<BUDDY_::CChannel>& channel) {
        RequestChannelAdmins(channel);
    };
    WireEmergencies(nodeServices);
    // The services are moved into the node, so each callback has to be set before this line;
    // nodeServices is not to be used after it.
    m_clientNode = std::make_unique<CClientNode>(this, std::move(nodeServices));
    m_contacts.notifications = std::make_shared<NOTIFICATIONS::CNotificationMng>();
    m_settingsGroup.dispatcher = std::make_shared<CNetworkDispatcher>();
    m_settingsGroup.serialDispatcher = std::make_shared<CNetworkSerialDispatcher>();
    m_session.rsa->GenerateKey(kSessionKeyBits);
    m_contacts.solo = std::make_shared<CSoloManager>(this);
    commands::Services contentServices;
    history::WireCommandsHistory(contentServices, historySource);
    m_content.gallery = std::make_shared<CGallery>(this, std::wstring(), contentServices);
    m_content.postOffice = std::make_shared<CPostOffice>(this);
    m_devices.renderDevices = std::make_shared<CRenderDevices>();
    m_devices.recordDevices = std::make_shared<CRecordDevices>();
    WebServiceSettings web = net::DefaultWebServiceSettings();
    web.analyticsHost = m_settingsGroup.servers->GetAnalyticsHost();
    web.analyticsTrackingId = m_settingsGroup.servers->GetAnalyticsTrackingId();
    m_settingsGroup.analytics = std::make_unique<CGoogleAnalyticsApi>(this, web);
    // The microphone starts with an empty weak pointer, so it has no message traffic to report to
    // until one is given to it.
    m_devices.mic = std::make_shared<CAudioSourceMicWin32>(this, std::weak_ptr<IMessageTraffic>());
    m_devices.auxPlayer = std::make_shared<CAuxPlayer>(this);
    m_devices.amplifier = std::make_shared<CRecordAmplifier>(this);
    m_session.quality = std::make_shared<CQualityOfService>(this);
    m_voice.jitter = std::make_shared<CJitterBuffersManager>(this);
}

// A stored status of 0 is replaced by 2 before the custom message is looked up, so the message
// belongs to the status that is really kept. Message and status are stored together under the
// lock, so that a reader holding it never sees one without the other.
void CClientCore::LoadStoredStatus() {
    const auto& settings = *m_settingsGroup.settings;
    int status = settings.GetLastStatus();
    if (status == 0) {
        status = 2;
    }
    THREAD_MISC::CGuard guard(m_session.lock);
    m_session.storedStatus = {settings.GetCustomStatusMessage(status), status};
}

// Each executor is started and then given its standing job: the worker loop, the network
// dispatcher or the serial dispatcher. StopNetworkAndExecutors ends them by the worker's stop flag
// and by SetExiting, so a job added here needs a way to be told to stop as well.
void CClientCore::StartExecutors() {
    m_workerExecutor.Start();
    m_workerExecutor.Post(std::make_shared<ASYNC::CSimpleCall<CClientCore>>(this, &CClientCore::WorkerLoop));
    m_networkExecutor.Start();
    m_networkExecutor.Post(m_settingsGroup.dispatcher);
    m_serialExecutor.Start();
    m_serialExecutor.Post(m_settingsGroup.serialDispatcher);
}

void CClientCore::OpenLogFile() {
    const std::wstring folder = m_settingsGroup.settings->GetSettingsFolder();
    // The exchange sets the flag and tells whether it was already set, so a repeated
    // InitSettingsAndLanguage does not attach a second device and write each line twice.
    if (m_session.logOpened.exchange(true) || folder.empty()) {
        return;
    }
    m_logger.AddDevice(std::make_shared<CLogDevFile>(std::filesystem::path(folder) / L"log.txt"));
    if (const std::wstring info = GetSystemInformationText(); !info.empty()) {
        Log(&m_logger, 0, L"%s", info);
    }
}

// Gives a value from 0 to bound - 1: for a bound of 10000, a drawn 4294967295 becomes 7295. A
// bound of 0 returns the full 32-bit value, which also avoids a division by zero.
std::uint32_t CClientCore::RandomBelow(std::uint32_t bound) {
    std::uint32_t value = 0;
    // The cookie and the ids tell this client apart from others: OpenSSL's generator, never a guessable one.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
        LogTag(&m_logger, L"CONNECTION", 2, L"No random bytes for the connection cookie");
    }
    return bound == 0 ? value : value % bound;
}

// First everything is told to stop, then it is waited for, and last the objects that the jobs used
// are stopped. Waiting before the dispatchers are told to exit would leave their executors busy
// until the limit. The null checks allow for a controller on which Init never ran.
void CClientCore::StopNetworkAndExecutors() {
    // The worker first, so that the wait for its executor cannot outlast a worker still sleeping out its wait.
    RequestWorkerStop();
    // A reconnect cancels the runners and reports through them: it ends while they still run.
    m_reconnectThread.Stop();
    if (m_settingsGroup.dispatcher) {
        m_settingsGroup.dispatcher->SetExiting();
    }
    if (m_settingsGroup.serialDispatcher) {
        m_settingsGroup.serialDispatcher->SetExiting();
    }
    // This wait has no limit, so a logon under way must come to its end by itself. Clearing the
    // handle keeps a second call from waiting on a closed one.
    if (m_logonThread != nullptr) {
        plat::WaitForSingleObject(m_logonThread, plat::INFINITE);
        plat::CloseHandle(m_logonThread);
        m_logonThread = nullptr;
    }
    // The limit holds for each executor in turn: 200000 ms is 200 seconds, so the three idle waits
    // can add up to ten minutes. Stop is called on each one, whether it became idle, ran into the
    // limit or was not running.
    for (ASYNC::CAsyncExecutor* executor : {&m_workerExecutor, &m_networkExecutor, &m_serialExecutor}) {
        if (executor->IsRunning() && !executor->WaitIdle(kExecutorStopWaitMs)) {
            Log(&m_logger, 2, L"A job of the controller did not end within %u ms; it is given up", kExecutorStopWaitMs);
        }
        executor->Stop(true);
    }
    // No job uses the link any more: its threads end before the controller they report to is released.
    if (m_clientNode) {
        m_clientNode->Stop();
    }
    // The history's worker reports to the controller as well: it makes its last pass and ends here, before the
    // controller's destructors change what its calls reach.
    ReleaseHistoryManager();
}

// The flag is set before the event, so that a worker woken by the event finds it.
// OnContactListResult checks the same flag and ignores results that arrive during the shutdown.
void CClientCore::RequestWorkerStop() {
    m_workerStop = true;
    plat::SetEvent(m_wakeEvent);
}

// Sets the session's exit flag and wakes the worker, but leaves m_workerStop alone: the worker's
// own stop is still up to RequestWorkerStop.
void CClientCore::SetExitRequested() {
    m_session.exitRequested = true;
    plat::SetEvent(m_wakeEvent);
}

}  // namespace controller
