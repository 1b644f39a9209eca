/*
 * Gives the rest of the client access to the controller's objects, account identity and session
 * state. Most object getters return a shared pointer, so the caller's copy keeps the object alive;
 * the history, gallery and post office are copied under the content lock. A few return raw
 * pointers into the controller, which are valid only as long as it is. The cancelling calls act
 * only in the session state they belong to and otherwise change nothing.
 */
#include "app/controller/CClientCore.h"

#include <mutex>

#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkDispatcher.h"
#include "net/CServers.h"
#include "platform/kernel/Sync.h"

// The client operations that hand out the controller's objects and identity, and those of the session state.
namespace controller {

CLogger* CClientCore::GetLog() {
    return &m_logger;
}

// Text is UTF-8 at this interface and wide inside; SetUsername converts the other way.
std::string CClientCore::GetUsername() {
    return WideToUtf8(GetAccountName());
}

std::string CClientCore::GetLoginText() {
    return WideToUtf8(GetAccountPassword());
}

std::string CClientCore::GetNetworkName() {
    return m_settingsGroup.servers->GetNetworkName();
}

void CClientCore::SetUsername(const std::string& userName) {
    THREAD_MISC::CGuard guard(m_session.lock);
    m_session.userName = Utf8ToWide(userName);
}

std::string CClientCore::GetConnectionCookie() {
    THREAD_MISC::CGuard guard(m_session.lock);
    return m_session.cookie;
}

SessionState CClientCore::GetSessionState() {
    return m_session.state;
}

bool CClientCore::IsSignedIn() {
    return m_session.state == SessionState::SignedIn;
}

bool CClientCore::SignIn(const std::wstring& userName, const std::wstring& password) {
    return SignIn(userName, password, false);
}

// Only raises a flag, and only while a sign-in is running, so a call in another state cannot
// cancel a later attempt.
void CClientCore::CancelSignIn() {
    if (m_session.state == SessionState::SigningIn) {
        m_session.signInCancelled = true;
    }
}

void CClientCore::CancelReconnect() {
    // The exchange reads and clears the flag in one step, so a second call finds it false and does
    // not notify the views again. In any state but signed out, the first test ends the condition
    // and the flag keeps its value.
    if (m_session.state != SessionState::SignedOut || !m_session.autoSignIn.exchange(false)) {
        return;
    }
    Views().SetSignInProgress(false, false);
    NotifySignInDialog(m_session.lastSignInError, false);
}

bool CClientCore::IsOfflineModeEnabled() {
    return m_session.signInCancelled;
}

bool CClientCore::IsSignInCancelled() {
    return m_session.signInCancelled;
}

void CClientCore::MarkChannelsChanged() {
    m_session.channelsChanged = true;
}

void CClientCore::WakeWorker() {
    plat::SetEvent(m_wakeEvent);
}

std::shared_ptr<BUDDY_::CBuddyList> CClientCore::GetBuddyList() {
    return m_contacts.buddyList;
}

std::shared_ptr<CSnManager> CClientCore::GetSnManager() {
    return m_session.snManager;
}

std::shared_ptr<MESSAGING::CMessageManager> CClientCore::GetMessageManager() {
    return m_voice.messages;
}

std::shared_ptr<CUserSettingsWin32> CClientCore::GetSettings() {
    return m_settingsGroup.settings;
}

std::shared_ptr<CNetworkDispatcher> CClientCore::GetDispatcher() {
    return m_settingsGroup.dispatcher;
}

std::shared_ptr<CNetworkSerialDispatcher> CClientCore::GetSerialDispatcher() {
    return m_settingsGroup.serialDispatcher;
}

// The lock covers only the copying of the pointer; the caller then uses its own reference without
// it.
std::shared_ptr<CHistoryManager> CClientCore::GetHistoryManager() {
    THREAD_MISC::CGuard guard(m_content.lock);
    return m_content.history;
}

std::shared_ptr<LNG::CLanguageMngWin32> CClientCore::GetLanguage() {
    return m_settingsGroup.language;
}

std::shared_ptr<CCustomization> CClientCore::GetCustomization() {
    return m_settingsGroup.customization;
}

std::shared_ptr<CServers> CClientCore::GetServers() {
    return m_settingsGroup.servers;
}

// Returned by value under the lock, so the caller's copy is unaffected by a later change of
// device.
CAudioDevice CClientCore::GetPlaybackDevice() {
    std::lock_guard lock(m_devices.lock);
    return m_devices.playback;
}

CAudioDevice CClientCore::GetRecordingDevice() {
    std::lock_guard lock(m_devices.lock);
    return m_devices.recording;
}

// Null while there is no client node.
std::shared_ptr<CDispatcher> CClientCore::GetSocketDispatcher() {
    return m_clientNode ? m_clientNode->GetDispatcher() : nullptr;
}

// True means the job was handed to the dispatcher, not that it succeeded; its outcome reaches the
// job's own completion.
bool CClientCore::PostNetworkJob(const std::shared_ptr<CNetworkJob>& job) {
    if (!m_settingsGroup.dispatcher || !job) {
        return false;
    }
    m_settingsGroup.dispatcher->AddJob(job);
    return true;
}

// Points to the member itself, so the holder sees a manager that is set or replaced later.
std::shared_ptr<CSoloManager>* CClientCore::GetSoloManagerRef() {
    return &m_contacts.solo;
}

// The controller keeps ownership of the clock.
CucooClock* CClientCore::GetClock() {
    return m_voice.clock.get();
}

std::shared_ptr<CImageCache>* CClientCore::GetImageCacheRef() {
    return &m_contacts.imageCache;
}

std::shared_ptr<CImageCache> CClientCore::GetImageCache() {
    return m_contacts.imageCache;
}

std::shared_ptr<CGallery> CClientCore::GetGallery() {
    THREAD_MISC::CGuard guard(m_content.lock);
    return m_content.gallery;
}

std::shared_ptr<CPostOffice> CClientCore::GetPostOffice() const {
    THREAD_MISC::CGuard guard(m_content.lock);
    return m_content.postOffice;
}

std::shared_ptr<CPendingActionManager>* CClientCore::GetOptimist() {
    return &m_contacts.optimist;
}

void CClientCore::SetOwnLocations(const std::vector<CNetworkLocation>& locations) {
    m_clientNode->SetOwnLocations(locations);
}

}  // namespace controller
