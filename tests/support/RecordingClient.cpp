/*
 * Plays the client for code under test: the operations do no work of their own but pass their name
 * and arguments to Record. Record journals the call, then lets a handler kept under that name
 * answer; without one it fills out parameters from m_outs and returns the value in m_results, or a
 * value-initialized one. The name string is the key to all of these, so it has to match what the
 * test uses. m_mutex guards the journal, handlers and presets, as calls may come from several
 * threads. Setters and getters aren't linked: a value that was set is journaled, not given back.
 */
#include "tests/support/RecordingClient.h"

#include <algorithm>
#include <type_traits>

#include "net/CNetworkLocation.h"

namespace test {

namespace {

// An out parameter: kept by address, and filled with the value a test set for its operation.
template <class T>
struct OutParam {
    // A reference member, so a value can be assigned through the const OutParam& that Record
    // receives and still reach the caller's own variable.
    T& target;
};

// Marks an argument as one the operation fills. Without this wrapper Kept would copy the
// variable's current value into the journal, and Record would have nothing to assign a preset to.
template <class T>
OutParam<T> Out(T& target) {
    return {target};
}

// Passes an ordinary argument through by reference; std::make_tuple in Record then decays and
// copies it. A const std::string& thus becomes a std::string in the tuple, while a pointer stays a
// pointer whose target isn't copied.
template <class T>
const T& Kept(const T& arg) {
    return arg;
}

// Chosen over the general overload because it is the more specialized template. An
// OutParam<std::wstring> is recorded as std::wstring*, which a handler can write through during
// the call; the address is of no use once the caller's variable is gone.
template <class T>
T* Kept(const OutParam<T>& arg) {
    return &arg.target;
}

}  // namespace

// Adds m_sink to the log's devices at construction, before a test can make the first call on this
// client.
RecordingClient::RecordingClient() {
    GetLog()->AddDevice(m_sink);
}

// Counts whole-name matches since the journal was last cleared. Overloads recorded under one name
// are counted together: one call of each of the three MessageOutBegin forms gives 3.
std::size_t RecordingClient::Calls(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    return std::count_if(m_journal.begin(), m_journal.end(), [&](const Call& call) { return call.name == name; });
}

// Empties the journal but destroys the entries only after the lock is gone. An entry may hold the
// last reference to an object, and a destructor that calls back into this client would otherwise
// lock m_mutex again on the same thread. Handlers and presets stay as they are.
void RecordingClient::ClearJournal() {
    std::vector<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        calls.swap(m_journal);
    }
}

// Copies the names under the lock, so the result is a snapshot that later calls don't change. The
// order is that in which calls were journaled, repeats included.
std::vector<std::string> RecordingClient::Journal() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    for (const Call& call : m_journal) {
        names.push_back(call.name);
    }
    return names;
}

// Takes no lock itself: Journal() locks for the copy, and the filter works on that local vector.
// Order and repeats survive: a journal of StopTransmit, WakeWorker, StopTransmit with the set
// {StopTransmit} gives StopTransmit twice. An empty set gives an empty result.
std::vector<std::string> RecordingClient::Journal(const std::set<std::string>& names) const {
    std::vector<std::string> chosen = Journal();
    std::erase_if(chosen, [&](const std::string& name) { return !names.contains(name); });
    return chosen;
}

// The path behind all operations. R is the return type, and answers are matched to it by type. A
// handler, when there is one, replaces the presets entirely: m_outs and m_results are then not
// consulted, and out parameters change only if the handler writes through their pointers.
template <class R, class... A>
R RecordingClient::Record(const char* name, const A&... args) {
    // The tuple's type is what a handler or a journal check must name in std::any_cast. For
    // GetStatusMessage it is std::tuple<int, std::wstring*>. Shared pointers are copied in, so the
    // journal keeps their objects alive until it is cleared or the client is destroyed.
    std::any kept = std::make_tuple(Kept(args)...);
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        // Journaled before the handler runs, so calls the handler makes on this client come after
        // the call that caused them, and the handler already finds its own call counted.
        m_journal.push_back({name, kept});
        // Copied out so that it can run after the lock ends: a handler may then query the journal
        // or call other operations, which lock m_mutex themselves.
        if (const auto it = m_handlers.find(name); it != m_handlers.end()) {
            handler = it->second;
        }
    }
    if (handler) {
        const std::any answer = handler(kept);
        if constexpr (!std::is_void_v<R>) {
            // The pointer form of any_cast gives null instead of throwing when the type differs,
            // and tries no conversion: an int answered to an operation returning bool is a
            // mismatch. The test is then marked failed but runs on with a value-initialized R.
            const R* result = std::any_cast<R>(&answer);
            if (!result) {
                ADD_FAILURE() << "the handler of " << name << " answers another type";
            }
            return result ? *result : R{};
        } else {
            return;
        }
    }
    // Held to the end, so the values that Find points to are copied out before another thread can
    // change the presets.
    std::lock_guard lock(m_mutex);
    [[maybe_unused]] const auto fill = [&](const auto& arg) {
        // Decided at compile time: arguments without a target member are passed over. With no
        // preset of the right type under the name, the caller's variable keeps its value.
        if constexpr (requires { arg.target; }) {
            using Target = std::remove_reference_t<decltype(arg.target)>;
            if (const Target* value = Find<Target>(m_outs, name)) {
                arg.target = *value;
            }
        }
    };
    (fill(args), ...);
    if constexpr (!std::is_void_v<R>) {
        // R{} is false, 0, a null pointer or an empty string for the simple return types, so an
        // operation without a preset answers quietly. The value is copied into the return before
        // the lock is released.
        const R* result = Find<R>(m_results, name);
        return result ? *result : R{};
    }
}

