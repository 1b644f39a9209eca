#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/controller/ClientViews.h"
#include "app/controller/ControllerGroups.h"
#include "app/controller/ReconnectThread.h"
#include "app/controller/TransmitRequest.h"
#include "client/CClient.h"
#include "commands/Services.h"
#include "foundation/CAsyncExecutor.h"
#include "foundation/CLogger.h"
#include "history/StorageQuestion.h"
#include "session/CClientNode.h"

class CSoundDevicesData;
class IConsequence;

namespace controller {

class CUserActivityDetector;

// The client controller: it implements the client callback interface and owns every long-lived object of the
// layers below. Its state lives in one record per group (ControllerGroups.h); each group's operations are in a
// source file of their own. What the controller asks of the windows above it are the virtual frame operations
// below, whose defaults do without windows, and the views its window-facing client operations go to
// (ClientViews.h); the main window overrides the first and gives the second.
//
// Threads: construction, InitSettingsAndLanguage, Init, the one-second tick and teardown run on the UI thread; the
// worker loop on the first executor; the logon step on a thread of its own; the CClient operations on their
// callers' threads.
class CClientCore : public CClient {
public:
    // After Exit, the frame's window closes at the latest this many seconds later, whatever the session does.
    static constexpr int kExitCountdownSeconds = 7;

    // `serverConfigText`: the server configuration (JSON); empty reads it from the program folder or the registry.
    explicit CClientCore(const std::string& serverConfigText = {});
    ~CClientCore() override;
    CClientCore(const CClientCore&) = delete;
    CClientCore& operator=(const CClientCore&) = delete;

    // Makes the branding, the settings (with the codec defaults), the picture cache and the language. Called once
    // before Init and again when the server configuration is reloaded.
    void InitSettingsAndLanguage();
    // Makes the session's objects, starts the worker and the two job runners and moves the session to signed out.
    void Init();
    // The worker's loop on the first executor, until a stop flag is set or another process asks the program to end.
    void WorkerLoop();
    // The one-second tick.
    void DispatcherSelfCheck();
    // Each second of the tick: restarts voice activation that hears nothing while signed in, outside radio-gateway
    // mode; logs audio of a format it cannot use.
    void CheckVoxWatchdog();
    void SaveContactListCache();
    // The user's cached contact list read into the list again, when the cache holds one this program wrote.
    void ReloadContactListCache();
    // Stores the contact list at the load servers, one after another; a failure reaches OnBuddyListSendFailed.
    void SendContactList();
    // The end of the contact list's upload with its result code.
    void OnBuddyListSent(int result);
    void CheckContactListUpdate();
    // Stops the worker and the runners and waits for their executors to become idle; before the destructor.
    void StopNetworkAndExecutors();

    void SetSessionState(SessionState state);
    bool SignIn(const std::wstring& userName, const std::wstring& password, bool automatic);
    void RunLogonStep(bool automatic);
    void ResubscribeChannels();
    // Runs `call` on the network job runner's thread, in the runner's order; `ran` is false when the runner dropped
    // the call unrun. False when it could not be posted.
    bool PostNetworkCall(std::function<void(bool ran)> call);
    // Makes the web API client at the first entry into signed in, else tells it of the user, on the runner's thread.
    void TellWebApiClientOfUser();
    // Posts the request of the channel's owner and administrators to the load servers.
    void RequestChannelAdmins(const std::shared_ptr<BUDDY_::CChannel>& channel);
    void ApplyAutoAwaySettings();
    void StartUpdateCheck();
    // Radio-gateway mode, or a contact list that makes the user a radio gateway.
    bool IsGatewayModeOrListed();
    // What a change of the settings does to the controller's parts (SettingsChange.cpp): steps the main window takes
    // in its order, on the UI thread.
    // The radio interfaces made again, after the gateway cable was looked for and, when one is found, the settings
    // given its defaults where they do not fit it.
    void ApplyRadioGatewaySettings();
    // The connection-rank override ("ForceHQVR") and the voice-activation gate's setting condition.
    void ApplyVoiceSettings();
    // The link's keep-alive periods and, while signed in, the supernode told the session's time-outs.
    void ApplyConnectionSettings();
    // The history manager follows "EnableHistory" and counts the unanswered calls again.
    void ApplyHistorySettings();

    // The views the window-facing operations go to (the main window's client hooks); null gives back the default
    // views, which do nothing. On the UI thread, before Init.
    void SetViews(ClientViews* views);

