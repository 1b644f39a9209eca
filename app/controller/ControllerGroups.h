#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/controller/ProfilePictureFailures.h"
#include "app/controller/ReplayProgress.h"
#include "app/controller/SignInStatusMemory.h"
#include "app/controller/StorageQuestions.h"
#include "client/ClientTypes.h"
#include "foundation/CLock.h"
#include "net/CNetworkLocation.h"
#include "session/vocabulary/SessionState.h"

class CAudioChain;
class CAudioSourceMicWin32;
class CAudioSplitter;
class CAuxPlayer;
class CAutoUpdate;
class CCallAlertQueue;
class CChannelRecheckQueue;
class CConditionGate;
class CGoogleAnalyticsApi;
class CIPWatchDog;
class CJitterBuffersManager;
class CPostOffice;
class CQualityOfService;
class CRecordAmplifier;
class CRadioEventProvider;
class CRecordDevices;
class CReconnectManager;
class CRenderDevices;
class CSpeexPreprocessor;
class CVox;
class CWebApiClient;
class IGatewaySoundDevices;
class IMessageTraffic;

namespace BUDDY_ {
class CChannelReconnectQueue;
}

namespace NOTIFICATIONS {
class CNotification;
class CNotificationMng;
}  // namespace NOTIFICATIONS

