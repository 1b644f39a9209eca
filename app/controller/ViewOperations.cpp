/*
 * Passes the controller's calls on to whatever ClientViews object is attached, through Views().
 * Most methods forward their arguments and result unchanged. Where the controller has a part of
 * its own, as with received pictures, locations and the update notice, that part runs before the
 * views are told. The storage failure question works differently: it blocks the asking thread
 * until the question is answered or withdrawn.
 */
#include "app/controller/CClientCore.h"
#include "app/controller/CEmergencyManager.h"
#include "contacts/CBuddyList.h"
#include "contacts/CNotificationMng.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/LogTags.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "history/DatabaseProbe.h"
#include "history/RecoveryLadder.h"
#include "history/StorageQuestion.h"
#include "net/CQualityOfService.h"

// The window-facing operations: each goes to the views, the controller's own part first where it has one.
namespace controller {

// The pointer is loaded anew on each call, so a method always reaches the views attached at that
// moment. The reference should not be kept, since SetViews may replace them.
ClientViews& CClientCore::Views() {
    return *m_views.load();
}

// Null attaches the built-in m_noViews, which is why Views() can dereference without a check. The
// controller does not own the object: whoever attaches one must detach it with null before
// destroying it.
void CClientCore::SetViews(ClientViews* views) {
    m_views = views ? views : &m_noViews;
}

void CClientCore::RefreshContactViews() {
    Views().RefreshContactViews();
}

// The last profile of a bulk request came: the rows show the names and pictures it brought.
void CClientCore::OnProfilesReceived() {
    RefreshContactViews();
}

// The contacts window counts its talk button's recipients with the flag, so it is told of every change.
void CClientCore::SetNoPresence(bool noPresence) {
    // Stored first, so that a view that reads the flag back while being told finds the new value.
    m_contacts.noPresence = noPresence;
    Views().SetContactsManager(noPresence);
}

void CClientCore::OnConversationChanged(const std::shared_ptr<BUDDY_::CItem>& conversation, bool refreshAll) {
    Views().OnConversationChanged(conversation, refreshAll);
}

void CClientCore::OnItemChanged(const std::shared_ptr<BUDDY_::CItem>& item, bool refreshAll) {
    Views().OnItemChanged(item, refreshAll);
}

void CClientCore::OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& item) {
    Views().OnContactUpdated(item);
}

void CClientCore::RefreshContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    Views().RefreshContact(item);
}

void CClientCore::RefreshAllContacts() {
    Views().RefreshAllContacts();
}

bool CClientCore::ActivateContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    return Views().ActivateContact(item);
}

std::shared_ptr<BUDDY_::CItem> CClientCore::GetActiveItem() {
    return Views().GetActiveItem();
}

void CClientCore::UpdateActiveView() {
    Views().UpdateActiveView();
}

bool CClientCore::GetViewFlag() {
    return Views().GetViewFlag();
}

void CClientCore::SetViewFlag(bool flag) {
    Views().SetViewFlag(flag);
}

bool CClientCore::BringToFront(const std::shared_ptr<BUDDY_::CItem>& item) {
    return Views().BringToFront(item);
}

void CClientCore::OnBuddyListBatchEnd() {
    Views().OnBuddyListBatchEnd();
}

void CClientCore::OnModerationChanged(int a, int b, int c, int d, int e, int f, int g) {
    Views().OnModerationChanged(a, b, c, d, e, f, g);
}

bool CClientCore::ShowContactHistory(const std::wstring& text) {
    return Views().ShowContactHistory(text);
}

// The result matters to OpenFirstUnread, which closes the history view when this answers false.
bool CClientCore::ShowHistory(const std::shared_ptr<BUDDY_::CItem>& item) {
    return Views().ShowHistory(item);
}

void CClientCore::CloseHistoryView() {
    Views().CloseHistoryView();
}

void CClientCore::OnVoiceItemStarted(const std::shared_ptr<CHistoryItem>& item) {
    // Caching starts before the views hear of the item, which may be shown at once.
    m_contacts.emergencies->PrecacheMedia(item);
    Views().OnVoiceItemStarted(item);
}

// A received picture is complete (called on the job runner's thread): stored, and its contact told of it.
void CClientCore::OnHistoryItemChanged(const std::shared_ptr<CHistoryItem>& item) {
    const auto history = GetHistoryManager();
    // The setting governs storing alone; with the history switched off, the contact and the views
    // are still told.
    if (item && history && m_settingsGroup.settings->GetEnableHistory()) {
        history->QueueItem(item);
    }
    // The second argument tells a user from a channel, so that a channel and a user of the same
    // name are not mixed up. A null item skips the lookup and gives no contact.
    if (const auto contact =
            item ? m_contacts.buddyList->FindItem(item->GetContactName(), !item->IsChannel()) : nullptr) {
        // This reference is what OpenFirstUnread removes again once the item is opened. It is
        // added before RefreshContact, so that the redrawn row can count it.
        m_contacts.buddyList->AddNewMessageRef(contact, item->GetHistoryId());
        PlayNotificationSound(7);
        RefreshContact(contact);
    }
    // Reached in every case, so a view must be ready for a null item, or for one whose contact is
    // not in the list.
    Views().OnHistoryItemChanged(item);
}