    // The worker stops at its next wake; set when the main window closes.
    void RequestWorkerStop();
    void SetExitRequested();
    bool IsExitRequested() const { return m_session.exitRequested; }
    bool IsAutoAwayEnabled() const { return m_autoAwayEnabled; }
    std::shared_ptr<CUserActivityDetector> GetActivityDetector() const { return m_activity; }
    // How long the worker waits now, from its current wait and the message manager's housekeeping.
    plat::DWORD WorkerWait(plat::DWORD wait);
    void SetNextAutoSignInTime(std::uint64_t tick) { m_session.nextAutoSignIn = tick; }
    void SetAutoSignInEnabled(bool on) { m_session.autoSignIn = on; }
    bool IsWorkerRunning() const { return m_workerRunning; }
    // The status restored when the session becomes signed in.
    CStatusRecord GetStoredStatus() const;
    int GetLastSignInError() const { return m_session.lastSignInError; }
    std::uint64_t GetNextAutoSignInTime() const;
    bool IsChannelsChanged() const { return m_session.channelsChanged; }
    bool IsReSignInPending() const { return m_session.reSignInPending; }
    // The password the session signs in again with, once the user changed it on the service.
    void SetAccountPassword(const std::wstring& password);
    bool AreCallAlertsPending() const { return m_contacts.callAlertsPending; }