namespace controller {

class CaptureEnd;
class CodecFactory;
class CTimedMessageQueue;

// The controller's state, one record per group. The records only hold; the controller's source files act on them.

// The settings, the server configuration, the branding and language, the job runners and the update checker.
struct SettingsGroup {
    std::shared_ptr<CServers> servers;
    std::shared_ptr<CCustomization> customization;
    std::shared_ptr<CUserSettingsWin32> settings;
    std::shared_ptr<LNG::CLanguageMngWin32> language;
    std::shared_ptr<CNetworkDispatcher> dispatcher;
    std::shared_ptr<CNetworkSerialDispatcher> serialDispatcher;
    std::shared_ptr<CAutoUpdate> updater;
    std::unique_ptr<CGoogleAnalyticsApi> analytics;
    // The server configuration that the TLS layer reads; kept alive until its successor is installed.
    std::shared_ptr<CServers> installedRealm;
};

// The contact list and what belongs to it.
struct ContactsGroup {
    std::shared_ptr<BUDDY_::CBuddyList> buddyList;
    std::shared_ptr<NOTIFICATIONS::CNotificationMng> notifications;
    std::shared_ptr<CSoloManager> solo;
    std::unique_ptr<BUDDY_::CChannelReconnectQueue> channelReconnect;
    // The radio gateway's channels to connect again a while after they went offline.
    std::unique_ptr<CChannelRecheckQueue> channelRecheck;
    std::shared_ptr<CPendingActionManager> optimist;
    std::shared_ptr<CImageCache> imageCache;
    ProfilePictureFailures pictureFailures;
    std::unique_ptr<CCallAlertQueue> callAlerts;
    // Made with the controller and kept for the process's life.
    std::shared_ptr<CEmergencyManager> emergencies;
    // The emergency the windows show: the one that started, ended or became complete last.
    std::atomic<std::shared_ptr<CEmergencyData>> currentEmergency;
    // The supernode's dispatch account and its feature flags masked with the client's; under the session's lock.
    std::shared_ptr<BUDDY_::CItem> dispatchAccount;
    int featureFlags = 0;
    // A received call alert still waits for the alert window.
    std::atomic<bool> callAlertsPending{false};
    // The list names the user a manager of the network, who talks to contacts without their presence.
    std::atomic<bool> noPresence{false};
};

// The sound devices, the microphone, the auxiliary player and the radio-gateway's view of the devices.
struct DevicesGroup {
    std::shared_ptr<CRenderDevices> renderDevices;
    std::shared_ptr<CRecordDevices> recordDevices;
    std::shared_ptr<IGatewaySoundDevices> gatewayDevices;
    std::shared_ptr<CAudioSourceMicWin32> mic;
    std::shared_ptr<CAuxPlayer> auxPlayer;
    std::shared_ptr<CRecordAmplifier> amplifier;
    // The lists and the chosen devices are replaced on the UI thread when devices come and go or the settings
    // change, and are read on other threads too; the lock guards those writes and the reads of other threads.
    mutable std::mutex lock;
    CAudioDevice playback;
    CAudioDevice recording;
};

// Outgoing and incoming voice.
struct VoiceGroup {
    std::shared_ptr<MESSAGING::CMessageManager> messages;
    std::shared_ptr<CJitterBuffersManager> jitter;
    std::shared_ptr<CucooClock> clock;
    std::unique_ptr<CConditionGate> gate;
    std::unique_ptr<CodecFactory> codecs;
};

// The transmission that runs: who it goes to and the capture chain that feeds it.
struct TransmitGroup {
    // Guards the pending talk requests.
    mutable THREAD_MISC::CLock lock;
    std::vector<std::shared_ptr<BUDDY_::CItem>> pendingTalk;
    // Guards the current capture chain and the preprocessor in it.
    THREAD_MISC::CLock chainLock;
    std::shared_ptr<CAudioChain> chain;
    std::shared_ptr<CSpeexPreprocessor> preprocessor;
    // The fan-out of the transmission that runs, when it has one.
    std::shared_ptr<CAudioSplitter> splitter;
    // The controller's end of every capture chain, which hands the packets to the message manager.
    std::shared_ptr<CaptureEnd> end;
    std::atomic<std::uint64_t> lastEnd{0};
};

// Incoming voice: the messages waiting for their turn and what playback decides by.
struct IncomingGroup {
    std::unique_ptr<CTimedMessageQueue> queue;
    // Every message plays at once while set (CClient::SetWindowFlag).
    std::atomic<bool> playAll{false};
    // Incoming messages are mixed rather than played one by one (CClient::SetMixingMode).
    std::atomic<bool> mixing{false};
    // A message from a listed contact has been announced.
    std::atomic<bool> contactNotice{false};
    // The main window's message notification waits for a refresh.
    std::atomic<bool> refreshPending{false};
    std::atomic<std::uint64_t> lastAudioActivity{0};
    // The progress notifier of the replay started last (PlayStoredMessage, on the UI thread).
    ReplayProgress replayProgress;
};

// What the windows show of the radio gateway.
struct GatewayStatistics {
    int transmissions = 0;
    int receptions = 0;
    bool transmitting = false;
    bool receiving = false;
    std::array<int, 2> lineStates{0, 0};
    // The kinds of the output and the input interface: "COM", "CM108" or "VOX".
    std::array<std::wstring, 2> kindNames;
    // The tick (ms) at which the interfaces were last made: the gateway's up time counts from it.
    std::uint64_t madeAt = 0;
};

// The radio interfaces, voice activation and the auxiliary sounds.
struct RadioGroup {
    // Guards the interfaces, the statistics and the count of auxiliary sounds playing.
    mutable THREAD_MISC::CLock lock;
    std::shared_ptr<CRadioEventProvider> output;
    std::shared_ptr<CRadioEventProvider> input;
    GatewayStatistics statistics;
    std::shared_ptr<CVox> vox;
    std::shared_ptr<CSpeexPreprocessor> preprocessor;
    // What voice activation asks of the message manager.
    std::shared_ptr<IMessageTraffic> traffic;
    // A radio keyed by voice listens on the microphone whatever the voice-activation setting says.
    std::atomic<bool> voxReceive{false};
    // Kept while the microphone fails; the tick removes it once the microphone works again.
    std::shared_ptr<NOTIFICATIONS::CNotification> micErrorNotice;
    int auxSounds = 0;
};

// Content: the history, the shared images and the postage.
struct ContentGroup {
    // A logon and a sign-out replace the three while other threads use them.
    mutable THREAD_MISC::CLock lock;
    std::shared_ptr<CHistoryManager> history;
    // The folder and user of the history opened last, whose database the history's questions are about.
    std::filesystem::path historyFolder;
    std::wstring historyUser;
    StorageQuestions questions;
    std::shared_ptr<CGallery> gallery;
    std::shared_ptr<CPostOffice> postOffice;
    std::atomic<bool> imageSharingActive{false};
};

// The session: state, account, identity, status, flags, counters and the connection's helpers.
struct SessionGroup {
    std::atomic<SessionState> state{SessionState::Initial};
    std::shared_ptr<Crypt::CRsa> rsa;
    std::shared_ptr<Crypt::CRsa> loginServerKey;
    std::shared_ptr<CSnManager> snManager;
    std::shared_ptr<CIPWatchDog> watchdog;
    std::shared_ptr<CQualityOfService> quality;
    std::unique_ptr<CReconnectManager> reconnect;
    // Made at the first entry into signed in; used only on the network job runner's thread, one call at a time.
    std::shared_ptr<CWebApiClient> webApi;
    SignInStatusMemory signInStatus;

