/*
 * Implements a test double for CClient that turns virtual calls into data a test can query, and
 * turns values or callables set by the test into answers. Arguments, results and out values of
 * unrelated types share plain containers through std::any, keyed by operation name, and come out
 * again by an any_cast to the exact type they went in with. A wrong type is therefore a reported
 * test failure at run time, while the overloads taking a member pointer derive the types from the
 * operation and avoid the mismatch. One mutex guards the journal and the maps of handlers, results
 * and out values. A test sets its answers first, runs the code under test, then reads the journal.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/CClient.h"
#include "foundation/CLogger.h"
#include "tests/support/ClientOperation.h"
#include "tests/support/LogSink.h"

namespace test {

// A client that records every call and answers what a test set, for tests of the layers that report to the
// application. Every call goes into one journal, in the order the calls came: the operation's name and its
// arguments as a tuple of their decayed types; out parameters, and records whose type is only declared so far, are
// kept by address. The overloads of an operation share its name.
//
// An operation answers through the handler a test installed for its name (On), which sees the kept arguments and
// may react, say by running a posted job or calling the client again; without a handler it answers the value set
// for its name (SetResult), or a default value, and fills its out parameter with the value set by SetOut, if any.
// GetLog answers the client's own logger, created with the client, whose lines go to Log(); it is not recorded.
// Calls may come from any thread; a handler runs on the calling thread, outside the client's lock.
class RecordingClient : public CClient {
public:
    RecordingClient();

    // The logger is a member, so its address stays the same for the client's whole life and no
    // lock is needed to hand it out. The caller borrows the pointer and must neither delete it nor
    // use it after the client is gone.
    CLogger* GetLog() override { return &m_logger; }

    std::size_t Calls(const std::string& name) const;

    // A must spell the kept types exactly: for SignInFailed(int, const std::string&) that is
    // LastArgs<int, std::string>, without const or reference. The answer is a copy, so it outlives
    // ClearJournal, and shared pointers in it keep their objects alive as long as the test holds
    // the tuple.
    template <class... A>
    std::tuple<A...> LastArgs(const std::string& name) const;

    // The names of the calls in the order they came; with `names`, only the calls of those operations.
    std::vector<std::string> Journal() const;
    // An index into this filtered list is not a position for ArgsAt, which counts the whole
    // journal. With the calls A, B, A and `names` holding A, the second entry has index 1 here but
    // sits at position 2 for ArgsAt.
    std::vector<std::string> Journal(const std::set<std::string>& names) const;
    // Forgets every call; the arguments kept go outside the client's lock, so that an object whose destructor
    // calls the client (an outgoing message handing over its history) may go with them while the client lives.
    void ClearJournal();
    // The arguments of the call at `position` of the whole journal.
    template <class... A>
    std::tuple<A...> ArgsAt(std::size_t position) const;

    // `handler` answers every later call of the operation `name`. It takes the kept arguments as constant
    // references (out parameters as pointers) and returns the operation's result type.
    template <class F>
    void On(const std::string& name, F handler);

    // R is deduced from the value, and that very type is kept. SetResult("GetUsername", "bob")
    // stores a const char*, which a lookup for std::string rejects; pass std::string("bob") or use
    // the member pointer form, which converts to the operation's result type first.
    template <class R>
    void SetResult(const std::string& name, R value);

    // As with SetResult by name, the deduced type is what is kept. For an out parameter
    // std::wstring& pass a std::wstring, since a wide literal would be stored as a const wchar_t*.
    template <class T>
    void SetOut(const std::string& name, T value);

    // The same by the operation's member pointer (`Calls<&CClient::SignOut>()`, an overload chosen with a
    // static_cast): a renamed operation fails to compile instead of counting no calls, and the kept arguments, the
    // result and the handler take the operation's own types.
    template <auto Op>
    std::size_t Calls() const {
        // Op cannot be deduced from a string argument, so this picks the overload taking a name
        // and does not call itself again.
        return Calls(Name<Op>());
    }
    // Args is the tuple type ClientOperation derives from the member pointer, so the test need not
    // spell the argument types, and an overload is told apart by the static_cast that selects it.
    template <auto Op>
    typename ClientOperation<decltype(Op)>::Args LastArgs() const {
        // The null pointer only carries a type. LastArgsAs deduces A... from it, so an Args of
        // std::tuple<int, std::string> gives A = int, std::string; a tuple type cannot be unpacked
        // into a parameter pack without such a deduction.
        return LastArgsAs(Name<Op>(), static_cast<typename ClientOperation<decltype(Op)>::Args*>(nullptr));
    }
    // The parameter has the operation's own result type, so the value is converted at the call: a
    // literal given for GetUsername becomes a std::string. An operation whose Result is void has
    // no value to set, and this overload does not accept it.
    template <auto Op>
    void SetResult(typename ClientOperation<decltype(Op)>::Result value) {
        // R is deduced as Result here, so the std::any holds exactly the type the operation
        // returns.
        SetResult(Name<Op>(), std::move(value));
    }
    // Prefer this form for lambdas with `auto` parameters or with a return type that merely
    // converts to the operation's: OnAs gives them the exact signature, which On by name would
    // have to deduce from the lambda itself.
    template <auto Op, class F>
    void On(F handler) {
        OnAs<Op>(std::move(handler), static_cast<typename ClientOperation<decltype(Op)>::Args*>(nullptr));
    }

    // The reference points into the sink this client shares, so a test must not keep it beyond the
    // client's life unless something else owns the sink too.
    LogSink& Log() { return *m_sink; }

    // The operations of the client, each recorded.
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
    // The kept argument is a pointer to the caller's own record. A handler can fill it during the
    // call, but a test that reads it back through LastArgs later must be sure that the caller's
    // variable still exists.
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
    // A result set for this operation is a bare pointer, so the test owns the vector and must keep
    // it alive for as long as the code under test may use the answer. Set by name, the pointer
    // must already have the type std::vector<CNetworkLocation>*; a plain nullptr would be kept as
    // std::nullptr_t.
    std::vector<CNetworkLocation>* GetContentSendContext() override;
    void SetAllowTls(bool allow) override;
    bool IsTlsAllowed() override;
    bool CopyOwnLocations(std::vector<CNetworkLocation>& locations) override;
    bool HasOwnLocation(const std::vector<CNetworkLocation>& locations) override;
    void GetOwnLocationText(std::string& text) override;
    void FindLocations(int kind, std::vector<CNetworkLocation>& locations) override;
    void ConnectChannel(const std::shared_ptr<BUDDY_::CItem>& channel, bool connect,
                        const std::string& passwordHash) override;
    // Where the code under test dereferences one of these managers, set a result or a handler
    // beforehand, because the default of a std::shared_ptr is empty.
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
    // The decayed argument is a std::shared_ptr of its own, so the journal shares ownership of the
    // job. A test that expects a job to be destroyed has to call ClearJournal first and drop its
    // own copies from LastArgs or ArgsAt.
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
    // Set by name, the result must be a std::shared_ptr<void> and not a pointer to the observer's
    // concrete type, as std::any does not convert between them. SetResult by member pointer makes
    // that conversion.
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
    void OnSignedInToSupernode(bool start, bool update) override;
    void SignInFailed(int code, const std::string& text) override;
    void OnSignedOut(int reason, const std::string& text) override;
    void PrepareForcedSignOut() override;
    // Integer widths count when this call is read back or handled by name: `id` is kept as
    // std::uint32_t and both times as std::int64_t. A handler installed by name that takes `id` as
    // int compiles, but fails the test when the call arrives.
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
    // The three MessageOutBegin overloads share one key but keep different tuples. Installing a
    // handler for one replaces the handler of another, and a call of an overload the handler was
    // not made for is reported as taking other arguments. LastArgs likewise looks at the latest
    // call of the name, whichever overload it was; use Journal and ArgsAt when a test mixes them.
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
    std::vector<std::uint8_t> LoadCertificate(bool primary) override;
    int GetConnectionRank() override;
    void SetConnectionRank(int rank) override;
    // The pointer is kept, not the time behind it. A test that compares the time after the call
    // needs the caller's FILETIME to be still alive, or a handler that copies it during the call.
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

private:
    // One entry of the journal. The type of the tuple in `args` is known only to std::any, so a
    // reader has to name it again, and ArgsOf checks that it matches.
    struct Call {
        std::string name;
        std::any args;
    };

    // A handler over the kept arguments as one tuple, answering the operation's result.
    using Handler = std::function<std::any(const std::any& args)>;

    // Both ways of addressing an operation meet here: the member pointer is turned into the string
    // that keys the journal and the maps, so a handler set by pointer can be replaced by one set
    // by name, provided the two spell the name alike.
    template <auto Op>
    static std::string Name() {
        return std::string(OperationName<Op>());
    }
    // The unnamed pointer exists for deduction alone and is never read, which is why its callers
    // can pass null.
    template <class... A>
    std::tuple<A...> LastArgsAs(const std::string& name, std::tuple<A...>* /*kept*/) const {
        return LastArgs<A...>(name);
    }
    // Op is given explicitly, while F and A... are deduced from the two arguments; the second is a
    // null pointer whose type names the kept tuple.
    template <auto Op, class F, class... A>
    void OnAs(F handler, std::tuple<A...>* /*kept*/) {
        using Result = typename ClientOperation<decltype(Op)>::Result;
        // The explicit std::function fixes the signature before On deduces it. For SignInFailed it
        // is void(const int&, const std::string&), whose decayed parameters give back the kept
        // std::tuple<int, std::string>. It also converts the handler's return value to Result, so
        // a lambda returning the literal 5 for ToServerTime yields a std::int64_t and not an int.
        On(Name<Op>(), std::function<Result(const A&...)>(std::move(handler)));
    }

    // R does not appear among the parameters, so a caller must name it, while A... follows from
    // the arguments. The type an argument has here decides the type it can be kept under, which
    // the readers must then match.
    template <class R, class... A>
    R Record(const char* name, const A&... args);
    // The kept arguments of `call` as an A tuple; a test failure when they have another type.
    template <class... A>
    static std::tuple<A...> ArgsOf(const Call& call);
    // Taking a std::function lets R and P... be deduced from its signature; a bare lambda would
    // offer nothing to deduce them from. It is static and touches no shared state, so it can run
    // without the lock.
    template <class R, class... P>
    static Handler MakeHandler(const std::string& name, std::function<R(P...)> handler);

    // The value kept for `name` as a T; null when there is none, and a test failure when it has another type.
    template <class T>
    static const T* Find(const std::map<std::string, std::any>& values, const std::string& name);

    // Held by value, which keeps the address given out by GetLog valid until the client is
    // destroyed.
    CLogger m_logger;
    // Members are built in the order of declaration, so the sink does not exist yet while m_logger
    // is being constructed; the two can be joined only after both are built. Shared ownership lets
    // another holder keep the sink beyond this member.
    std::shared_ptr<LogSink> m_sink = std::make_shared<LogSink>();
    // Guards the journal and the three maps below. It is mutable because const readers such as
    // LastArgs lock it too. It is not recursive, so code that runs under it must not call back
    // into the client on the same thread.
    mutable std::mutex m_mutex;
    // The index of an entry is the position ArgsAt takes, counted from 0 since the journal was
    // last cleared.
    std::vector<Call> m_journal;
    // Holds at most one handler for a name; a later On for the same name takes the place of the
    // earlier one.
    std::map<std::string, Handler> m_handlers;
    // Each value keeps the type it was set with, and setting a name again may change that type;
    // nothing is checked until Find reads it.
    std::map<std::string, std::any> m_results;
    // Kept apart from m_results so that one operation can have both, as GetStatusMessage does with
    // its int result and its text.
    std::map<std::string, std::any> m_outs;
};

