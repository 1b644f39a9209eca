/*
 * Declares, as one abstract class without data, the calls that the session, message, contact,
 * audio and window layers make on the application. Requests such as SendCallAlert go in by one
 * method, and outcomes are reported by others, such as OnCallAlertSent. Results travel as return
 * values or through non-const reference parameters, and the long-lived objects are mostly handed
 * out as shared pointers. Apart from the destructor every member is pure virtual, so a class has
 * to override all of them before it can be created. No parameter has a default value, so each call
 * spells out its flags.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientTypes.h"
#include "platform/kernel/Time.h"
#include "platform/ui/Messages.h"
#include "session/vocabulary/SessionState.h"

// The application side of the client: every layer reports to the application and queries it through this one
// interface, holding a plain pointer to the process's single client for its life. Each operation runs on its
// caller's thread. The operations keep a fixed order; the empty hooks keep their places in it.
class CClient {
public:
    // Lets an implementation be destroyed through a CClient pointer; without `virtual` its own
    // destructor would not run.
    virtual ~CClient() = default;

    // The log every layer writes through.
    virtual CLogger* GetLog() = 0;

    // Account, identity and user-visible texts.
    virtual std::string GetUsername() = 0;
    virtual std::string GetLoginText() = 0;
    virtual std::string GetNetworkName() = 0;
    virtual std::string GetDeviceId() = 0;
    // Strings that GetUsername returned earlier are copies and keep the old name, so callers that
    // show it have to ask again after this call.
    virtual void SetUsername(const std::string& userName) = 0;
    virtual std::string GetConnectionCookie() = 0;
    // Codes are plain ints here, in GetStatusName and in SignInFailed, so the compiler does not
    // notice a status passed where an error code belongs.
    virtual std::wstring GetErrorText(int code) = 0;
    virtual std::wstring GetStatusName(int status) = 0;
    virtual std::wstring GetChannelStatusText(const std::shared_ptr<BUDDY_::CItem>& channel) = 0;
    virtual std::wstring GetBrandLink(int kind) = 0;
    virtual std::wstring GetReportLink() = 0;
    virtual std::wstring GetForgotPasswordLink() = 0;
    virtual std::wstring GetAbuseReportLink(bool channel) = 0;
    virtual std::string GetPushUri() = 0;
    virtual std::string GetPushTalkMessageUri() = 0;

    // Own status and session state.
    virtual int GetStatusCode() = 0;
    // Fills the caller's record and returns nothing, so the caller learns of a problem only from
    // what the record then holds.
    virtual void GetOwnStatusRecord(CStatusRecord& status) = 0;
    // `send` and `remember` are neighbouring bools and independent of each other: all four
    // combinations can be passed, and swapping the two still compiles.
    virtual void SetStatus(const CStatusRecord& status, bool send, bool remember) = 0;
    // Returns a copy of the state at the moment of the call. Another thread may move the session
    // on before the caller acts, so do not treat an earlier answer as still true.
    virtual SessionState GetSessionState() = 0;

    // Locations, keys, connection options and channel connections.
    // The supernode in use as the supernode list keeps it (TCP, rank 100); an empty location when there is none.
    virtual CNetworkLocation GetCurrentSupernode() = 0;
    // Gives two results: the bool is the answer and the reference receives the location. Test the
    // bool before reading the location.
    virtual bool GetOwnLocation(CNetworkLocation& location) = 0;
    // The shared pointer keeps the key alive while the caller holds it, even if the client changes
    // to another key meanwhile.
    virtual std::shared_ptr<Crypt::CRsa> GetRsa() = 0;
    virtual std::shared_ptr<Crypt::CRsa> GetPublicKey(const std::string& userName) = 0;
    // The network comes first and the user second. Both are narrow strings, so the opposite order
    // compiles too and asks for a different key.
    virtual std::shared_ptr<Crypt::CRsa> GetNetworkPublicKey(const std::string& network,
                                                             const std::string& userName) = 0;
    // `keySize` is a non-const reference that the call can write to, so the caller has to pass an
    // int variable, not a constant.
    virtual std::shared_ptr<Crypt::CRsa> GetLoginServerKey(int& keySize) = 0;
    // A std::string carries its own length, so a key may contain zero bytes. Passing it on as a C
    // string would cut it at the first one.
    virtual void SetMediaKey(const std::string& key) = 0;
    virtual void SetIntegerOption(int value) = 0;
    virtual int GetIntegerOption() = 0;
    // A plain pointer to a vector that the caller can change in place. Adding entries can move the
    // others, so iterators and pointers into it do not survive a change, and threads that share it
    // need a common lock.
    virtual std::vector<CNetworkLocation>* GetContentSendContext() = 0;
    virtual void SetAllowTls(bool allow) = 0;
    virtual bool IsTlsAllowed() = 0;
    // Writes into the caller's vector, as FindLocations does. Start with an empty one: entries
    // left in it from before could not be told from the new ones.
    virtual bool CopyOwnLocations(std::vector<CNetworkLocation>& locations) = 0;
    virtual bool HasOwnLocation(const std::vector<CNetworkLocation>& locations) = 0;
    virtual void GetOwnLocationText(std::string& text) = 0;
    virtual void FindLocations(int kind, std::vector<CNetworkLocation>& locations) = 0;
    // One call serves both directions, chosen by `connect`. The password hash is a required
    // argument, so it has to be passed when disconnecting as well.
    virtual void ConnectChannel(const std::shared_ptr<BUDDY_::CItem>& channel, bool connect,
                                const std::string& passwordHash) = 0;

    // The controller's long-lived objects, devices and configuration.
    virtual std::shared_ptr<BUDDY_::CBuddyList> GetBuddyList() = 0;
    // The managers come as shared pointers. A caller that stores one keeps the manager alive after
    // the client lets go of it, which also delays its destructor; for a single use, a local copy
    // is enough.
    virtual std::shared_ptr<CSnManager> GetSnManager() = 0;
    virtual std::shared_ptr<MESSAGING::CMessageManager> GetMessageManager() = 0;
    virtual std::shared_ptr<CUserSettingsWin32> GetSettings() = 0;
    virtual std::shared_ptr<CNetworkDispatcher> GetDispatcher() = 0;
    virtual std::shared_ptr<CNetworkSerialDispatcher> GetSerialDispatcher() = 0;
    virtual std::shared_ptr<CHistoryManager> GetHistoryManager() = 0;
    virtual void OnStorageMaintenanceProgress(bool running, int ignored, const std::string& key) = 0;
    // The pointer shares the bytes instead of copying them, so an implementation can hold them for
    // as long as the sound plays. The caller should leave the buffer unchanged after the call.
    virtual void PlayAuxSound(const std::shared_ptr<std::vector<std::uint8_t>>& buffer) = 0;
    virtual std::shared_ptr<LNG::CLanguageMngWin32> GetLanguage() = 0;
    virtual std::shared_ptr<CCustomization> GetCustomization() = 0;
    virtual std::shared_ptr<CServers> GetServers() = 0;
    virtual void ReloadServerConfig() = 0;
    // Devices are returned by value, here and in GetRecordingDevice. A stored one does not follow
    // a later choice, so ask again when a device is about to be opened.
    virtual CAudioDevice GetPlaybackDevice() = 0;
    virtual CAudioDevice GetRecordingDevice() = 0;
    virtual void OnMicError(bool cancelled) = 0;
    // Points at the record itself, unlike GetCurrentSupernode, which returns a copy. Writing
    // through the pointer changes what the next reader of that record sees.
    virtual CNetworkLocation* GetLogonAddressRecord() = 0;
    virtual int GetServerTimeOffset() = 0;
    virtual std::shared_ptr<CDispatcher> GetSocketDispatcher() = 0;
    // The bool answers for the posting alone. How a job ended is told by other calls, such as
    // OnBuddyListGetResult, which gets the request together with a success flag.
    virtual bool PostNetworkJob(const std::shared_ptr<CNetworkJob>& job) = 0;
    virtual void SetGatewayStatusText(const std::wstring& text) = 0;
    virtual int GetPortMappingState() = 0;
    virtual std::shared_ptr<BUDDY_::CItem> GetDispatchAccount() = 0;
    virtual int SetDispatchAccount(const std::shared_ptr<BUDDY_::CItem>& item, int flags) = 0;
    // The hooks are pure virtual like the rest, so an implementation must define each one even
    // when it has nothing to do there.
    virtual void EmptyHookA() = 0;
    virtual void EmptyHookB() = 0;

    // Signing in and out.
    virtual bool SignIn(const std::wstring& userName, const std::wstring& password) = 0;
    // Like SignIn it returns just a bool. The address and time offset of a success come through
    // OnSignInOk, the code and text of a failure through SignInFailed.
    virtual bool SignInAgain(const std::wstring& userName, const std::wstring& password) = 0;
    virtual bool SignInWithCode(const std::string& code, const CNetworkLocation& location) = 0;
    virtual bool IsSignedIn() = 0;
    virtual bool FixedQueryA() = 0;
    virtual bool SignOut() = 0;
    virtual void CheckUnknownContact(const std::string& userName, bool first, bool second) = 0;
    virtual void SetAutoLogin(bool on) = 0;
    virtual void SetAutostart(bool on) = 0;
    virtual void OnSignInDialogChanged(int ignored) = 0;
    // Has two results, the int and the text written into `text`. SetStatusMessage takes its text
    // as const and returns nothing, so its caller gets no answer to test.
    virtual int GetStatusMessage(int code, std::wstring& text) = 0;
    virtual void SetStatusMessage(int code, const std::wstring& text) = 0;
    virtual void PrepareSignIn() = 0;
    virtual void CancelSignIn() = 0;
    // Ends a pending automatic retry of a failed sign-in: the tick signs in no more until the user does.
    virtual void CancelReconnect() = 0;
    virtual bool IsOfflineModeEnabled() = 0;
    // The user cancelled the sign-in that is running.
    virtual bool IsSignInCancelled() = 0;
    // No guard object ties this call to EndSessionJob, so code that begins a job must reach the
    // end call on every way out, early returns and exceptions included.
    virtual void BeginSessionJob() = 0;
    virtual void EndSessionJob() = 0;
    virtual bool IsSessionJobRunning() = 0;

    // History and contacts windows, stored messages and shared images.
    virtual bool ShowContactHistory(const std::wstring& text) = 0;
    virtual bool ShowHistory(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void CloseHistoryView() = 0;
    virtual bool ActivateContact(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void RefreshContact(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void RefreshAllContacts() = 0;
    // Points at the shared pointer, not at the manager, so a caller can also replace or clear it.
    // Copy the shared pointer to keep the manager alive during use. If another thread may assign
    // to it at that moment, the copy needs a lock, since a single shared_ptr object is not
    // protected against that.
    virtual std::shared_ptr<CSoloManager>* GetSoloManagerRef() = 0;
    virtual void OnSoloModeChanged(bool flag) = 0;
    virtual void OnSettingsChanged() = 0;
    virtual std::shared_ptr<BUDDY_::CItem> GetActiveItem() = 0;
    virtual void UpdateUnreadReference(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual void OnVoiceItemStarted(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual bool PlayStoredMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) = 0;
    virtual bool HasQueuedMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) = 0;
    virtual bool OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& contact,
                                       const std::shared_ptr<CHistoryItemImage>& image, const std::wstring& key) = 0;

    // Views, menus, window state and notifications.
    virtual void UpdateActiveView() = 0;
    // Takes no flags, unlike the Windows function of the same name, so the alignment and the way
    // the choice comes back are for the implementation to settle.
    virtual int TrackPopupMenu(plat::HMENU menu, plat::HWND target, plat::POINT point) = 0;
    virtual int TrackSubMenu(plat::HMENU menu, int index, plat::HWND target, plat::POINT point) = 0;
    virtual std::shared_ptr<void> GetSignInObserver() = 0;
    // A shared_ptr<void> hides the observer's type but still destroys it properly, because the
    // deleter is fixed when the pointer is first made from the real type. Code that gets the
    // observer back must cast it to the type that was stored; the compiler cannot check this.
    virtual void SetSignInObserver(const std::shared_ptr<void>& observer) = 0;
    virtual int FixedQueryB() = 0;
    virtual void EmptyHookC(int value) = 0;
    virtual bool IsImageSharingActive() = 0;
    virtual void SetImageSharingActive(bool active) = 0;
    virtual bool GetViewFlag() = 0;
    virtual void SetViewFlag(bool flag) = 0;
    virtual bool IsMainWindowIconic() = 0;
    virtual bool ShowMainWindow(bool show) = 0;
    virtual void MarkChannelsChanged() = 0;
    virtual void ShowContactNotification(int kind, const std::wstring& text) = 0;
    virtual bool ShowItemNotification(int kind, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                                      int frame) = 0;
    virtual bool AskChannelPassword(const std::shared_ptr<BUDDY_::CItem>& channel) = 0;
    virtual void EmptyHookD(std::shared_ptr<void> value) = 0;
    virtual void EmptyHookE(int first, int second) = 0;
    virtual void EmptyHookF(int value) = 0;
    virtual void OnChannelAbuseReported(bool success, const std::wstring& error) = 0;
    virtual void EmptyHookG(int a, int b, int c, int d, int e, int f, int g, int h) = 0;
    // The channel comes as a name, while ConnectChannel wants an item. An item for that name has
    // to be found or made before the hash can be used to connect.
    virtual void OnChannelInvite(const std::shared_ptr<BUDDY_::CItem>& inviter, const std::wstring& channelName,
                                 const std::string& passwordHash) = 0;
    virtual void OnConversationInvite(const std::shared_ptr<BUDDY_::CItem>& conversation, const std::wstring& inviter,
                                      bool invitation) = 0;

    // Results of the session.
    virtual void OnSignInOk(const std::string& address, int timeOffset, bool supernode, int protocolVersion) = 0;
    virtual void OnSignedInToSupernode(bool start, bool update) = 0;
    // Brings a numeric code and a narrow text. GetErrorText is the call that turns a code into
    // wide text for the user.
    virtual void SignInFailed(int code, const std::string& text) = 0;
    virtual void OnSignedOut(int reason, const std::string& text) = 0;
    virtual void PrepareForcedSignOut() = 0;

    // Call alerts, text messages and locations.
    virtual void OnCallAlertReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                     const std::wstring& text, const std::wstring& fullName, std::uint32_t id,
                                     const std::string& eid, const std::string& uid, const std::string& emergencyId,
                                     std::int64_t time, std::int64_t timestamp, int level,
                                     const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) = 0;
    // Returns nothing; the outcome is reported by OnCallAlertSent, which carries the contact and a
    // success flag.
    virtual void SendCallAlert(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                               const std::string& extra, bool ask) = 0;
    // The full name comes before the text here, but after it in OnCallAlertReceived. All three are
    // wide strings, so arguments copied from one call to the other compile and show the name as
    // the message.
    virtual void OnTextMessageReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                       const std::wstring& fullName, const std::wstring& text, std::uint32_t id,
                                       const std::string& eid, const std::string& uid, std::int64_t sentTime,
                                       std::int64_t timestamp,
                                       const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) = 0;
    virtual void SendTextMessage(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                                 const std::string& extra) = 0;
    virtual void ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& item, bool activate) = 0;
    virtual void OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& contact, bool success) = 0;
    // Has no success flag, unlike OnCallAlertSent, so the receiver has nothing but the content
    // object to learn from. OnLocationSent has the same form.
    virtual void OnTextMessageSent(const std::shared_ptr<IPostage>& content) = 0;
    virtual void SendLocation(const CLocationRecord& location) = 0;
    virtual void OnLocationSent(const std::shared_ptr<IPostage>& content) = 0;
    virtual void OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& item,
                                    const std::shared_ptr<CLocationHistoryItem>& location) = 0;
    virtual void EmptyHookH() = 0;

    // The contact list and its items.
    virtual void OnBuddyListSendFailed(int code, const std::string& text) = 0;
    virtual void OnContactListResult(int code, const std::string& text) = 0;
    virtual bool OnBuddyListGetResult(const std::shared_ptr<CNetworkJob>& request, bool success) = 0;
    virtual void RefreshContactViews() = 0;
    virtual void OnBuddyListReceived(const std::string& data, bool full) = 0;
    virtual void OnConversationChanged(const std::shared_ptr<BUDDY_::CItem>& conversation, bool refreshAll) = 0;
    virtual void OnItemChanged(const std::shared_ptr<BUDDY_::CItem>& item, bool refreshAll) = 0;
    virtual void EmptyHookI() = 0;
    virtual void OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void OnContactExtraChanged(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void RefreshItemViews(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void OnMessageStateChanged(int code, const std::shared_ptr<MESSAGING::CMessageBase>& message) = 0;
    virtual void AddNotification(const std::wstring& text) = 0;
    virtual void SetLastConnectionId(const std::string& id) = 0;
    virtual void OnStatusChangeResult(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& error,
                                      std::int64_t endTime) = 0;
    virtual bool FixedQueryC(int value) = 0;
    virtual void EmptyHookJ() = 0;
    virtual void PostNop() = 0;

    // Outgoing and incoming voice messages.
    virtual std::shared_ptr<MESSAGING::CMessageOut> MessageOutBegin(
        const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::shared_ptr<CAudioSource>& source,
        const std::string& replyId, bool fanOut, std::wstring& error) = 0;
    // The three overloads take five, three and six arguments, so the number of arguments alone
    // picks one. A default value added to any of them could make a shorter call ambiguous.
    virtual std::shared_ptr<MESSAGING::CMessageOut> MessageOutBegin(const std::shared_ptr<BUDDY_::CItem>& item,
                                                                    const std::shared_ptr<CAudioSource>& source,
                                                                    std::wstring& error) = 0;
    // Takes no audio source, unlike the other two. The three items after the recipients share one
    // type, so the compiler does not check their order: solo target, addressed contact,
    // sub-channel.
    virtual std::shared_ptr<MESSAGING::CMessageOut> MessageOutBegin(
        const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::shared_ptr<BUDDY_::CItem>& soloTarget,
        const std::shared_ptr<BUDDY_::CItem>& addressed, const std::shared_ptr<BUDDY_::CItem>& subChannel,
        const std::string& replyId, std::wstring& error) = 0;
    virtual void StopTransmit() = 0;
    virtual void OnSingleMessageOutEnd(const std::shared_ptr<MESSAGING::CMessageOut>& message) = 0;
    virtual void OnMessageOutStop(const std::shared_ptr<MESSAGING::CMessageOut>& message) = 0;
    virtual bool StopMessageById(const std::string& messageId) = 0;
    // Several neighbours share a type, `messageId` with `uid` and `kind` with `priority`, so a
    // swapped pair compiles. Check the order against the implementation when changing a call.
    virtual void OnMessageOutConnected(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                       const std::shared_ptr<CAudioFilter>& encoder,
                                       const std::shared_ptr<CAudioEncipher>& cipher, const std::string& messageId,
                                       const std::string& uid, const CNetworkLocation& location, int kind, int priority,
                                       const std::string& eid) = 0;
    virtual void OnMessageOutConnectRefused(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                            const std::string& messageId, const std::string& uid, bool needsNewId,
                                            const std::string& error, std::int64_t serverTime) = 0;
    virtual void OnMessageOutUndelivered(const std::shared_ptr<MESSAGING::CMessageOut>& message, bool resend) = 0;
    virtual void OnMessageOutInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                                         const std::wstring& newSpeaker) = 0;
    // Answers by the bool and can write an explanation into `reason`, as AcceptIncomingMessage
    // does. Give each of the two calls a fresh string, or a text left by the first would pass for
    // the second's.
    virtual bool OnMessagePresetup(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string& reason) = 0;
    virtual bool AcceptIncomingMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string& reason) = 0;
    virtual void OnMessageInTunnelStart(const std::shared_ptr<MESSAGING::CMessageIn>& message, const std::string& uid,
                                        bool lossy) = 0;
    virtual void OnIncomingAudioStart(bool flag) = 0;
    virtual void OnIncomingAudioEnd(bool flag) = 0;
    virtual void OpenNextMessage(const std::shared_ptr<BUDDY_::CItem>& contact) = 0;
    virtual void PlayMessageNow(const std::shared_ptr<MESSAGING::CMessageIn>& message) = 0;
    virtual void StopEmergencyMessages(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void NotifyMessageFromContact(const std::shared_ptr<MESSAGING::CMessageIn>& message) = 0;
    virtual bool StartMessageIn(const std::shared_ptr<MESSAGING::CMessageIn>& message) = 0;
    virtual void WakeWorker() = 0;

    // The connection to the service.
    virtual void OnNetworkConfigurationChanged() = 0;
    virtual void OnExternalAddressChanged() = 0;
    virtual void OnConnectionLost() = 0;
    virtual void OnLocationUpdateFinished(bool success) = 0;
    virtual void OnSupernodeAttached(bool sendStatus) = 0;
    virtual void RequestReSignIn() = 0;
    virtual void OnDisconnected(bool reason) = 0;
    virtual void OnReconnectRequired() = 0;
    // `success` and `failed` are separate flags, so a handler should not take one for the opposite
    // of the other: a call with both false is possible. The list version and the ad hoc list time
    // are both 64-bit integers and can be swapped unnoticed.
    virtual void OnReconnectFinished(bool success, bool failed, bool networkChanged, std::int64_t listVersion,
                                     std::int64_t adHocListTime) = 0;
    virtual void ResetLocationUpdate() = 0;
    virtual void AddInfoNotification(const std::wstring& text) = 0;
    virtual void OnUdpDisabled(bool sendStatus) = 0;
    virtual void OnConnectionQualityChanged() = 0;
    virtual bool IsTcpOnly() = 0;
    virtual void OnServerKeyMismatch() = 0;
    virtual void ResetSignInTimer() = 0;
    virtual void LogPerformance(const std::wstring& step) = 0;

    // Sounds, voice activation, the radio gateway and pictures.
    virtual bool PlayNotificationSound(int kind) = 0;
    // Plays a sound file on the auxiliary player as a notification sound plays; false for an empty path or without
    // a player.
    virtual bool PlaySoundFile(const std::wstring& path) = 0;
    virtual void FlushAuxPlayer() = 0;
    virtual bool PressTalkOnActivePage(bool press) = 0;
    virtual bool SetTransmitIndicator(bool on) = 0;
    virtual bool SetVoxSwitch(bool active, bool save) = 0;
    virtual bool StartRecording(bool on) = 0;
    virtual bool IsVoxActive() = 0;
    virtual bool HasVox() = 0;
    virtual void ResetVox() = 0;
    // A plain pointer keeps nothing alive, here as in GetCallAlertQueue, so a stored one must not
    // be used once its object is gone.
    virtual CucooClock* GetClock() = 0;
    virtual CCallAlertQueue* GetCallAlertQueue() = 0;
    virtual void ReconfigureRadioInterfaces() = 0;
    virtual void SetGatewayLineStates(int first, int second) = 0;
    virtual bool IsGatewayMode() = 0;
    // The voice-keyed reception condition of the transmit gate, for radios keyed by voice.
    virtual void SetRadioVoxReceive(bool on, bool notify) = 0;
    virtual bool GetMixingMode() = 0;
    virtual void SetMixingMode(bool mixture) = 0;
    virtual void EmptyHookK(int value) = 0;
    // Reaches the shared pointer that holds the cache, so a caller can exchange the cache through
    // it. GetImageCache returns a share instead, which is enough for reading pictures and stays
    // valid if the holder is changed.
    virtual std::shared_ptr<CImageCache>* GetImageCacheRef() = 0;
    virtual std::shared_ptr<CImageCache> GetImageCache() = 0;
    virtual bool DownloadPicture(int result, const std::shared_ptr<CNetworkJob>& request) = 0;

    // Contacts, conversations, content and the features the client announces.
    virtual void OnBuddyListBatchEnd() = 0;
    virtual void RemoveSelectedContacts() = 0;
    // The name alone does not say whether a contact or a channel is meant, so the flag has to come
    // with it.
    virtual void RemoveContact(const std::wstring& name, bool channel) = 0;
    virtual void EmptyHookL(int value) = 0;
    virtual void EmptyHookM(int first, int second) = 0;
    virtual bool OnBlockedInChannel(const std::shared_ptr<BUDDY_::CItem>& channel, const std::wstring& userName,
                                    bool blocked) = 0;
    virtual void OnModerationChanged(int a, int b, int c, int d, int e, int f, int g) = 0;
    virtual int GetPendingTalkRequestCount() = 0;
    virtual void SendProblemReport(const std::string& description, bool automatic) = 0;
    // Uploads again the saved copy of a report the user sent (the failed-report notice's value).
    virtual void ResendProblemReport(const std::wstring& reportFile) = 0;
    virtual void SelectChatContact(const std::shared_ptr<CHistoryItem>& item, bool activate) = 0;
    virtual std::int64_t ChatHeartbeat() = 0;
    virtual std::shared_ptr<CGallery> GetGallery() = 0;
    virtual void OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual void OnSharedImageProgress(bool flag, const std::shared_ptr<CHistoryItemImage>& image) = 0;
    // The image is named by its path, so the file should stay in place after the call: an
    // implementation may read it later. The returned pointer shares the outgoing image with the
    // caller.
    virtual std::shared_ptr<COutgoingSharedImage> SendImage(
        const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::wstring& path) = 0;
    virtual bool PostContent(const std::shared_ptr<IPostage>& item) = 0;
    // Serves both outcomes: a call with `delivered` false is a report of its own, so a handler
    // must read the flag before it marks the item.
    virtual void OnContentDelivered(const std::shared_ptr<CHistoryItem>& item, bool delivered) = 0;
    virtual int GetProtocolVersion() = 0;
    // GetFeatureFlags, GetSupportedFeatures, GetClientFeatureFlags and GetDeviceFlags all return
    // plain ints, so a mask meant for one is accepted with another. Make sure which value a bit
    // belongs to before testing it.
    virtual int GetFeatureFlags() = 0;
    virtual bool HasDispatchFeature() = 0;
    virtual int GetSupportedFeatures() = 0;
    virtual int GetClientFeatureFlags() = 0;
    virtual int GetDeviceFlags() = 0;
    virtual void OnContactMuteChanged(const std::shared_ptr<BUDDY_::CItem>& contact, bool muted) = 0;
    virtual std::shared_ptr<CPendingActionManager>* GetOptimist() = 0;
    // The bytes are the only result, so the vector's size is all a caller has to judge whether
    // there is a certificate to use.
    virtual std::vector<std::uint8_t> LoadCertificate(bool primary) = 0;
    virtual int GetConnectionRank() = 0;
    virtual void SetConnectionRank(int rank) = 0;
    // Windows file times count steps of 100 nanoseconds, so one second is 10000000 steps. The
    // result has 64 bits; storing it in an int could cut it.
    virtual std::int64_t ToServerTime(const plat::FILETIME* time) = 0;
    virtual bool BringToFront(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual void OpenLink(const std::wstring& url) = 0;
    virtual void TrackException(const std::string& text, bool fatal) = 0;
    virtual void TrackEvent(const std::string& category, const std::string& action, const std::string& label,
                            int value) = 0;
    virtual void SetWindowFlag(bool flag) = 0;
    virtual void OnContactMessagesRead(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual int ShowStorageFailure(const std::wstring& text, int code) = 0;

    // Emergencies and the promotion banner.
    virtual std::shared_ptr<CEmergencyManager> GetEmergencyManager() = 0;
    virtual void OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& emergency) = 0;
    virtual int OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& emergency) = 0;
    // Takes an id where its neighbours take the emergency's data, so an implementation has to look
    // the emergency up first and allow for an id it does not find.
    virtual void ShowEmergency(const std::string& emergencyId) = 0;
    virtual void OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& emergency, bool quiet) = 0;
    virtual void ShowEmergencyList() = 0;
    virtual std::wstring GetPromoText() = 0;
    virtual void ClosePromoBanner() = 0;

    // Reached by the windows and dialogs that hold the controller.
    virtual void EmptyHookN(int value) = 0;
    virtual void RecreateWindows() = 0;
    virtual void OnSoundBufferDone() = 0;
    // Has the same signature as OnSignInHiveFinished, so calling one in place of the other
    // compiles. They are two separate reports, and an implementation has to override both.
    virtual void OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) = 0;
    virtual void OnSignInHiveFinished(const std::shared_ptr<CNetworkSigninHive>& job, bool success) = 0;
    // The argument refers to the caller's shared pointer. An implementation that needs the key
    // data after the call must copy the pointer, not keep the reference; the same holds for the
    // other shared pointers passed this way.
    virtual bool InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) = 0;

    // Further operations the session, contacts, audio and windows call.
    virtual void SetOwnLocations(const std::vector<CNetworkLocation>& locations) = 0;
    virtual void ShowUpdateNotification(const std::wstring& text) = 0;
    virtual void OnCaptureDeviceClosing() = 0;
    virtual void OnCaptureDeviceClosed() = 0;
    virtual void OnProfilesReceived() = 0;
    // Picks the message by its recipient, where StopMessageById picks it by id, StopTransmit takes
    // no argument, and StopHistoryMessage takes an incoming message. Use the one that matches what
    // the caller knows.
    virtual bool StopMessageOutTo(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    virtual bool StopHistoryMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) = 0;
    virtual void PlayIncomingNow(const std::shared_ptr<BUDDY_::CItem>& item) = 0;
    // An incoming message ended: the message manager's end of it runs and the sender's last message id is kept.
    virtual void OnMessageInEnded(const std::shared_ptr<MESSAGING::CMessageIn>& message, const std::string& text) = 0;
};