    // Starts the first queued incoming message that may still play; true when one started. On the UI thread.
    bool StartNextQueuedMessage();
    // The first conversation of the message's recipients is muted.
    bool IsMessageMuted(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    CTimedMessageQueue& GetMessageQueue() { return *m_incoming.queue; }
    GatewayStatistics GetGatewayStatistics() const;
    std::shared_ptr<NOTIFICATIONS::CNotificationMng> GetNotifications() const { return m_contacts.notifications; }
    std::shared_ptr<CRadioEventProvider> GetRadioOutput() const;
    std::shared_ptr<CRadioEventProvider> GetRadioInput() const;
    // The capture chain of the transmission that runs; empty while none runs or its splitter holds it.
    std::shared_ptr<CAudioChain> GetCaptureChain();

    CLogger* GetLog() override;
    std::string GetUsername() override;
    std::string GetLoginText() override;
    std::string GetNetworkName() override;
    std::string GetDeviceId() override;
    void SetUsername(const std::string& userName) override;
    std::string GetConnectionCookie() override;
    std::wstring GetErrorText(int code) override;
    std::wstring GetStatusName(int status) override;
    std::wstring GetChannelStatusText(const std::shared_ptr<BUDDY_::CItem>& channel) override;
    std::wstring GetBrandLink(int kind) override;
    std::wstring GetReportLink() override;
    std::wstring GetForgotPasswordLink() override;
    std::wstring GetAbuseReportLink(bool channel) override;
    std::string GetPushUri() override;
    std::string GetPushTalkMessageUri() override;
    int GetStatusCode() override;
    void GetOwnStatusRecord(CStatusRecord& status) override;
    void SetStatus(const CStatusRecord& status, bool send, bool remember) override;
    SessionState GetSessionState() override;
    CNetworkLocation GetCurrentSupernode() override;
    bool GetOwnLocation(CNetworkLocation& location) override;
    std::shared_ptr<Crypt::CRsa> GetRsa() override;
    std::shared_ptr<Crypt::CRsa> GetPublicKey(const std::string& userName) override;
    std::shared_ptr<Crypt::CRsa> GetNetworkPublicKey(const std::string& network, const std::string& userName) override;
    std::shared_ptr<Crypt::CRsa> GetLoginServerKey(int& keySize) override;
    void SetMediaKey(const std::string& key) override;
    void SetIntegerOption(int value) override;
    int GetIntegerOption() override;
    std::vector<CNetworkLocation>* GetContentSendContext() override;
    void SetAllowTls(bool allow) override;
    bool IsTlsAllowed() override;
    bool CopyOwnLocations(std::vector<CNetworkLocation>& locations) override;
    bool HasOwnLocation(const std::vector<CNetworkLocation>& locations) override;
    void GetOwnLocationText(std::string& text) override;
    void FindLocations(int kind, std::vector<CNetworkLocation>& locations) override;
    void ConnectChannel(const std::shared_ptr<BUDDY_::CItem>& channel, bool connect,
                        const std::string& passwordHash) override;
    std::shared_ptr<BUDDY_::CBuddyList> GetBuddyList() override;
    std::shared_ptr<CSnManager> GetSnManager() override;
    std::shared_ptr<MESSAGING::CMessageManager> GetMessageManager() override;
    std::shared_ptr<CUserSettingsWin32> GetSettings() override;
    std::shared_ptr<CNetworkDispatcher> GetDispatcher() override;
    std::shared_ptr<CNetworkSerialDispatcher> GetSerialDispatcher() override;
    std::shared_ptr<CHistoryManager> GetHistoryManager() override;
    void OnStorageMaintenanceProgress(bool running, int ignored, const std::string& key) override;
    void PlayAuxSound(const std::shared_ptr<std::vector<std::uint8_t>>& buffer) override;
    std::shared_ptr<LNG::CLanguageMngWin32> GetLanguage() override;
    std::shared_ptr<CCustomization> GetCustomization() override;
    std::shared_ptr<CServers> GetServers() override;
    void ReloadServerConfig() override;
    CAudioDevice GetPlaybackDevice() override;
    CAudioDevice GetRecordingDevice() override;
    void OnMicError(bool cancelled) override;
    CNetworkLocation* GetLogonAddressRecord() override;
    int GetServerTimeOffset() override;
    std::shared_ptr<CDispatcher> GetSocketDispatcher() override;
    bool PostNetworkJob(const std::shared_ptr<CNetworkJob>& job) override;
    void SetGatewayStatusText(const std::wstring& text) override;
    int GetPortMappingState() override;
    std::shared_ptr<BUDDY_::CItem> GetDispatchAccount() override;
    int SetDispatchAccount(const std::shared_ptr<BUDDY_::CItem>& item, int flags) override;
    void EmptyHookA() override;
    void EmptyHookB() override;
    bool SignIn(const std::wstring& userName, const std::wstring& password) override;
    bool SignInAgain(const std::wstring& userName, const std::wstring& password) override;
    bool SignInWithCode(const std::string& code, const CNetworkLocation& location) override;
    bool IsSignedIn() override;
    bool FixedQueryA() override;
    bool SignOut() override;
    void CheckUnknownContact(const std::string& userName, bool first, bool second) override;
    void SetAutoLogin(bool on) override;
    void SetAutostart(bool on) override;
    void OnSignInDialogChanged(int ignored) override;
    int GetStatusMessage(int code, std::wstring& text) override;
    void SetStatusMessage(int code, const std::wstring& text) override;
    void PrepareSignIn() override;
    void CancelSignIn() override;
    void CancelReconnect() override;
    bool IsOfflineModeEnabled() override;
    bool IsSignInCancelled() override;
    void BeginSessionJob() override;
    void EndSessionJob() override;
    bool IsSessionJobRunning() override;
    bool ShowContactHistory(const std::wstring& text) override;
    bool ShowHistory(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void CloseHistoryView() override;
    bool ActivateContact(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void RefreshContact(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void RefreshAllContacts() override;
    std::shared_ptr<CSoloManager>* GetSoloManagerRef() override;
    void OnSoloModeChanged(bool flag) override;
    void OnSettingsChanged() override;
    std::shared_ptr<BUDDY_::CItem> GetActiveItem() override;
    void UpdateUnreadReference(const std::shared_ptr<CHistoryItem>& item) override;
    void OnVoiceItemStarted(const std::shared_ptr<CHistoryItem>& item) override;
    bool PlayStoredMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) override;
    bool HasQueuedMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) override;
    bool OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& contact,
                               const std::shared_ptr<CHistoryItemImage>& image, const std::wstring& key) override;
    void UpdateActiveView() override;
    int TrackPopupMenu(plat::HMENU menu, plat::HWND target, plat::POINT point) override;
    int TrackSubMenu(plat::HMENU menu, int index, plat::HWND target, plat::POINT point) override;
    std::shared_ptr<void> GetSignInObserver() override;
    void SetSignInObserver(const std::shared_ptr<void>& observer) override;
    int FixedQueryB() override;
    void EmptyHookC(int value) override;
    bool IsImageSharingActive() override;
    void SetImageSharingActive(bool active) override;
    bool GetViewFlag() override;
    void SetViewFlag(bool flag) override;
    bool IsMainWindowIconic() override;
    bool ShowMainWindow(bool show) override;
    void MarkChannelsChanged() override;
    void ShowContactNotification(int kind, const std::wstring& text) override;
    bool ShowItemNotification(int kind, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                              int frame) override;
    bool AskChannelPassword(const std::shared_ptr<BUDDY_::CItem>& channel) override;
    void EmptyHookD(std::shared_ptr<void> value) override;
    void EmptyHookE(int first, int second) override;
    void EmptyHookF(int value) override;
    void OnChannelAbuseReported(bool success, const std::wstring& error) override;
    void EmptyHookG(int a, int b, int c, int d, int e, int f, int g, int h) override;
    void OnChannelInvite(const std::shared_ptr<BUDDY_::CItem>& inviter, const std::wstring& channelName,
                         const std::string& passwordHash) override;
    void OnConversationInvite(const std::shared_ptr<BUDDY_::CItem>& conversation, const std::wstring& inviter,
                              bool invitation) override;
    void OnSignInOk(const std::string& address, int timeOffset, bool supernode, int protocolVersion) override;
    void OnSignedInToSupernode(bool reconnect, bool kept) override;
    void SignInFailed(int code, const std::string& text) override;
    void OnSignedOut(int reason, const std::string& text) override;
    void PrepareForcedSignOut() override;
    void OnCallAlertReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                             const std::wstring& text, const std::wstring& fullName, std::uint32_t id,
                             const std::string& eid, const std::string& uid, const std::string& emergencyId,
                             std::int64_t time, std::int64_t timestamp, int level,
                             const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) override;
    void SendCallAlert(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text, const std::string& extra,
                       bool ask) override;
    void OnTextMessageReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                               const std::wstring& fullName, const std::wstring& text, std::uint32_t id,
                               const std::string& eid, const std::string& uid, std::int64_t sentTime,
                               std::int64_t timestamp, const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) override;
    void SendTextMessage(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                         const std::string& extra) override;
    void ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& item, bool activate) override;
    void OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& contact, bool success) override;
    void OnTextMessageSent(const std::shared_ptr<IPostage>& content) override;
    void SendLocation(const CLocationRecord& location) override;
    void OnLocationSent(const std::shared_ptr<IPostage>& content) override;
    void OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& item,
                            const std::shared_ptr<CLocationHistoryItem>& location) override;
    void EmptyHookH() override;
    void OnBuddyListSendFailed(int code, const std::string& text) override;
    void OnContactListResult(int code, const std::string& text) override;
    bool OnBuddyListGetResult(const std::shared_ptr<CNetworkJob>& request, bool success) override;
    void RefreshContactViews() override;
    void OnBuddyListReceived(const std::string& data, bool full) override;
    void OnConversationChanged(const std::shared_ptr<BUDDY_::CItem>& conversation, bool refreshAll) override;
    void OnItemChanged(const std::shared_ptr<BUDDY_::CItem>& item, bool refreshAll) override;
    void EmptyHookI() override;
    void OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void OnContactExtraChanged(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void RefreshItemViews(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void OnMessageStateChanged(int code, const std::shared_ptr<MESSAGING::CMessageBase>& message) override;
    void AddNotification(const std::wstring& text) override;
    void SetLastConnectionId(const std::string& id) override;
    void OnStatusChangeResult(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& error,
                              std::int64_t endTime) override;
    bool FixedQueryC(int value) override;
    void EmptyHookJ() override;
    void PostNop() override;
    std::shared_ptr<MESSAGING::CMessageOut> MessageOutBegin(
        const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::shared_ptr<CAudioSource>& source,
        const std::string& replyId, bool fanOut, std::wstring& error) override;
    std::shared_ptr<MESSAGING::CMessageOut> MessageOutBegin(const std::shared_ptr<BUDDY_::CItem>& item,
                                                            const std::shared_ptr<CAudioSource>& source,
                                                            std::wstring& error) override;
    std::shared_ptr<MESSAGING::CMessageOut> MessageOutBegin(
        const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::shared_ptr<BUDDY_::CItem>& soloTarget,
        const std::shared_ptr<BUDDY_::CItem>& addressed, const std::shared_ptr<BUDDY_::CItem>& subChannel,
        const std::string& replyId, std::wstring& error) override;
    void StopTransmit() override;
    void OnSingleMessageOutEnd(const std::shared_ptr<MESSAGING::CMessageOut>& message) override;
    void OnMessageOutStop(const std::shared_ptr<MESSAGING::CMessageOut>& message) override;
    bool StopMessageById(const std::string& messageId) override;
    void OnMessageOutConnected(const std::shared_ptr<BUDDY_::CItem>& recipient,
                               const std::shared_ptr<CAudioFilter>& encoder,
                               const std::shared_ptr<CAudioEncipher>& cipher, const std::string& messageId,
                               const std::string& uid, const CNetworkLocation& location, int kind, int priority,
                               const std::string& eid) override;
    void OnMessageOutConnectRefused(const std::shared_ptr<BUDDY_::CItem>& recipient, const std::string& messageId,
                                    const std::string& uid, bool needsNewId, const std::string& error,
                                    std::int64_t serverTime) override;
    void OnMessageOutUndelivered(const std::shared_ptr<MESSAGING::CMessageOut>& message, bool resend) override;
    void OnMessageOutInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                                 const std::wstring& newSpeaker) override;
    bool OnMessagePresetup(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string& reason) override;
    bool AcceptIncomingMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string& reason) override;
    void OnMessageInTunnelStart(const std::shared_ptr<MESSAGING::CMessageIn>& message, const std::string& uid,
                                bool lossy) override;
    void OnIncomingAudioStart(bool flag) override;
    void OnIncomingAudioEnd(bool flag) override;
    void OpenNextMessage(const std::shared_ptr<BUDDY_::CItem>& contact) override;
    void PlayMessageNow(const std::shared_ptr<MESSAGING::CMessageIn>& message) override;
    void StopEmergencyMessages(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void NotifyMessageFromContact(const std::shared_ptr<MESSAGING::CMessageIn>& message) override;
    bool StartMessageIn(const std::shared_ptr<MESSAGING::CMessageIn>& message) override;
    void WakeWorker() override;
    void OnNetworkConfigurationChanged() override;
    void OnExternalAddressChanged() override;
    void OnConnectionLost() override;
    void OnLocationUpdateFinished(bool success) override;
    void OnSupernodeAttached(bool sendStatus) override;
    void RequestReSignIn() override;
    void OnDisconnected(bool reason) override;
    void OnReconnectRequired() override;
    void OnReconnectFinished(bool success, bool failed, bool networkChanged, std::int64_t listVersion,
                             std::int64_t adHocListTime) override;
    void ResetLocationUpdate() override;
    void AddInfoNotification(const std::wstring& text) override;
    void OnUdpDisabled(bool sendStatus) override;
    void OnConnectionQualityChanged() override;
    bool IsTcpOnly() override;
    void OnServerKeyMismatch() override;
    void ResetSignInTimer() override;
    void LogPerformance(const std::wstring& step) override;
    bool PlayNotificationSound(int kind) override;
    bool PlaySoundFile(const std::wstring& path) override;
    void FlushAuxPlayer() override;
    bool PressTalkOnActivePage(bool press) override;
    bool SetTransmitIndicator(bool on) override;
    bool SetVoxSwitch(bool active, bool save) override;
    bool StartRecording(bool on) override;
    bool IsVoxActive() override;
    bool HasVox() override;
    void ResetVox() override;
    CucooClock* GetClock() override;
    CCallAlertQueue* GetCallAlertQueue() override;
    void ReconfigureRadioInterfaces() override;
    void SetGatewayLineStates(int first, int second) override;
    bool IsGatewayMode() override;
    void SetRadioVoxReceive(bool on, bool notify) override;
    bool GetMixingMode() override;
    void SetMixingMode(bool mixture) override;
    void EmptyHookK(int value) override;
    std::shared_ptr<CImageCache>* GetImageCacheRef() override;
    std::shared_ptr<CImageCache> GetImageCache() override;
    bool DownloadPicture(int result, const std::shared_ptr<CNetworkJob>& request) override;
    void OnBuddyListBatchEnd() override;
    void RemoveSelectedContacts() override;
    void RemoveContact(const std::wstring& name, bool channel) override;
    void EmptyHookL(int value) override;
    void EmptyHookM(int first, int second) override;
    bool OnBlockedInChannel(const std::shared_ptr<BUDDY_::CItem>& channel, const std::wstring& userName,
                            bool blocked) override;
    void OnModerationChanged(int a, int b, int c, int d, int e, int f, int g) override;
    int GetPendingTalkRequestCount() override;
    void SendProblemReport(const std::string& description, bool automatic) override;
    void ResendProblemReport(const std::wstring& reportFile) override;
    void SelectChatContact(const std::shared_ptr<CHistoryItem>& item, bool activate) override;
    std::int64_t ChatHeartbeat() override;
    std::shared_ptr<CGallery> GetGallery() override;
    void OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& item) override;
    void OnSharedImageProgress(bool flag, const std::shared_ptr<CHistoryItemImage>& image) override;
    std::shared_ptr<COutgoingSharedImage> SendImage(const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients,
                                                    const std::wstring& path) override;
    bool PostContent(const std::shared_ptr<IPostage>& item) override;
    void OnContentDelivered(const std::shared_ptr<CHistoryItem>& item, bool delivered) override;
    int GetProtocolVersion() override;
    int GetFeatureFlags() override;
    bool HasDispatchFeature() override;
    int GetSupportedFeatures() override;
    int GetClientFeatureFlags() override;
    int GetDeviceFlags() override;
    void OnContactMuteChanged(const std::shared_ptr<BUDDY_::CItem>& contact, bool muted) override;
    std::shared_ptr<CPendingActionManager>* GetOptimist() override;
    int GetConnectionRank() override;
    void SetConnectionRank(int rank) override;
    std::int64_t ToServerTime(const plat::FILETIME* time) override;
    bool BringToFront(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void OpenLink(const std::wstring& url) override;
    void TrackException(const std::string& text, bool fatal) override;
    void TrackEvent(const std::string& category, const std::string& action, const std::string& label,
                    int value) override;
    void SetWindowFlag(bool flag) override;
    void OnContactMessagesRead(const std::shared_ptr<BUDDY_::CItem>& item) override;
    int ShowStorageFailure(const std::wstring& text, int code) override;
    std::shared_ptr<CEmergencyManager> GetEmergencyManager() override;
    void OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& emergency) override;
    int OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& emergency) override;
    void ShowEmergency(const std::string& emergencyId) override;
    void OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& emergency, bool quiet) override;
    void ShowEmergencyList() override;
    // The emergency the windows show; none before the first.
    std::shared_ptr<CEmergencyData> GetCurrentEmergency() const;
    std::wstring GetPromoText() override;
    void ClosePromoBanner() override;
    void EmptyHookN(int value) override;
    void RecreateWindows() override;
    void OnSoundBufferDone() override;
    void OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) override;
    void OnSignInHiveFinished(const std::shared_ptr<CNetworkSigninHive>& job, bool success) override;
    bool InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) override;
    void SetOwnLocations(const std::vector<CNetworkLocation>& locations) override;
    void ShowUpdateNotification(const std::wstring& text) override;
    void OnCaptureDeviceClosing() override;
    void OnCaptureDeviceClosed() override;
    void OnProfilesReceived() override;
    bool StopMessageOutTo(const std::shared_ptr<BUDDY_::CItem>& item) override;
    bool StopHistoryMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) override;
    void PlayIncomingNow(const std::shared_ptr<BUDDY_::CItem>& item) override;
    void OnMessageInEnded(const std::shared_ptr<MESSAGING::CMessageIn>& message, const std::string& text) override;

    // The frame's operations: what the controller asks of the main window and its dialogs (CMainFrameImpl gives
    // the window-less ones).
    virtual void PostRefreshStatus() = 0;
    virtual void OnSessionStateChanged(SessionState state) = 0;
    virtual void NotifySignInDialog(int code, bool retry) = 0;
    virtual void UpdateMenuState() = 0;
    virtual void UpdateNotificationCount() = 0;
    // The pop-up of the messages in progress is refreshed (`hide` 0) or hidden (1), and the next queued message
    // may start.
    virtual void PostMessageNotification(int hide) = 0;
    // A sign-in of `userName` with `status` starts: the sign-in status memory answers the status to sign in with.
    virtual int UpdateSignInStatus(const std::wstring& userName, int status);
    // Whether a usable network adapter exists.
    virtual bool HasNetworkAdapter() = 0;
    // The Exit command (57665) to the main window.
    virtual void PostExitCommand() = 0;
    // The main window's step at the end of a sign-out.
    virtual void OnSignedOutStep(bool failed, int reason) = 0;
    // The first lines of the log file.
    virtual std::wstring GetSystemInformationText() = 0;
    // The id derived from the machine; empty when it has none.
    virtual std::string GetMachineId() = 0;
    // The items selected in the contacts window.
    virtual std::vector<std::shared_ptr<BUDDY_::CItem>> GetSelectedContacts() = 0;
    // The send-call-alert dialog for `item`, starting from `text` and `repeat`; true when it ends with OK, the
    // dialog's text, repeat option and receiver level (0 for a contact, 1 or 3 for a channel) then in the three.
    virtual bool AskCallAlert(const std::shared_ptr<BUDDY_::CItem>& item, std::wstring& text, bool& repeat,
                              int& level) = 0;
    // The activity detector's handlers: automatic away and back.
    virtual void OnIdleAway() = 0;
    virtual void OnActivityBack() = 0;
    // The history window is shown and replays a stored message.
    virtual bool IsHistoryPlaying() = 0;
    // The contacts window's talk button goes up: nobody is left to talk to.
    virtual void ReleaseTalkButton() = 0;
    // A warning box over the main window.
    virtual void ShowWarning(const std::wstring& text, const std::wstring& title) = 0;

    // The random number from 0 to `bound` - 1 behind the connection cookie; tests replace it.
    virtual std::uint32_t RandomBelow(std::uint32_t bound);