// A handler's answer must hold a std::string itself; a std::any made from a string literal holds a
// const char* and is reported as another type.
std::string RecordingClient::GetUsername() {
    return Record<std::string>("GetUsername");
}
std::string RecordingClient::GetLoginText() {
    return Record<std::string>("GetLoginText");
}
std::string RecordingClient::GetNetworkName() {
    return Record<std::string>("GetNetworkName");
}
std::string RecordingClient::GetDeviceId() {
    return Record<std::string>("GetDeviceId");
}
// Only journals the name; GetUsername goes on giving its own preset. With R void, whatever a
// handler answers is dropped.
void RecordingClient::SetUsername(const std::string& userName) {
    Record<void>("SetUsername", userName);
}
std::string RecordingClient::GetConnectionCookie() {
    return Record<std::string>("GetConnectionCookie");
}
// A preset is stored per name, not per argument, so codes 1 and 2 would give the same text. A
// handler that reads the int from its std::tuple<int> can tell them apart.
std::wstring RecordingClient::GetErrorText(int code) {
    return Record<std::wstring>("GetErrorText", code);
}
std::wstring RecordingClient::GetStatusName(int status) {
    return Record<std::wstring>("GetStatusName", status);
}
std::wstring RecordingClient::GetChannelStatusText(const std::shared_ptr<BUDDY_::CItem>& channel) {
    return Record<std::wstring>("GetChannelStatusText", channel);
}
std::wstring RecordingClient::GetBrandLink(int kind) {
    return Record<std::wstring>("GetBrandLink", kind);
}
std::wstring RecordingClient::GetReportLink() {
    return Record<std::wstring>("GetReportLink");
}
std::wstring RecordingClient::GetForgotPasswordLink() {
    return Record<std::wstring>("GetForgotPasswordLink");
}
std::wstring RecordingClient::GetAbuseReportLink(bool channel) {
    return Record<std::wstring>("GetAbuseReportLink", channel);
}
std::string RecordingClient::GetPushUri() {
    return Record<std::string>("GetPushUri");
}
std::string RecordingClient::GetPushTalkMessageUri() {
    return Record<std::string>("GetPushTalkMessageUri");
}
int RecordingClient::GetStatusCode() {
    return Record<int>("GetStatusCode");
}
// The record is the out parameter and there is no result to go with it. Without a handler or
// preset the caller's status is left as it was, not reset.
void RecordingClient::GetOwnStatusRecord(CStatusRecord& status) {
    Record<void>("GetOwnStatusRecord", Out(status));
}
// The status is copied whole into a std::tuple<CStatusRecord, bool, bool>, so the journal entry
// doesn't depend on the caller's record living on.
void RecordingClient::SetStatus(const CStatusRecord& status, bool send, bool remember) {
    Record<void>("SetStatus", status, send, remember);
}
SessionState RecordingClient::GetSessionState() {
    return Record<SessionState>("GetSessionState");
}
CNetworkLocation RecordingClient::GetCurrentSupernode() {
    return Record<CNetworkLocation>("GetCurrentSupernode");
}
// Passes a plain address and not Out, so Record never fills the location. A preset of true returns
// true with the location untouched; to supply one, a handler takes std::tuple<CNetworkLocation*>
// and writes through it.
bool RecordingClient::GetOwnLocation(CNetworkLocation& location) {
    return Record<bool>("GetOwnLocation", &location);
}
std::shared_ptr<Crypt::CRsa> RecordingClient::GetRsa() {
    return Record<std::shared_ptr<Crypt::CRsa>>("GetRsa");
}
std::shared_ptr<Crypt::CRsa> RecordingClient::GetPublicKey(const std::string& userName) {
    return Record<std::shared_ptr<Crypt::CRsa>>("GetPublicKey", userName);
}
std::shared_ptr<Crypt::CRsa> RecordingClient::GetNetworkPublicKey(const std::string& network,
                                                                  const std::string& userName) {
    return Record<std::shared_ptr<Crypt::CRsa>>("GetNetworkPublicKey", network, userName);
}
// Two presets work together here: the key from m_results and the size from m_outs, stored as an
// int. Setting one doesn't set the other, so with only a key the caller's keySize stays as it came
// in.
std::shared_ptr<Crypt::CRsa> RecordingClient::GetLoginServerKey(int& keySize) {
    return Record<std::shared_ptr<Crypt::CRsa>>("GetLoginServerKey", Out(keySize));
}
void RecordingClient::SetMediaKey(const std::string& key) {
    Record<void>("SetMediaKey", key);
}
void RecordingClient::SetIntegerOption(int value) {
    Record<void>("SetIntegerOption", value);
}
// Not linked to SetIntegerOption: after SetIntegerOption(5) this still gives its preset, or 0
// without one.
int RecordingClient::GetIntegerOption() {
    return Record<int>("GetIntegerOption");
}
// Hands out a raw pointer that Record copies but doesn't own. A preset's vector has to outlive its
// use by the code under test; without one the result is null.
std::vector<CNetworkLocation>* RecordingClient::GetContentSendContext() {
    return Record<std::vector<CNetworkLocation>*>("GetContentSendContext");
}
void RecordingClient::SetAllowTls(bool allow) {
    Record<void>("SetAllowTls", allow);
}
bool RecordingClient::IsTlsAllowed() {
    return Record<bool>("IsTlsAllowed");
}
bool RecordingClient::CopyOwnLocations(std::vector<CNetworkLocation>& locations) {
    return Record<bool>("CopyOwnLocations", &locations);
}
// The recorded pointer is const std::vector<CNetworkLocation>*, and the const is part of the
// tuple's type: a cast to the non-const form that fits CopyOwnLocations doesn't match.
bool RecordingClient::HasOwnLocation(const std::vector<CNetworkLocation>& locations) {
    return Record<bool>("HasOwnLocation", &locations);
}
void RecordingClient::GetOwnLocationText(std::string& text) {
    Record<void>("GetOwnLocationText", Out(text));
}
// Returns nothing and hands over a bare address, so without a handler the list stays as the caller
// passed it. A handler sees std::tuple<int, std::vector<CNetworkLocation>*>.
void RecordingClient::FindLocations(int kind, std::vector<CNetworkLocation>& locations) {
    Record<void>("FindLocations", kind, &locations);
}
void RecordingClient::ConnectChannel(const std::shared_ptr<BUDDY_::CItem>& channel, bool connect,
                                     const std::string& passwordHash) {
    Record<void>("ConnectChannel", channel, connect, passwordHash);
}
// Null without a preset. With one, each call gives another shared pointer to the same object, so
// code that asks twice shares state between its two uses.
std::shared_ptr<BUDDY_::CBuddyList> RecordingClient::GetBuddyList() {
    return Record<std::shared_ptr<BUDDY_::CBuddyList>>("GetBuddyList");
}
std::shared_ptr<CSnManager> RecordingClient::GetSnManager() {
    return Record<std::shared_ptr<CSnManager>>("GetSnManager");
}
std::shared_ptr<MESSAGING::CMessageManager> RecordingClient::GetMessageManager() {
    return Record<std::shared_ptr<MESSAGING::CMessageManager>>("GetMessageManager");
}
std::shared_ptr<CUserSettingsWin32> RecordingClient::GetSettings() {
    return Record<std::shared_ptr<CUserSettingsWin32>>("GetSettings");
}
std::shared_ptr<CNetworkDispatcher> RecordingClient::GetDispatcher() {
    return Record<std::shared_ptr<CNetworkDispatcher>>("GetDispatcher");
}
std::shared_ptr<CNetworkSerialDispatcher> RecordingClient::GetSerialDispatcher() {
    return Record<std::shared_ptr<CNetworkSerialDispatcher>>("GetSerialDispatcher");
}
std::shared_ptr<CHistoryManager> RecordingClient::GetHistoryManager() {
    return Record<std::shared_ptr<CHistoryManager>>("GetHistoryManager");
}
void RecordingClient::OnStorageMaintenanceProgress(bool running, int ignored, const std::string& key) {
    Record<void>("OnStorageMaintenanceProgress", running, ignored, key);
}
// The bytes aren't copied, only the shared pointer to them. A buffer changed after the call shows
// its new contents in the journal.
void RecordingClient::PlayAuxSound(const std::shared_ptr<std::vector<std::uint8_t>>& buffer) {
    Record<void>("PlayAuxSound", buffer);
}
std::shared_ptr<LNG::CLanguageMngWin32> RecordingClient::GetLanguage() {
    return Record<std::shared_ptr<LNG::CLanguageMngWin32>>("GetLanguage");
}
std::shared_ptr<CCustomization> RecordingClient::GetCustomization() {
    return Record<std::shared_ptr<CCustomization>>("GetCustomization");
}
std::shared_ptr<CServers> RecordingClient::GetServers() {
    return Record<std::shared_ptr<CServers>>("GetServers");
}
void RecordingClient::ReloadServerConfig() {
    Record<void>("ReloadServerConfig");
}
CAudioDevice RecordingClient::GetPlaybackDevice() {
    return Record<CAudioDevice>("GetPlaybackDevice");
}
CAudioDevice RecordingClient::GetRecordingDevice() {
    return Record<CAudioDevice>("GetRecordingDevice");
}
void RecordingClient::OnMicError(bool cancelled) {
    Record<void>("OnMicError", cancelled);
}
CNetworkLocation* RecordingClient::GetLogonAddressRecord() {
    return Record<CNetworkLocation*>("GetLogonAddressRecord");
}
int RecordingClient::GetServerTimeOffset() {
    return Record<int>("GetServerTimeOffset");
}
std::shared_ptr<CDispatcher> RecordingClient::GetSocketDispatcher() {
    return Record<std::shared_ptr<CDispatcher>>("GetSocketDispatcher");
}
// The job is recorded, not run, and false comes back unless set. A test that wants it carried out
// does so in a handler, which runs outside m_mutex, so the job can call back into this client.
bool RecordingClient::PostNetworkJob(const std::shared_ptr<CNetworkJob>& job) {
    return Record<bool>("PostNetworkJob", job);
}
void RecordingClient::SetGatewayStatusText(const std::wstring& text) {
    Record<void>("SetGatewayStatusText", text);
}
int RecordingClient::GetPortMappingState() {
    return Record<int>("GetPortMappingState");
}
std::shared_ptr<BUDDY_::CItem> RecordingClient::GetDispatchAccount() {
    return Record<std::shared_ptr<BUDDY_::CItem>>("GetDispatchAccount");
}
int RecordingClient::SetDispatchAccount(const std::shared_ptr<BUDDY_::CItem>& item, int flags) {
    return Record<int>("SetDispatchAccount", item, flags);
}
// With no arguments the recorded value is std::tuple<>, not an empty std::any.
void RecordingClient::EmptyHookA() {
    Record<void>("EmptyHookA");
}
void RecordingClient::EmptyHookB() {
    Record<void>("EmptyHookB");
}
// IsSignedIn isn't affected, and no OnSignInOk or SignInFailed follows unless a handler calls it.
// The tuple has the same type as SignInAgain's, so one handler can serve both.
bool RecordingClient::SignIn(const std::wstring& userName, const std::wstring& password) {
    return Record<bool>("SignIn", userName, password);
}
bool RecordingClient::SignInAgain(const std::wstring& userName, const std::wstring& password) {
    return Record<bool>("SignInAgain", userName, password);
}
// The code is copied but the location goes in as const CNetworkLocation*. Read it in a handler; by
// the time a test looks through the journal the caller's object may be gone.
bool RecordingClient::SignInWithCode(const std::string& code, const CNetworkLocation& location) {
    return Record<bool>("SignInWithCode", code, &location);
}
bool RecordingClient::IsSignedIn() {
    return Record<bool>("IsSignedIn");
}
bool RecordingClient::FixedQueryA() {
    return Record<bool>("FixedQueryA");
}
bool RecordingClient::SignOut() {
    return Record<bool>("SignOut");
}
void RecordingClient::CheckUnknownContact(const std::string& userName, bool first, bool second) {
    Record<void>("CheckUnknownContact", userName, first, second);
}
void RecordingClient::SetAutoLogin(bool on) {
    Record<void>("SetAutoLogin", on);
}
void RecordingClient::SetAutostart(bool on) {
    Record<void>("SetAutostart", on);
}
void RecordingClient::OnSignInDialogChanged(int ignored) {
    Record<void>("OnSignInDialogChanged", ignored);
}
// Uses both kinds of preset. With 2 as the result and L"Away" as the out value, the caller gets 2
// and its text becomes L"Away"; with neither it gets 0 and keeps its text. The code passed in
// doesn't select between texts.
int RecordingClient::GetStatusMessage(int code, std::wstring& text) {
    return Record<int>("GetStatusMessage", code, Out(text));
}
void RecordingClient::SetStatusMessage(int code, const std::wstring& text) {
    Record<void>("SetStatusMessage", code, text);
}
void RecordingClient::PrepareSignIn() {
    Record<void>("PrepareSignIn");
}
void RecordingClient::CancelSignIn() {
    Record<void>("CancelSignIn");
}
void RecordingClient::CancelReconnect() {
    Record<void>("CancelReconnect");
}
bool RecordingClient::IsOfflineModeEnabled() {
    return Record<bool>("IsOfflineModeEnabled");
}