    // Guards the account, the identity texts and the own and stored status.
    mutable THREAD_MISC::CLock lock;
    bool tlsAllowed = false;
    std::wstring userName;
    std::wstring password;
    // The end of the session forgot the password the user chose not to keep: the account is stored without it until
    // a sign-in takes a password again.
    bool passwordForgotten = false;
    std::string cookie;
    std::string lastConnectionId;
    // The device id sent as "did", taken once.
    std::string deviceId;
    // The key that enciphers the content the user sends; empty when the service gave none.
    std::vector<std::uint8_t> mediaKey;
    // The account the session's key pair was made for; empty forces a new pair at the next logon.
    std::string keyAccount;
    CNetworkLocation logonAddress;
    std::wstring pendingUserName;
    std::wstring pendingPassword;
    std::string twoFactorCode;
    CNetworkLocation twoFactorLocation;
    std::vector<CNetworkLocation> contentSendContext;
    CStatusRecord ownStatus;
    CStatusRecord storedStatus;
    int serverTimeOffset = 0;

    std::atomic<bool> exitRequested{false};
    std::atomic<bool> reSignInPending{false};
    std::atomic<bool> forcedSignOutPending{false};
    std::atomic<bool> autoSignIn{false};
    std::atomic<bool> reSignInRequested{false};
    std::atomic<bool> signInInProgress{false};
    std::atomic<bool> signInCancelled{false};
    // The account to sign in with once the running session has signed out.
    std::atomic<bool> accountSwitchPending{false};
    // Whether the client was out of radio-gateway mode at its last logon.
    std::atomic<bool> gatewayModeAtLogon{false};
    std::atomic<bool> logOpened{false};
    std::atomic<bool> channelsChanged{false};
    std::atomic<bool> listUpdateRequested{false};
    // The sign-in's own status found the link's datagrams not yet verified: it goes again once they are.
    std::atomic<bool> statusAwaitsDatagrams{false};
    // The link gave up datagrams for this run.
    std::atomic<bool> udpOff{false};
    std::atomic<int> lastSignInError{0};
    // The session jobs of the server session that run now.
    std::atomic<int> sessionJobs{0};

    int selfCheckCounter = 0;
    int signInTicks = 0;
    std::atomic<std::uint64_t> nextAutoSignIn{0};
    std::atomic<int> connectionRank{20};
    std::atomic<int> connectionRankOverride{0};
    std::atomic<int> protocolVersion{1};
    std::atomic<int> locationUpdateState{0};
    std::atomic<int> integerOption{0x40000};
    std::atomic<int> portMappingState{0};
    std::atomic<std::uint64_t> performanceTick{0};
    // The delays in seconds between automatic sign-in attempts.
    std::array<int, 4> backOff{5, 10, 20, 30};
    // The entry of `backOff` the next retry takes; past the end the last entry holds.
    std::atomic<std::size_t> backOffPosition{0};
};

}  // namespace controller