template <class... A>
std::tuple<A...> RecordingClient::LastArgs(const std::string& name) const {
    // Held until the returned tuple is built, since a call from another thread could grow the
    // vector and invalidate the iterator found below.
    std::lock_guard lock(m_mutex);
    // Searching from the back finds the latest call: after SignIn, SignOut, SignIn the third entry
    // answers for SignIn.
    const auto last =
        std::find_if(m_journal.rbegin(), m_journal.rend(), [&](const Call& call) { return call.name == name; });
    // ADD_FAILURE marks the test as failed but does not stop it, so a tuple of default values is
    // returned and the test runs on. Pointers in that tuple are null, so check them before
    // dereferencing. The types in A... must be default constructible for this.
    if (last == m_journal.rend()) {
        ADD_FAILURE() << name << " was not called";
        return {};
    }
    return ArgsOf<A...>(*last);
}

template <class... A>
std::tuple<A...> RecordingClient::ArgsAt(std::size_t position) const {
    std::lock_guard lock(m_mutex);
    // With three calls, positions 0 to 2 are valid and 3 is reported. The type is unsigned, so a
    // negative number passed by mistake turns into a huge one and ends up here as well.
    if (position >= m_journal.size()) {
        ADD_FAILURE() << "the journal holds " << m_journal.size() << " calls, none at " << position;
        return {};
    }
    // The entry is copied while the lock is still held, as in LastArgs.
    return ArgsOf<A...>(m_journal[position]);
}