protected:
    ClientViews& Views();
    // The update checker; null when updates are off or the program runs portable.
    std::shared_ptr<CAutoUpdate> GetAutoUpdate() const { return m_settingsGroup.updater; }
    // The ten codec parameters' defaults, written where the settings hold none that is valid.
    void ApplyCodecDefaults();
    void CreateSessionObjects();
    void SelectDevices();
    // New device lists replace the old ones and the devices are chosen again from them, the microphone and the
    // auxiliary player switched to them; with `report` each choice is logged. Answers the playback device. UI thread.
    CAudioDevice ChooseDevicesAgain(bool report);
    // The device stored in the settings when the list has it, else the list's preferred device.
    CAudioDevice SelectPlaybackDevice(CSoundDevicesData& devices);
    CAudioDevice SelectRecordingDevice(CSoundDevicesData& devices);
    void LoadStoredStatus();
    void StartExecutors();
    // The end of a problem report the controller posts: a failed one the user sent becomes its notice.
    std::unique_ptr<IConsequence> ProblemReportCompletion();
    void OpenLogFile();
    // The parts of the one-second tick, by session state.
    void TickSelfCheck();
    void TickSignedOut();
    void TickSigningIn();
    void TickSignedIn();
    void EnterSignedOut();
    void EnterSignedIn();
    // SignIn's checks of the account and the network; true when they pass.
    bool CheckAccount(const std::wstring& userName, const std::wstring& password, bool automatic);
    // SignIn's steps once it holds the in-progress flag.
    bool StartSignIn(const std::wstring& userName, const std::wstring& password, bool automatic);
    void JoinLogonThread();
    // The per-user objects of a logon: the user's history and empty content queues.
    void MakeHistoryManager();
    void ReplaceContentObjects();
    std::shared_ptr<CPostOffice> GetPostOffice() const;
    void CompleteSignIn();
    void StartSupernodeKeepAlives();
    // The delay of the next automatic retry, advancing through the back-off list.
    int NextBackOffSeconds();
    // What every failed or ended session gives back: the port mapping, the quality meter, the notices.
    void ResetSession();
    void ClearLogonAddress();
    // The account in force, written to the settings file.
    void StoreAccount();
    // The settings hold no password from now on, also when the account is stored again, until a sign-in takes one.
    void ForgetStoredPassword();
    void SignInPendingAccount();
    std::wstring GetAccountName() const;
    std::wstring GetAccountPassword() const;
    void SendNewLocations(int value, bool relocate, int extra);
    // The reconnect process on a thread of its own; `relogin` when it interrupted a sign-in.
    void StartReconnect(bool relogin);
    // After a reconnect: asks for the contact list and the ad-hoc list when the supernode's are newer.
    void RequestStaleLists(std::int64_t listVersion, std::int64_t adHocListTime);
    // Asks a load server for the contact list; its result goes to OnBuddyListGetResult.
    void RequestContactList();
    // Lets go of the user's history manager, whose release writes what it still holds and closes the store.
    void ReleaseHistoryManager();
    // The check of the history's questions: whether the database being opened opens now.
    history::StorageQuestion::Probe HistoryProbe();
    void AnswerStorageFailureUnasked(history::StorageQuestion& question);
    // Posts the status update of the own status.
    void PostOwnStatus();
    // Stops the live messages that play, of the sender `from` alone when given, and leaves them unread.
    void HoldBackLiveMessages(const std::shared_ptr<BUDDY_::CItem>& from = nullptr);
    // The history's services for the content the user sends.
    commands::Services ContentServices();
    std::vector<std::uint8_t> GetMediaKey() const;
    // The channel's status line for the server's error text `error`.
    std::wstring ChannelStatusText(const std::shared_ptr<BUDDY_::CItem>& channel, const std::string& error);
    // The text of `key` in `section` of the language; empty when neither it nor the built-in texts have one.
    std::wstring LocalText(std::string_view section, std::string_view key);
    void WireServerRealm();
    // The client node's emergency events and the fetch of the running emergencies, to the emergency manager.
    void WireEmergencies(CClientNode::Services& services);
    // Incoming voice: whether a started message plays now, the playback chain, and the queue's turn.
    bool PlaysNow(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    bool MayWait(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    bool IsAllowedBySolo(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    bool TakeTokenOrQueue(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::shared_ptr<std::uint8_t>& token);
    void StartPlayback(const std::shared_ptr<MESSAGING::CMessageIn>& message,
                       const std::shared_ptr<std::uint8_t>& token);
    bool BuildPlaybackChain(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    void PlayNoticeSound(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    bool QualifiesFromQueue(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    bool StartDeferredMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message,
                              std::shared_ptr<std::uint8_t> token);
    bool PrepareDeferredMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    void ClearRefreshPending();
    void RemoveUnreadReference(const std::shared_ptr<MESSAGING::CMessageIn>& message);
    // OpenNextMessage's first step: the contact's oldest unheard history item; false when it has none.
    bool OpenFirstUnread(const std::shared_ptr<BUDDY_::CItem>& contact);
    std::shared_ptr<CRadioEventProvider> MakeRadioInterface(int kind);
    // The transmission indication off and both radio interfaces let go of.
    void ReleaseRadioInterfaces();
    // The gate's voice-activation condition: the setting, or a radio keyed by voice on the receive side.
    bool IsVoiceActivationWanted();
    void KeyRadioForIncomingAudio(bool on);
    // What RemoveContact and OnContactMessagesRead both drop of an item.
    void ForgetContact(const std::shared_ptr<BUDDY_::CItem>& item);
    // A list reply's subscriptions of the items that came and went.
    void UpdateSubscriptions(const std::vector<std::shared_ptr<BUDDY_::CItem>>& added,
                             const std::vector<std::shared_ptr<BUDDY_::CItem>>& removed);
    void ApplyListPolicy();
    // Stores the contact list's manager flag and tells the contacts window.
    void SetNoPresence(bool noPresence);

    // Outgoing voice: the common start of the three MessageOutBegin forms and its steps.
    std::shared_ptr<MESSAGING::CMessageOut> BeginMessageOut(const TransmitRequest& request, std::wstring& error);
    std::vector<std::shared_ptr<MESSAGING::CMessageOut>> CreateMessagesOut(const TransmitRequest& request,
                                                                           const std::string& messageId, bool viaTunnel,
                                                                           const std::shared_ptr<CHistoryItem>& item);
    // The cipher of a message to `recipients`: with the media key where the service keeps the history.
    std::shared_ptr<CAudioEncipher> ChooseCipher(const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients);
    // True when the chain failed.
    bool BuildMicrophoneChain(const CaptureFilters& filters, bool talkStartSound);
    bool BuildSourceChain(const CaptureFilters& filters, const std::shared_ptr<CAudioSource>& source, bool fanOut);
    void ReleaseCaptureChain();
    void AbandonTransmission(const std::vector<std::shared_ptr<MESSAGING::CMessageOut>>& messages);
    // A message's end told to `recipients` (its own, or the one just taken out of it): its tunnel paused, or the end
    // sent once it connected.
    void SendMessageEnd(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                        const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients);
    // The end of a message's history item, which a transmission's messages share.
    void EndMessageHistory(const std::shared_ptr<MESSAGING::CMessageOut>& message);
    // Returns the solo target.
    std::shared_ptr<BUDDY_::CItem> StartTransmission(const TransmitRequest& request,
                                                     const std::shared_ptr<MESSAGING::CMessageOut>& first,
                                                     const CaptureFilters& filters, const std::string& messageId);
    void ConnectTransmission(const TransmitRequest& request, const std::shared_ptr<BUDDY_::CItem>& solo,
                             const CaptureFilters& filters, const std::string& messageId,
                             const std::shared_ptr<CHistoryItem>& item);
    std::vector<std::shared_ptr<BUDDY_::CItem>> GetPendingTalk() const;
    void RemovePendingTalk(const std::vector<std::shared_ptr<BUDDY_::CItem>>& items);
    // Refreshes the contacts window and posts the message-notification refresh.
    void RefreshTransmitViews();
    void SetAuxSpeakerOption(bool silent);
    // Connect results: the tunnel answer, and the tunnel prepared for the next message to a single user.
    void RegisterTunnel(const std::shared_ptr<BUDDY_::CItem>& recipient, const std::shared_ptr<CAudioFilter>& encoder,
                        const std::shared_ptr<CAudioEncipher>& cipher, const std::string& messageId,
                        const CNetworkLocation& location);
    std::shared_ptr<MESSAGING::CMessageOut> BindAnswer(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                       const std::shared_ptr<CAudioFilter>& encoder,
                                                       const std::string& messageId, const CNetworkLocation& location,
                                                       int priority);
    void PrepareTunnel(const std::shared_ptr<BUDDY_::CItem>& recipient);
    void PlayTalkStartSound();

    CLogger m_logger;
    const std::string m_serverConfigText;
    ClientViews m_noViews;
    std::atomic<ClientViews*> m_views{&m_noViews};
    // The settings, runners and shared models go last of the managers.
    SettingsGroup m_settingsGroup;
    ContactsGroup m_contacts;
    DevicesGroup m_devices;
    VoiceGroup m_voice;
    IncomingGroup m_incoming;
    RadioGroup m_radio;
    TransmitGroup m_transmit;
    ContentGroup m_content;
    SessionGroup m_session;
    std::shared_ptr<CUserActivityDetector> m_activity;
    bool m_autoAwayEnabled = false;
    // Not started until Init.
    ASYNC::CAsyncExecutor m_workerExecutor;
    ASYNC::CAsyncExecutor m_networkExecutor;
    ASYNC::CAsyncExecutor m_serialExecutor;
    // Destroyed before the executors.
    std::unique_ptr<CClientNode> m_clientNode;
    std::atomic<bool> m_workerStop{false};
    std::atomic<bool> m_workerRunning{false};
    plat::HANDLE m_wakeEvent = nullptr;
    // The logon thread of the sign-in that runs; joined before the next one starts and at teardown.
    plat::HANDLE m_logonThread = nullptr;
    // Stopped before the runners, which its threads cancel and report into.
    ReconnectThread m_reconnectThread;
};

}  // namespace controller