bool RecordingClient::IsSignInCancelled() {
    return Record<bool>("IsSignInCancelled");
}
// Begin and end aren't paired or counted here; a test checks their balance by comparing Calls for
// the two names. IsSessionJobRunning answers from its own preset.
void RecordingClient::BeginSessionJob() {
    Record<void>("BeginSessionJob");
}
void RecordingClient::EndSessionJob() {
    Record<void>("EndSessionJob");
}
bool RecordingClient::IsSessionJobRunning() {
    return Record<bool>("IsSessionJobRunning");
}
bool RecordingClient::ShowContactHistory(const std::wstring& text) {
    return Record<bool>("ShowContactHistory", text);
}
bool RecordingClient::ShowHistory(const std::shared_ptr<BUDDY_::CItem>& item) {
    return Record<bool>("ShowHistory", item);
}
void RecordingClient::CloseHistoryView() {
    Record<void>("CloseHistoryView");
}
bool RecordingClient::ActivateContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    return Record<bool>("ActivateContact", item);
}
void RecordingClient::RefreshContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    Record<void>("RefreshContact", item);
}
void RecordingClient::RefreshAllContacts() {
    Record<void>("RefreshAllContacts");
}
// A pointer to a shared pointer, null by default. The preset is the address of a
// std::shared_ptr<CSoloManager> that the test keeps; resetting that variable is then seen by the
// next reader, as the address doesn't change.
std::shared_ptr<CSoloManager>* RecordingClient::GetSoloManagerRef() {
    return Record<std::shared_ptr<CSoloManager>*>("GetSoloManagerRef");
}
void RecordingClient::OnSoloModeChanged(bool flag) {
    Record<void>("OnSoloModeChanged", flag);
}
void RecordingClient::OnSettingsChanged() {
    Record<void>("OnSettingsChanged");
}
std::shared_ptr<BUDDY_::CItem> RecordingClient::GetActiveItem() {
    return Record<std::shared_ptr<BUDDY_::CItem>>("GetActiveItem");
}
void RecordingClient::UpdateUnreadReference(const std::shared_ptr<CHistoryItem>& item) {
    Record<void>("UpdateUnreadReference", item);
}
void RecordingClient::OnVoiceItemStarted(const std::shared_ptr<CHistoryItem>& item) {
    Record<void>("OnVoiceItemStarted", item);
}
bool RecordingClient::PlayStoredMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    return Record<bool>("PlayStoredMessage", message);
}
bool RecordingClient::HasQueuedMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    return Record<bool>("HasQueuedMessage", message);
}
bool RecordingClient::OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& contact,
                                            const std::shared_ptr<CHistoryItemImage>& image, const std::wstring& key) {
    return Record<bool>("OnSharedImageReceived", contact, image, key);
}
void RecordingClient::UpdateActiveView() {
    Record<void>("UpdateActiveView");
}
// Shows no menu and returns 0 unless told otherwise. A handler can choose the number to return
// from the arguments, with the point held by value as element 2.
int RecordingClient::TrackPopupMenu(plat::HMENU menu, plat::HWND target, plat::POINT point) {
    return Record<int>("TrackPopupMenu", menu, target, point);
}
int RecordingClient::TrackSubMenu(plat::HMENU menu, int index, plat::HWND target, plat::POINT point) {
    return Record<int>("TrackSubMenu", menu, index, target, point);
}
// The cast is exact: a handler must wrap its observer as std::shared_ptr<void>. A std::any holding
// a shared pointer to the concrete type is a mismatch, though the one converts to the other.
std::shared_ptr<void> RecordingClient::GetSignInObserver() {
    return Record<std::shared_ptr<void>>("GetSignInObserver");
}
// Nothing is stored for GetSignInObserver to return, but the journal entry shares ownership, so
// the observer isn't destroyed while the entry is there.
void RecordingClient::SetSignInObserver(const std::shared_ptr<void>& observer) {
    Record<void>("SetSignInObserver", observer);
}
int RecordingClient::FixedQueryB() {
    return Record<int>("FixedQueryB");
}
void RecordingClient::EmptyHookC(int value) {
    Record<void>("EmptyHookC", value);
}
bool RecordingClient::IsImageSharingActive() {
    return Record<bool>("IsImageSharingActive");
}
void RecordingClient::SetImageSharingActive(bool active) {
    Record<void>("SetImageSharingActive", active);
}
bool RecordingClient::GetViewFlag() {
    return Record<bool>("GetViewFlag");
}
void RecordingClient::SetViewFlag(bool flag) {
    Record<void>("SetViewFlag", flag);
}
bool RecordingClient::IsMainWindowIconic() {
    return Record<bool>("IsMainWindowIconic");
}
bool RecordingClient::ShowMainWindow(bool show) {
    return Record<bool>("ShowMainWindow", show);
}
void RecordingClient::MarkChannelsChanged() {
    Record<void>("MarkChannelsChanged");
}
void RecordingClient::ShowContactNotification(int kind, const std::wstring& text) {
    Record<void>("ShowContactNotification", kind, text);
}
bool RecordingClient::ShowItemNotification(int kind, const std::shared_ptr<BUDDY_::CItem>& item,
                                           const std::wstring& text, int frame) {
    return Record<bool>("ShowItemNotification", kind, item, text, frame);
}
bool RecordingClient::AskChannelPassword(const std::shared_ptr<BUDDY_::CItem>& channel) {
    return Record<bool>("AskChannelPassword", channel);
}
void RecordingClient::EmptyHookD(std::shared_ptr<void> value) {
    Record<void>("EmptyHookD", value);
}
void RecordingClient::EmptyHookE(int first, int second) {
    Record<void>("EmptyHookE", first, second);
}
void RecordingClient::EmptyHookF(int value) {
    Record<void>("EmptyHookF", value);
}
void RecordingClient::OnChannelAbuseReported(bool success, const std::wstring& error) {
    Record<void>("OnChannelAbuseReported", success, error);
}
// Eight ints make a tuple of eight equal types, so a check goes by position: a is element 0 and h
// element 7.
void RecordingClient::EmptyHookG(int a, int b, int c, int d, int e, int f, int g, int h) {
    Record<void>("EmptyHookG", a, b, c, d, e, f, g, h);
}
void RecordingClient::OnChannelInvite(const std::shared_ptr<BUDDY_::CItem>& inviter, const std::wstring& channelName,
                                      const std::string& passwordHash) {
    Record<void>("OnChannelInvite", inviter, channelName, passwordHash);
}
void RecordingClient::OnConversationInvite(const std::shared_ptr<BUDDY_::CItem>& conversation,
                                           const std::wstring& inviter, bool invitation) {
    Record<void>("OnConversationInvite", conversation, inviter, invitation);
}
void RecordingClient::OnSignInOk(const std::string& address, int timeOffset, bool supernode, int protocolVersion) {
    Record<void>("OnSignInOk", address, timeOffset, supernode, protocolVersion);
}
void RecordingClient::OnSignedInToSupernode(bool start, bool update) {
    Record<void>("OnSignedInToSupernode", start, update);
}
void RecordingClient::SignInFailed(int code, const std::string& text) {
    Record<void>("SignInFailed", code, text);
}
void RecordingClient::OnSignedOut(int reason, const std::string& text) {
    Record<void>("OnSignedOut", reason, text);
}
void RecordingClient::PrepareForcedSignOut() {
    Record<void>("PrepareForcedSignOut");
}
// Records twelve elements. The text is element 2 and the full name element 3, the reverse of
// OnTextMessageReceived; since both are std::wstring, mixing them up still compiles. The id is
// recorded as std::uint32_t, and the two times as std::int64_t.
void RecordingClient::OnCallAlertReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                          const std::wstring& text, const std::wstring& fullName, std::uint32_t id,
                                          const std::string& eid, const std::string& uid,
                                          const std::string& emergencyId, std::int64_t time, std::int64_t timestamp,
                                          int level, const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) {
    Record<void>("OnCallAlertReceived", item, author, text, fullName, id, eid, uid, emergencyId, time, timestamp, level,
                 crosslink);
}
void RecordingClient::SendCallAlert(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                                    const std::string& extra, bool ask) {
    Record<void>("SendCallAlert", item, text, extra, ask);
}
// Records ten elements, with the full name as element 2 and the text as element 3. There is no
// emergency id before the times, so they are elements 7 and 8 rather than 8 and 9 as in
// OnCallAlertReceived.
void RecordingClient::OnTextMessageReceived(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& author,
                                            const std::wstring& fullName, const std::wstring& text, std::uint32_t id,
                                            const std::string& eid, const std::string& uid, std::int64_t sentTime,
                                            std::int64_t timestamp,
                                            const std::shared_ptr<CCrosslinkMsgDetails>& crosslink) {
    Record<void>("OnTextMessageReceived", item, author, fullName, text, id, eid, uid, sentTime, timestamp, crosslink);
}
void RecordingClient::SendTextMessage(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                                      const std::string& extra) {
    Record<void>("SendTextMessage", item, text, extra);
}
void RecordingClient::ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& item, bool activate) {
    Record<void>("ShowItemInChat", item, activate);
}
void RecordingClient::OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& contact, bool success) {
    Record<void>("OnCallAlertSent", contact, success);
}
void RecordingClient::OnTextMessageSent(const std::shared_ptr<IPostage>& content) {
    Record<void>("OnTextMessageSent", content);
}
// The record is copied into the journal and can be examined after the call, in contrast to the
// CNetworkLocation parameters, which are recorded by address.
void RecordingClient::SendLocation(const CLocationRecord& location) {
    Record<void>("SendLocation", location);
}
void RecordingClient::OnLocationSent(const std::shared_ptr<IPostage>& content) {
    Record<void>("OnLocationSent", content);
}
void RecordingClient::OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& item,
                                         const std::shared_ptr<CLocationHistoryItem>& location) {
    Record<void>("OnLocationReceived", item, location);
}
void RecordingClient::EmptyHookH() {
    Record<void>("EmptyHookH");
}
void RecordingClient::OnBuddyListSendFailed(int code, const std::string& text) {
    Record<void>("OnBuddyListSendFailed", code, text);
}
void RecordingClient::OnContactListResult(int code, const std::string& text) {
    Record<void>("OnContactListResult", code, text);
}
bool RecordingClient::OnBuddyListGetResult(const std::shared_ptr<CNetworkJob>& request, bool success) {
    return Record<bool>("OnBuddyListGetResult", request, success);
}
void RecordingClient::RefreshContactViews() {
    Record<void>("RefreshContactViews");
}
void RecordingClient::OnBuddyListReceived(const std::string& data, bool full) {
    Record<void>("OnBuddyListReceived", data, full);
}
// Its tuple has the same type as that of OnItemChanged. A handler gets the arguments but not the
// name, so one shared by both can't tell from its input which was called.
void RecordingClient::OnConversationChanged(const std::shared_ptr<BUDDY_::CItem>& conversation, bool refreshAll) {
    Record<void>("OnConversationChanged", conversation, refreshAll);
}
void RecordingClient::OnItemChanged(const std::shared_ptr<BUDDY_::CItem>& item, bool refreshAll) {
    Record<void>("OnItemChanged", item, refreshAll);
}
void RecordingClient::EmptyHookI() {
    Record<void>("EmptyHookI");
}
void RecordingClient::OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& item) {
    Record<void>("OnContactUpdated", item);
}
void RecordingClient::OnContactExtraChanged(const std::shared_ptr<BUDDY_::CItem>& item) {
    Record<void>("OnContactExtraChanged", item);
}
void RecordingClient::RefreshItemViews(const std::shared_ptr<BUDDY_::CItem>& item) {
    Record<void>("RefreshItemViews", item);
}
// The declared type counts, not the object's: the tuple holds
// std::shared_ptr<MESSAGING::CMessageBase> even when the object is of a derived class. A handler
// casts the tuple first and the message afterwards.
void RecordingClient::OnMessageStateChanged(int code, const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    Record<void>("OnMessageStateChanged", code, message);
}
void RecordingClient::AddNotification(const std::wstring& text) {
    Record<void>("AddNotification", text);
}
void RecordingClient::SetLastConnectionId(const std::string& id) {
    Record<void>("SetLastConnectionId", id);
}
void RecordingClient::OnStatusChangeResult(const std::shared_ptr<BUDDY_::CItem>& item, const std::string& error,
                                           std::int64_t endTime) {
    Record<void>("OnStatusChangeResult", item, error, endTime);
}
// Nothing is fixed here: the answer is a handler's, a preset's or false.
bool RecordingClient::FixedQueryC(int value) {
    return Record<bool>("FixedQueryC", value);
}
void RecordingClient::EmptyHookJ() {
    Record<void>("EmptyHookJ");
}
void RecordingClient::PostNop() {
    Record<void>("PostNop");
}
// Three overloads share the name MessageOutBegin, and with it one handler, one result and one
// error preset. A handler for more than one form has to try each tuple type with the pointer form
// of any_cast. This form has five elements: recipients, source, replyId, fanOut and the
// std::wstring* for the error.
std::shared_ptr<MESSAGING::CMessageOut> RecordingClient::MessageOutBegin(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::shared_ptr<CAudioSource>& source,
    const std::string& replyId, bool fanOut, std::wstring& error) {
    return Record<std::shared_ptr<MESSAGING::CMessageOut>>("MessageOutBegin", recipients, source, replyId, fanOut,
                                                           Out(error));
}
// Three elements, the first a single item and not a vector. By default the result is null and
// error is untouched, so a test of the failure path presets the error text and leaves the result
// unset.
std::shared_ptr<MESSAGING::CMessageOut> RecordingClient::MessageOutBegin(const std::shared_ptr<BUDDY_::CItem>& item,
                                                                         const std::shared_ptr<CAudioSource>& source,
                                                                         std::wstring& error) {
    return Record<std::shared_ptr<MESSAGING::CMessageOut>>("MessageOutBegin", item, source, Out(error));
}
// Six elements, with three items of the same type in a row: soloTarget, addressed and subChannel
// are elements 1, 2 and 3. Null items are recorded as they come.
std::shared_ptr<MESSAGING::CMessageOut> RecordingClient::MessageOutBegin(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::shared_ptr<BUDDY_::CItem>& soloTarget,
    const std::shared_ptr<BUDDY_::CItem>& addressed, const std::shared_ptr<BUDDY_::CItem>& subChannel,
    const std::string& replyId, std::wstring& error) {
    return Record<std::shared_ptr<MESSAGING::CMessageOut>>("MessageOutBegin", recipients, soloTarget, addressed,
                                                           subChannel, replyId, Out(error));
}
void RecordingClient::StopTransmit() {
    Record<void>("StopTransmit");
}
void RecordingClient::OnSingleMessageOutEnd(const std::shared_ptr<MESSAGING::CMessageOut>& message) {
    Record<void>("OnSingleMessageOutEnd", message);
}
void RecordingClient::OnMessageOutStop(const std::shared_ptr<MESSAGING::CMessageOut>& message) {
    Record<void>("OnMessageOutStop", message);
}
bool RecordingClient::StopMessageById(const std::string& messageId) {
    return Record<bool>("StopMessageById", messageId);
}
// Of nine elements, the location at index 5 is the only one given by raw address, as const
// CNetworkLocation*. A test that needs its contents after the call copies them in a handler.
void RecordingClient::OnMessageOutConnected(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                            const std::shared_ptr<CAudioFilter>& encoder,
                                            const std::shared_ptr<CAudioEncipher>& cipher, const std::string& messageId,
                                            const std::string& uid, const CNetworkLocation& location, int kind,
                                            int priority, const std::string& eid) {
    Record<void>("OnMessageOutConnected", recipient, encoder, cipher, messageId, uid, &location, kind, priority, eid);
}
void RecordingClient::OnMessageOutConnectRefused(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                 const std::string& messageId, const std::string& uid, bool needsNewId,
                                                 const std::string& error, std::int64_t serverTime) {
    Record<void>("OnMessageOutConnectRefused", recipient, messageId, uid, needsNewId, error, serverTime);
}
void RecordingClient::OnMessageOutUndelivered(const std::shared_ptr<MESSAGING::CMessageOut>& message, bool resend) {
    Record<void>("OnMessageOutUndelivered", message, resend);
}
void RecordingClient::OnMessageOutInterrupted(const std::shared_ptr<MESSAGING::CMessageOut>& message,
                                              const std::wstring& newSpeaker) {
    Record<void>("OnMessageOutInterrupted", message, newSpeaker);
}
// The result and the reason are looked up apart, so a preset reason is written whether the bool is
// true or false.
bool RecordingClient::OnMessagePresetup(const std::shared_ptr<MESSAGING::CMessageIn>& message, std::string& reason) {
    return Record<bool>("OnMessagePresetup", message, Out(reason));
}
// False by default, so a test whose messages must be accepted presets true. The reason then stays
// as the caller had it unless an out value is set.
bool RecordingClient::AcceptIncomingMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message,
                                            std::string& reason) {
    return Record<bool>("AcceptIncomingMessage", message, Out(reason));
}
void RecordingClient::OnMessageInTunnelStart(const std::shared_ptr<MESSAGING::CMessageIn>& message,
                                             const std::string& uid, bool lossy) {
    Record<void>("OnMessageInTunnelStart", message, uid, lossy);
}
void RecordingClient::OnIncomingAudioStart(bool flag) {
    Record<void>("OnIncomingAudioStart", flag);
}
void RecordingClient::OnIncomingAudioEnd(bool flag) {
    Record<void>("OnIncomingAudioEnd", flag);
}
void RecordingClient::OpenNextMessage(const std::shared_ptr<BUDDY_::CItem>& contact) {
    Record<void>("OpenNextMessage", contact);
}
void RecordingClient::PlayMessageNow(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    Record<void>("PlayMessageNow", message);
}
void RecordingClient::StopEmergencyMessages(const std::shared_ptr<BUDDY_::CItem>& item) {
    Record<void>("StopEmergencyMessages", item);
}
void RecordingClient::NotifyMessageFromContact(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    Record<void>("NotifyMessageFromContact", message);
}
bool RecordingClient::StartMessageIn(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    return Record<bool>("StartMessageIn", message);
}
void RecordingClient::WakeWorker() {
    Record<void>("WakeWorker");
}
void RecordingClient::OnNetworkConfigurationChanged() {
    Record<void>("OnNetworkConfigurationChanged");
}
void RecordingClient::OnExternalAddressChanged() {
    Record<void>("OnExternalAddressChanged");
}
void RecordingClient::OnConnectionLost() {
    Record<void>("OnConnectionLost");
}
void RecordingClient::OnLocationUpdateFinished(bool success) {
    Record<void>("OnLocationUpdateFinished", success);
}
void RecordingClient::OnSupernodeAttached(bool sendStatus) {
    Record<void>("OnSupernodeAttached", sendStatus);
}
void RecordingClient::RequestReSignIn() {
    Record<void>("RequestReSignIn");
}
void RecordingClient::OnDisconnected(bool reason) {
    Record<void>("OnDisconnected", reason);
}
void RecordingClient::OnReconnectRequired() {
    Record<void>("OnReconnectRequired");
}
void RecordingClient::OnReconnectFinished(bool success, bool failed, bool networkChanged, std::int64_t listVersion,
                                          std::int64_t adHocListTime) {
    Record<void>("OnReconnectFinished", success, failed, networkChanged, listVersion, adHocListTime);
}
void RecordingClient::ResetLocationUpdate() {
    Record<void>("ResetLocationUpdate");
}
void RecordingClient::AddInfoNotification(const std::wstring& text) {
    Record<void>("AddInfoNotification", text);
}
void RecordingClient::OnUdpDisabled(bool sendStatus) {
    Record<void>("OnUdpDisabled", sendStatus);
}
void RecordingClient::OnConnectionQualityChanged() {
    Record<void>("OnConnectionQualityChanged");
}
bool RecordingClient::IsTcpOnly() {
    return Record<bool>("IsTcpOnly");
}
void RecordingClient::OnServerKeyMismatch() {
    Record<void>("OnServerKeyMismatch");
}
void RecordingClient::ResetSignInTimer() {
    Record<void>("ResetSignInTimer");
}
void RecordingClient::LogPerformance(const std::wstring& step) {
    Record<void>("LogPerformance", step);
}
bool RecordingClient::PlayNotificationSound(int kind) {
    return Record<bool>("PlayNotificationSound", kind);
}
bool RecordingClient::PlaySoundFile(const std::wstring& path) {
    return Record<bool>("PlaySoundFile", path);
}
void RecordingClient::FlushAuxPlayer() {
    Record<void>("FlushAuxPlayer");
}
bool RecordingClient::PressTalkOnActivePage(bool press) {
    return Record<bool>("PressTalkOnActivePage", press);
}
bool RecordingClient::SetTransmitIndicator(bool on) {
    return Record<bool>("SetTransmitIndicator", on);
}
bool RecordingClient::SetVoxSwitch(bool active, bool save) {
    return Record<bool>("SetVoxSwitch", active, save);
}
bool RecordingClient::StartRecording(bool on) {
    return Record<bool>("StartRecording", on);
}
bool RecordingClient::IsVoxActive() {
    return Record<bool>("IsVoxActive");
}
bool RecordingClient::HasVox() {
    return Record<bool>("HasVox");
}
void RecordingClient::ResetVox() {
    Record<void>("ResetVox");
}
// Null by default. The clock is not owned here, so a preset clock must live as long as the code
// that uses it.
CucooClock* RecordingClient::GetClock() {
    return Record<CucooClock*>("GetClock");
}
CCallAlertQueue* RecordingClient::GetCallAlertQueue() {
    return Record<CCallAlertQueue*>("GetCallAlertQueue");
}
void RecordingClient::ReconfigureRadioInterfaces() {
    Record<void>("ReconfigureRadioInterfaces");
}
void RecordingClient::SetGatewayLineStates(int first, int second) {
    Record<void>("SetGatewayLineStates", first, second);
}
bool RecordingClient::IsGatewayMode() {
    return Record<bool>("IsGatewayMode");
}
void RecordingClient::SetRadioVoxReceive(bool on, bool notify) {
    Record<void>("SetRadioVoxReceive", on, notify);
}
bool RecordingClient::GetMixingMode() {
    return Record<bool>("GetMixingMode");
}
void RecordingClient::SetMixingMode(bool mixture) {
    Record<void>("SetMixingMode", mixture);
}
void RecordingClient::EmptyHookK(int value) {
    Record<void>("EmptyHookK", value);
}
// Kept apart from GetImageCache, which returns the shared pointer itself. For both to lead to one
// cache a test presets both: the address of its shared pointer here, and a copy of that pointer
// there.
std::shared_ptr<CImageCache>* RecordingClient::GetImageCacheRef() {
    return Record<std::shared_ptr<CImageCache>*>("GetImageCacheRef");
}
std::shared_ptr<CImageCache> RecordingClient::GetImageCache() {
    return Record<std::shared_ptr<CImageCache>>("GetImageCache");
}
bool RecordingClient::DownloadPicture(int result, const std::shared_ptr<CNetworkJob>& request) {
    return Record<bool>("DownloadPicture", result, request);
}
void RecordingClient::OnBuddyListBatchEnd() {
    Record<void>("OnBuddyListBatchEnd");
}
void RecordingClient::RemoveSelectedContacts() {
    Record<void>("RemoveSelectedContacts");
}
void RecordingClient::RemoveContact(const std::wstring& name, bool channel) {
    Record<void>("RemoveContact", name, channel);
}
void RecordingClient::EmptyHookL(int value) {
    Record<void>("EmptyHookL", value);
}
void RecordingClient::EmptyHookM(int first, int second) {
    Record<void>("EmptyHookM", first, second);
}
bool RecordingClient::OnBlockedInChannel(const std::shared_ptr<BUDDY_::CItem>& channel, const std::wstring& userName,
                                         bool blocked) {
    return Record<bool>("OnBlockedInChannel", channel, userName, blocked);
}
void RecordingClient::OnModerationChanged(int a, int b, int c, int d, int e, int f, int g) {
    Record<void>("OnModerationChanged", a, b, c, d, e, f, g);
}
int RecordingClient::GetPendingTalkRequestCount() {
    return Record<int>("GetPendingTalkRequestCount");
}
void RecordingClient::SendProblemReport(const std::string& description, bool automatic) {
    Record<void>("SendProblemReport", description, automatic);
}