void CClientCore::OnContentDelivered(const std::shared_ptr<CHistoryItem>& item, bool delivered) {
    Views().OnContentDelivered(item, delivered);
}

void CClientCore::OnSharedImageProgress(bool flag, const std::shared_ptr<CHistoryItemImage>& image) {
    Views().OnSharedImageProgress(flag, image);
}

// The viewer takes the picture; without one the picture stands accepted as it is.
bool CClientCore::OnSharedImageReceived(const std::shared_ptr<BUDDY_::CItem>& contact,
                                        const std::shared_ptr<CHistoryItemImage>& image, const std::wstring& key) {
    Views().OnSharedImageReceived(contact, image, key);
    return true;
}

void CClientCore::ShowItemInChat(const std::shared_ptr<BUDDY_::CItem>& item, bool activate) {
    Views().ShowItemInChat(item, activate);
}

// Takes a history item and not a contact, unlike ShowItemInChat; OpenFirstUnread uses it for texts
// and call alerts.
void CClientCore::SelectChatContact(const std::shared_ptr<CHistoryItem>& item, bool activate) {
    Views().SelectChatContact(item, activate);
}

std::int64_t CClientCore::ChatHeartbeat() {
    return Views().ChatHeartbeat();
}

void CClientCore::OnTextMessageSent(const std::shared_ptr<IPostage>& content) {
    Views().OnTextMessageSent(content);
}

void CClientCore::OnLocationSent(const std::shared_ptr<IPostage>& content) {
    Views().OnLocationSent(content);
}

void CClientCore::ShowContactNotification(int kind, const std::wstring& text) {
    Log(&m_logger, 1, L"Notification %d: %s", kind, text);
    Views().ShowContactNotification(kind, text);
}

bool CClientCore::ShowItemNotification(int kind, const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& text,
                                       int frame) {
    return Views().ShowItemNotification(kind, item, text, frame);
}

void CClientCore::OnCallAlertSent(const std::shared_ptr<BUDDY_::CItem>& contact, bool success) {
    Views().OnCallAlertSent(contact, success);
}

void CClientCore::OnChannelAbuseReported(bool success, const std::wstring& error) {
    Views().OnChannelAbuseReported(success, error);
}

void CClientCore::OnLocationReceived(const std::shared_ptr<BUDDY_::CItem>& item,
                                     const std::shared_ptr<CLocationHistoryItem>& location) {
    // The location enters the history before the views are told, so that a view that looks there
    // can find it. Without a history manager it is still cached and shown.
    if (const auto history = GetHistoryManager()) {
        history->AddIncomingLocation(item, location);
    }
    m_contacts.emergencies->PrecacheMedia(location);
    Views().OnLocationReceived(item, location);
}

void CClientCore::AddNotification(const std::wstring& text) {
    Views().AddNotification(text);
}

void CClientCore::AddInfoNotification(const std::wstring& text) {
    Views().AddInfoNotification(text);
}

// The update check's offer becomes the one update notice, which the user opens to take, skip or postpone it.
void CClientCore::ShowUpdateNotification(const std::wstring& text) {
    // The notice is added before the count is updated, so that the new count includes it. Without
    // a notification list the views still show the offer.
    if (m_contacts.notifications) {
        m_contacts.notifications->AddUpdateNotice(text);
    }
    UpdateNotificationCount();
    Views().ShowUpdateNotification(text);
}

int CClientCore::TrackPopupMenu(plat::HMENU menu, plat::HWND target, plat::POINT point) {
    return Views().TrackPopupMenu(menu, target, point);
}

int CClientCore::TrackSubMenu(plat::HMENU menu, int index, plat::HWND target, plat::POINT point) {
    return Views().TrackSubMenu(menu, index, target, point);
}

bool CClientCore::IsMainWindowIconic() {
    return Views().IsMainWindowIconic();
}

bool CClientCore::ShowMainWindow(bool show) {
    return Views().ShowMainWindow(show);
}

void CClientCore::RecreateWindows() {
    Views().RecreateWindows();
}

std::wstring CClientCore::GetPromoText() {
    return Views().GetPromoText();
}

void CClientCore::ClosePromoBanner() {
    Views().ClosePromoBanner();
}

bool CClientCore::InstallHotKey(int id, const std::shared_ptr<IHotKeyData>& key) {
    return Views().InstallHotKey(id, key);
}

void CClientCore::OnSettingsChanged() {
    Views().OnSettingsChanged();
}

void CClientCore::OnStorageMaintenanceProgress(bool running, int ignored, const std::string& key) {
    Views().OnStorageMaintenanceProgress(running, ignored, key);
}