// Takes no lock itself; its callers here hold m_mutex, because `call` refers to an entry inside
// the journal.
template <class... A>
std::tuple<A...> RecordingClient::ArgsOf(const Call& call) {
    // The pointer form of any_cast answers null on a mismatch instead of throwing. The whole tuple
    // type must match: a call of CheckUnknownContact is kept as std::tuple<std::string, bool,
    // bool>, and asking for std::tuple<std::string> gives null, not the first element.
    const auto* args = std::any_cast<std::tuple<A...>>(&call.args);
    if (!args) {
        ADD_FAILURE() << "the value kept for " << call.name << " has another type";
    }
    return args ? *args : std::tuple<A...>{};
}

template <class F>
void RecordingClient::On(const std::string& name, F handler) {
    // std::function deduces its signature from the callable, which therefore needs a single call
    // operator that is not a template; a lambda with `auto` parameters does not compile here. The
    // callable must also be copyable, so it cannot capture a std::unique_ptr. Wrapping needs no
    // shared state and is done before the lock is taken.
    auto wrapped = MakeHandler(name, std::function(std::move(handler)));
    std::lock_guard lock(m_mutex);
    m_handlers[name] = std::move(wrapped);
}

template <class R, class... P>
RecordingClient::Handler RecordingClient::MakeHandler(const std::string& name, std::function<R(P...)> handler) {
    // The name is captured by copy because the closure outlives this call and the string behind
    // the reference. It is used in the failure text alone.
    return [name, handler = std::move(handler)](const std::any& args) -> std::any {
        // Decaying the parameters rebuilds the type of the kept tuple: const int& and const
        // std::string& become std::tuple<int, std::string>, while an out parameter declared as
        // std::wstring* stays a pointer.
        const auto* kept = std::any_cast<std::tuple<std::decay_t<P>...>>(&args);
        // A wrong signature shows up when the operation is called, not when the handler is
        // installed. The handler is then skipped and the empty std::any tells the caller that
        // there is no answer.
        if (!kept) {
            ADD_FAILURE() << "the handler of " << name << " takes other arguments";
            return {};
        }
        // A void call gives no value to put in a std::any, so the two cases need separate code; if
        // constexpr keeps the other branch from being compiled. For a void handler the empty
        // std::any is the normal answer, not an error.
        if constexpr (std::is_void_v<R>) {
            std::apply(handler, *kept);
            return {};
        } else {
            // The tuple is const, so a handler can take its parameters by value or constant
            // reference but cannot change what the journal keeps. The std::any holds exactly R, so
            // a handler installed by name must return the operation's own result type.
            return std::apply(handler, *kept);
        }
    };
}

template <class R>
void RecordingClient::SetResult(const std::string& name, R value) {
    std::lock_guard lock(m_mutex);
    // Assignment replaces both the value and its type, so a test can change the answer between two
    // calls.
    m_results[name] = std::move(value);
}

template <class T>
void RecordingClient::SetOut(const std::string& name, T value) {
    std::lock_guard lock(m_mutex);
    m_outs[name] = std::move(value);
}

// The returned pointer leads into the map's own value. A caller must hold the lock while it uses
// the pointer, since setting the same name again destroys the value it points to.
template <class T>
const T* RecordingClient::Find(const std::map<std::string, std::any>& values, const std::string& name) {
    // Uses find because the map is const and a missing name has to stay distinct from a stored
    // default value; a name without a value is an ordinary case and is not reported.
    const auto it = values.find(name);
    if (it == values.end()) {
        return nullptr;
    }
    const T* value = std::any_cast<T>(&it->second);
    // Null thus has two meanings for the caller: nothing was set, which is silent, or the type is
    // wrong, which has already failed the test. An int set where a std::int64_t is looked up falls
    // into the second case.
    if (!value) {
        ADD_FAILURE() << "the value kept for " << name << " has another type";
    }
    return value;
}

}  // namespace test