void RecordingClient::ResendProblemReport(const std::wstring& reportFile) {
    Record<void>("ResendProblemReport", reportFile);
}
void RecordingClient::SelectChatContact(const std::shared_ptr<CHistoryItem>& item, bool activate) {
    Record<void>("SelectChatContact", item, activate);
}
// A handler has to answer std::int64_t: a std::any made from 5 holds an int, which is reported as
// another type, while std::int64_t{5} is taken.
std::int64_t RecordingClient::ChatHeartbeat() {
    return Record<std::int64_t>("ChatHeartbeat");
}
std::shared_ptr<CGallery> RecordingClient::GetGallery() {
    return Record<std::shared_ptr<CGallery>>("GetGallery");
}
void RecordingClient::OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& item) {
    Record<void>("OnHistoryItemChanged", item);
}
void RecordingClient::OnSharedImageProgress(bool flag, const std::shared_ptr<CHistoryItemImage>& image) {
    Record<void>("OnSharedImageProgress", flag, image);
}
// The recipients are copied with a reference to each item, so a list the caller clears afterwards
// is still whole in the journal. The path is only recorded, and the result is null unless set.
std::shared_ptr<COutgoingSharedImage> RecordingClient::SendImage(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::wstring& path) {
    return Record<std::shared_ptr<COutgoingSharedImage>>("SendImage", recipients, path);
}
bool RecordingClient::PostContent(const std::shared_ptr<IPostage>& item) {
    return Record<bool>("PostContent", item);
}
void RecordingClient::OnContentDelivered(const std::shared_ptr<CHistoryItem>& item, bool delivered) {
    Record<void>("OnContentDelivered", item, delivered);
}
// 0 by default, as are the int queries for flags and features after it, so code that tests a bit
// finds it unset until a value is preset. Each has its own name and preset; HasDispatchFeature
// isn't computed from them.
int RecordingClient::GetProtocolVersion() {
    return Record<int>("GetProtocolVersion");
}
int RecordingClient::GetFeatureFlags() {
    return Record<int>("GetFeatureFlags");
}
bool RecordingClient::HasDispatchFeature() {
    return Record<bool>("HasDispatchFeature");
}
int RecordingClient::GetSupportedFeatures() {
    return Record<int>("GetSupportedFeatures");
}
int RecordingClient::GetClientFeatureFlags() {
    return Record<int>("GetClientFeatureFlags");
}
int RecordingClient::GetDeviceFlags() {
    return Record<int>("GetDeviceFlags");
}
void RecordingClient::OnContactMuteChanged(const std::shared_ptr<BUDDY_::CItem>& contact, bool muted) {
    Record<void>("OnContactMuteChanged", contact, muted);
}
std::shared_ptr<CPendingActionManager>* RecordingClient::GetOptimist() {
    return Record<std::shared_ptr<CPendingActionManager>*>("GetOptimist");
}
// Gives an empty vector by default, and the same preset bytes for primary true and false; only a
// handler can give two certificates.
std::vector<std::uint8_t> RecordingClient::LoadCertificate(bool primary) {
    return Record<std::vector<std::uint8_t>>("LoadCertificate", primary);
}
int RecordingClient::GetConnectionRank() {
    return Record<int>("GetConnectionRank");
}
void RecordingClient::SetConnectionRank(int rank) {
    Record<void>("SetConnectionRank", rank);
}
// The parameter is a pointer already, so the tuple holds const plat::FILETIME* and Record never
// reads through it; null is recorded like another address.
std::int64_t RecordingClient::ToServerTime(const plat::FILETIME* time) {
    return Record<std::int64_t>("ToServerTime", time);
}
bool RecordingClient::BringToFront(const std::shared_ptr<BUDDY_::CItem>& item) {
    return Record<bool>("BringToFront", item);
}
void RecordingClient::OpenLink(const std::wstring& url) {
    Record<void>("OpenLink", url);
}
void RecordingClient::TrackException(const std::string& text, bool fatal) {
    Record<void>("TrackException", text, fatal);
}
void RecordingClient::TrackEvent(const std::string& category, const std::string& action, const std::string& label,
                                 int value) {
    Record<void>("TrackEvent", category, action, label, value);
}
void RecordingClient::SetWindowFlag(bool flag) {
    Record<void>("SetWindowFlag", flag);
}
void RecordingClient::OnContactMessagesRead(const std::shared_ptr<BUDDY_::CItem>& item) {
    Record<void>("OnContactMessagesRead", item);
}
int RecordingClient::ShowStorageFailure(const std::wstring& text, int code) {
    return Record<int>("ShowStorageFailure", text, code);
}
std::shared_ptr<CEmergencyManager> RecordingClient::GetEmergencyManager() {
    return Record<std::shared_ptr<CEmergencyManager>>("GetEmergencyManager");
}
void RecordingClient::OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& emergency) {
    Record<void>("OnEmergencyStarted", emergency);
}
// Opens no dialog; the int returned comes from a handler or the preset, else it is 0.
int RecordingClient::OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& emergency) {
    return Record<int>("OpenEmergencyDialog", emergency);
}
void RecordingClient::ShowEmergency(const std::string& emergencyId) {
    Record<void>("ShowEmergency", emergencyId);
}
void RecordingClient::OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& emergency, bool quiet) {
    Record<void>("OnEmergencyEnded", emergency, quiet);
}
void RecordingClient::ShowEmergencyList() {
    Record<void>("ShowEmergencyList");
}
std::wstring RecordingClient::GetPromoText() {
    return Record<std::wstring>("GetPromoText");
}
void RecordingClient::ClosePromoBanner() {
    Record<void>("ClosePromoBanner");
}
void RecordingClient::EmptyHookN(int value) {
    Record<void>("EmptyHookN", value);
}
void RecordingClient::RecreateWindows() {
    Record<void>("RecreateWindows");
}
void RecordingClient::OnSoundBufferDone() {
    Record<void>("OnSoundBufferDone");
}
// Journal queries compare whole names, so this isn't counted with OnSignInHiveFinished, although
// the arguments have the same types.
void RecordingClient::OnSignInHiveDone(const std::shared_ptr<CNetworkSigninHive>& job, bool success) {
    Record<void>("OnSignInHiveDone", job, success);
}
void RecordingClient::OnSignInHiveFinished(const std::shared_ptr<CNetworkSigninHive>& job, bool success) {
    Record<void>("OnSignInHiveFinished", job, success);
}
bool RecordingClient::InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) {
    return Record<bool>("InstallHotKey", id, key);
}
// Only the address is journaled, as const std::vector<CNetworkLocation>*, so the entry doesn't
// preserve the list. A check after the call needs a handler that copies it. CopyOwnLocations and
// HasOwnLocation don't see these locations.
void RecordingClient::SetOwnLocations(const std::vector<CNetworkLocation>& locations) {
    Record<void>("SetOwnLocations", &locations);
}
void RecordingClient::ShowUpdateNotification(const std::wstring& text) {
    Record<void>("ShowUpdateNotification", text);
}
void RecordingClient::OnCaptureDeviceClosing() {
    Record<void>("OnCaptureDeviceClosing");
}
void RecordingClient::OnCaptureDeviceClosed() {
    Record<void>("OnCaptureDeviceClosed");
}
void RecordingClient::OnProfilesReceived() {
    Record<void>("OnProfilesReceived");
}
bool RecordingClient::StopMessageOutTo(const std::shared_ptr<BUDDY_::CItem>& item) {
    return Record<bool>("StopMessageOutTo", item);
}
bool RecordingClient::StopHistoryMessage(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    return Record<bool>("StopHistoryMessage", message);
}
void RecordingClient::PlayIncomingNow(const std::shared_ptr<BUDDY_::CItem>& item) {
    Record<void>("PlayIncomingNow", item);
}
// The journal's reference to the message outlives the call, so a test that expects the message to
// be destroyed calls ClearJournal first.
void RecordingClient::OnMessageInEnded(const std::shared_ptr<MESSAGING::CMessageIn>& message, const std::string& text) {
    Record<void>("OnMessageInEnded", message, text);
}

}  // namespace test