void CClientCore::OnConnectionQualityChanged() {
    const auto& quality = m_session.quality;
    // Level 0 and an empty text clear the pane when signed out, or while there is no quality
    // measurement to show. A session still signing in is not excluded: its level appears as soon
    // as something was reported.
    if (m_session.state == SessionState::SignedOut || !quality || !quality->HasReported()) {
        Views().SetConnectionPane(0, {});
        return;
    }
    // Read once, so that the number and the name in the text belong to the same level even if the
    // quality changes meanwhile.
    const int level = quality->GetLevel();
    Views().SetConnectionPane(level, std::wstring(L"Connection status: ") + CQualityOfService::LevelName(level));
}

bool CClientCore::SetTransmitIndicator(bool on) {
    return Views().SetTransmitIndicator(on);
}

void CClientCore::SetGatewayStatusText(const std::wstring& text) {
    Views().SetGatewayStatusText(text);
}

// The question waits on the history worker for the UI thread's answer or its withdrawal, never in a send.
int CClientCore::ShowStorageFailure(const std::wstring& text, int code) {
    auto question = std::make_shared<history::StorageQuestion>(text, code, HistoryProbe());
    // Registered before the views see it, so that a withdrawal starting in between still finds it.
    // If one is already running, Open withdraws the question at once and the wait below ends with
    // that answer.
    m_content.questions.Open(question);
    // False means that no view took the question. It must then be answered here, or the wait below
    // would have nobody to end it.
    if (!Views().AskStorageFailure(question)) {
        AnswerStorageFailureUnasked(*question);
    }
    const int answer = question->Wait();
    // Reached after an answer and after a withdrawal alike, so the list does not keep finished
    // questions.
    m_content.questions.Close(question);
    return answer;
}

// The database the history opens now, checked on the asking dialog's worker.
history::StorageQuestion::Probe CClientCore::HistoryProbe() {
    // The lock covers just the copying. The probe owns its copies of folder and user, so it can
    // run later on another thread without the lock, and a change of history meanwhile does not
    // alter what it checks. It also holds a plain pointer to the controller, which therefore has
    // to outlive it.
    THREAD_MISC::CGuard guard(m_content.lock);
    return [this, folder = m_content.historyFolder, user = m_content.historyUser] {
        return history::IsDatabaseAccessible(this, folder, user);
    };
}

// Without a window nobody answers: a locked file gives this session a temporary history and stays untouched; a
// damaged one is kept aside for a rescue and a new database takes its place, so that the session's items are stored.
void CClientCore::AnswerStorageFailureUnasked(history::StorageQuestion& question) {
    // Just the locked code leads to the temporary history; any other kind is handled as damage.
    const bool locked = question.Kind() == RecoveryLadder::kLockedCode;
    const int answer = locked ? RecoveryLadder::kResetLocked : RecoveryLadder::kSetAsideDamaged;
    // Logged only when the question accepts this answer, so the log does not name a choice that
    // did not count.
    if (question.Answer(answer)) {
        LogTag(&m_logger, kLogTagHistory, kLogNotice, L"History database unusable (%d: %s), no window to ask: %s",
               question.Kind(), question.Text(),
               locked ? L"this session's history goes to a temporary database"
                      : L"the damaged file is kept aside and a new database is used");
    }
}

void CClientCore::PostNop() {
    Views().PostNop();
}

// The observer is passed as an untyped shared pointer: the controller does not look inside, and
// whoever reads it back must know its real type.
std::shared_ptr<void> CClientCore::GetSignInObserver() {
    return Views().GetSignInObserver();
}

void CClientCore::SetSignInObserver(const std::shared_ptr<void>& observer) {
    Views().SetSignInObserver(observer);
}

void CClientCore::OnSignInDialogChanged(int ignored) {
    Views().OnSignInDialogChanged(ignored);
}

bool CClientCore::AskChannelPassword(const std::shared_ptr<BUDDY_::CItem>& channel) {
    return Views().AskChannelPassword(channel);
}

void CClientCore::OnChannelInvite(const std::shared_ptr<BUDDY_::CItem>& inviter, const std::wstring& channelName,
                                  const std::string& passwordHash) {
    Views().OnChannelInvite(inviter, channelName, passwordHash);
}

bool CClientCore::FixedQueryA() {
    return Views().FixedQueryA();
}

bool CClientCore::FixedQueryC(int value) {
    return Views().FixedQueryC(value);
}

void CClientCore::EmptyHookE(int first, int second) {
    Views().EmptyHookE(first, second);
}

void CClientCore::EmptyHookF(int value) {
    Views().EmptyHookF(value);
}

void CClientCore::EmptyHookG(int a, int b, int c, int d, int e, int f, int g, int h) {
    Views().EmptyHookG(a, b, c, d, e, f, g, h);
}

void CClientCore::EmptyHookJ() {
    Views().EmptyHookJ();
}

}  // namespace controller
