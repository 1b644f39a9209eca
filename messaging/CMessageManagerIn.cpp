/*
 * Carries an incoming message from its first packet to its removal. Media that comes before its
 * message is held by id, and AddMessageIn takes that holder over in the same locked step that
 * registers the message, then feeds it the packets unlocked. TryStartMessage offers a message to
 * the controller; StartQueuedMessage does the actual start and passes through RegisterStarted,
 * which remembers the last live message for IsShortRepeat and ReplayLastMessage. Table decisions
 * are made under m_incomingLock, while log lines and state notices wait until it is released.
 * Methods ending in Locked expect the caller to hold it.
 */
#include <algorithm>
#include <charconv>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/vocabulary/CaseFold.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageInTunnel.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/EarlyHolder.h"
#include "messaging/MessageMatch.h"
#include "messaging/MessagingLog.h"

// The registered incoming messages, the early holders and the start of playback, under the incoming lock.

namespace MESSAGING {

namespace {

std::shared_ptr<CMessageIn> AsIn(const std::shared_ptr<CMessageBase>& message) {
    return std::dynamic_pointer_cast<CMessageIn>(message);
}

// What the registration of a message found, logged once the lock is released.
enum class Refusal { None, Twice, Full };

}  // namespace

// Checks, takeover of the early holder and insertion share one locked step, so no packet can be
// held for this id between the takeover and the registration. A refused message leaves the holder
// in place with its packets.
bool CMessageManager::AddMessageIn(const std::shared_ptr<CMessageIn>& message) {
    if (!message || message->GetRecipientCount() != 1) {
        return false;
    }
    Refusal refusal = Refusal::None;
    Message holder;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        if (FindInLocked(m_incoming, message->GetRecipient(), message->GetMessageId())) {
            refusal = Refusal::Twice;
        } else if (m_incoming.size() >= kMaxIncoming) {
            refusal = Refusal::Full;
        } else {
            holder = TakeHolderLocked(message->GetMessageId());
            m_incoming.push_back(message);
        }
    }
    if (refusal != Refusal::None) {
        LogMessaging(m_controller, kLogError,
                     refusal == Refusal::Twice ? L"Can't receive same message twice" : L"Can't receive 50+ input msgs");
        return false;
    }
    if (holder) {
        AdoptEarlyPackets(message, holder);
    }
    return true;
}

// Outside the lock: the adopted packets run the message's receiving path, which may try to start it.
void CMessageManager::AdoptEarlyPackets(const std::shared_ptr<CMessageIn>& message, const Message& holder) {
    if (!holder->HasStoredPackets()) {
        return;
    }
    message->AdoptPackets(*holder);
    // Asked after the adoption, so that a history item the message has by then is kept and no
    // second one is begun.
    if (message->HasHistoryItem() || !message->GetRecipient() || !m_history.beginInMessage) {
        return;
    }
    if (const auto item = m_history.beginInMessage(message)) {
        message->SetHistoryItem(item, false);
    }
}

std::shared_ptr<CMessageIn> CMessageManager::FindMessage(const Item& contact, const std::string& id) {
    THREAD_MISC::CGuard guard(m_incomingLock);
    return AsIn(FindInLocked(m_incoming, contact, id));
}

// Registers the tunnel's template itself. Lookup and insertion share one lock, so two packets for
// the same template can't enter it twice, and a template already registered is returned even when
// the table is full.
std::shared_ptr<CMessageIn> CMessageManager::CreateFromTunnel(const Item& sender, const std::string& id,
                                                              std::uint32_t number) {
    std::shared_ptr<CMessageIn> opened;
    bool full = false;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        const auto tunnel = m_tunnels->FindInTunnel(sender, id);
        opened = tunnel ? tunnel->GetTemplate() : nullptr;
        if (!opened || !IsEqualNoCaseA(opened->GetMessageId(), id) || !opened->IsNearPacketNumber(number)) {
            return nullptr;
        }
        if (!HoldsLocked(m_incoming, opened.get())) {
            full = m_incoming.size() >= kMaxIncoming;
            if (!full) {
                m_incoming.push_back(opened);
            }
        }
    }
    if (full) {
        LogMessaging(m_controller, kLogError, L"Can't receive 50+ input msgs");
        return nullptr;
    }
    return opened;
}

bool CMessageManager::HoldEarlyPacket(const std::string& id, const AudioBufferDesc& buffer) {
    // The id is the sole key here, and FindInLocked would take an empty one for any message.
    if (id.empty()) {
        return false;
    }
    bool kept = false;
    bool logFull = false;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        // Registered between the link's lookup and now: the next packet finds the message.
        if (FindInLocked(m_incoming, nullptr, id)) {
            return false;
        }
        kept = StoreEarlyLocked(id, buffer, logFull);
    }
    if (logFull) {
        LogMessaging(m_controller, kLogError, L"MM: %u early holders held, media of message [%s] dropped",
                     static_cast<std::uint32_t>(kMaxEarlyHolders), W(id));
    }
    return kept;
}

// The holder is fed under the lock, so that a registration that takes it over finds every packet it was given.
bool CMessageManager::StoreEarlyLocked(const std::string& id, const AudioBufferDesc& buffer, bool& logFull) {
    const auto found = std::find_if(m_earlyHolders.begin(), m_earlyHolders.end(),
                                    [&](const Message& holder) { return IsEqualNoCaseA(holder->GetMessageId(), id); });
    std::shared_ptr<EarlyHolder> holder;
    if (found != m_earlyHolders.end()) {
        holder = std::dynamic_pointer_cast<EarlyHolder>(*found);
    } else if (m_earlyHolders.size() >= kMaxEarlyHolders) {
        // Logged once per full spell: with ten holders, the first packet of an eleventh id sets
        // logFull and the following ones find the flag set. Holders that already exist go on
        // taking packets meanwhile.
        logFull = !m_earlyFullLogged;
        m_earlyFullLogged = true;
        return false;
    } else {
        const auto list = m_controller ? m_controller->GetBuddyList() : nullptr;
        if (!list) {
            return false;
        }
        holder = std::make_shared<EarlyHolder>(m_controller, list->NewBuddy(std::wstring()), kEarlyHolderPackets,
                                               kEarlyHolderBytes);
        holder->SetMessageId(id);
        m_earlyHolders.push_back(holder);
    }
    return holder && holder->Keep(buffer);
}

// Moves the holder's reference to the caller, so a second registration with this id finds none.
// The freed place also lets the next refusal be logged again.
CMessageManager::Message CMessageManager::TakeHolderLocked(const std::string& id) {
    const auto found = std::find_if(m_earlyHolders.begin(), m_earlyHolders.end(),
                                    [&](const Message& holder) { return IsEqualNoCaseA(holder->GetMessageId(), id); });
    if (found == m_earlyHolders.end()) {
        return nullptr;
    }
    Message holder = std::move(*found);
    m_earlyHolders.erase(found);
    m_earlyFullLogged = false;
    return holder;
}

void CMessageManager::TryStartMessage(const Message& message) {
    if (!message) {
        return;
    }
    // A message marked as tried stops here; ReplayLastMessage clears the mark to get another
    // attempt.
    if (message->HasTriedToStart()) {
        LogMessaging(m_controller, kLogNotice, L"Message already tried to start");
        return;
    }
    if (m_controller) {
        m_controller->StartMessageIn(AsIn(message));
    }
    if (message->GetRecipientCount() != 1) {
        return;
    }
    const Item recipient = message->GetRecipient();
    RefreshActivity(recipient);
    // Asked after StartMessageIn, because a start through StartQueuedMessage sets the played mark:
    // a live message with packets is marked as new for its contact only if it has not been played.
    if (message->IsLive() && !message->WasPlayed() && message->HasStoredPackets()) {
        if (const auto list = m_controller ? m_controller->GetBuddyList() : nullptr) {
            // By the id of its record, as the history and the windows take the mark away again: messages
            // through one tunnel share their sender's message id.
            list->OnNewMessage(recipient, message->LocalId());
        }
    }
    if (m_controller) {
        m_controller->OnMessageStateChanged(0, message);
    }
}

// Forced, the message joins whatever plays, without a look at whether it plays already. Unforced,
// it replaces the others, and a call for a message that already plays changes nothing and returns
// true.
bool CMessageManager::StartQueuedMessage(const Message& message, bool force) {
    if (!message) {
        return false;
    }
    if (!force) {
        if (IsPlaying(message.get())) {
            return true;
        }
        // Runs over a copy, since DeactivateMessage takes messages out of the set. They keep their
        // place in the incoming table, and with false the controller is not told.
        for (const Message& playing : m_playing.Copy()) {
            DeactivateMessage(playing, false);
        }
    }
    // The decoder is cleared before AddPlaying, because from then on the manager's thread can pull
    // the message.
    if (const auto decoder = message->GetChainHead()) {
        decoder->Reset();
    }
    message->Resume();
    message->SetPlayed(true);
    AddPlaying(message);
    message->SetPlaying(true);
    RegisterStarted(message);
    RefreshActivity(message);
    Wake();
    if (m_controller) {
        m_controller->OnMessageStateChanged(1, message);
    }
    return true;
}

// A message started from outside the registration (a replay, a message the controller kept) joins the table.
void CMessageManager::RegisterStarted(const Message& message) {
    bool added = false;
    bool withoutHistory = false;
    bool done = false;
    Message previous;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        if (!HoldsLocked(m_incoming, message.get())) {
            added = true;
            m_incoming.push_back(message);
            withoutHistory = message->IsLive() && !message->HasHistoryItem();
            done = message->CheckTimeout();
        }
        if (message->IsLive()) {
            // A message that is not live does not displace the remembered one. The old reference
            // moves to a variable declared outside the locked block, so a message it was the last
            // to hold is freed after the lock is released.
            previous = std::exchange(m_lastLiveIncoming, message);
        }
    }
    if (!added) {
        return;
    }
    const std::wstring id = W(message->GetMessageId());
    if (message->IsQueued() && message->IsLive()) {
        LogMessaging(m_controller, kLogInfo, L"New queued message [%s] does not exist, add!", id);
    } else {
        LogMessaging(m_controller, kLogInfo, L"New message [%s] does not exist, add", id);
    }
    if (withoutHistory) {
        LogMessaging(m_controller, kLogError, L"No history audio exists for messasge [%s]", id);
    }
    if (done) {
        LogMessaging(m_controller, kLogError, L"New message [%s] seems to be done, too bad...", id);
    }
}

// Paused while it still plays, so that its cursor steps back over what the decoder holds, then out of the set.
bool CMessageManager::DeactivateMessage(const Message& message, bool notify) {
    if (!message) {
        return false;
    }
    message->Pause();
    RemovePlaying(message);
    message->SetPlaying(false);
    RefreshActivity(message);
    Wake();
    if (notify && m_controller) {
        m_controller->OnMessageStateChanged(0, message);
    }
    return true;
}

// A message already finished is passed over, so its end is not announced again. Finishing does not
// take it out of the incoming table; Maintain does that once CheckTimeout holds.
void CMessageManager::FinishMessageIn(const Message& message) {
    if (!message || message->IsFinished()) {
        return;
    }
    message->Finish();
    // A message that ended before anything tried to start it gets its attempt now. One that was
    // tried gets no further than a log line.
    if (!message->IsQueued()) {
        TryStartMessage(message);
    }
    if (!m_controller) {
        return;
    }
    m_controller->WakeWorker();
    RefreshActivity(message);
    if (!IsPlaying(message.get())) {
        m_controller->NotifyMessageFromContact(AsIn(message));
    }
    m_controller->OnMessageStateChanged(0, message);
}

// The lock covers just the look into the table. It is released before FinishMessageIn, which calls
// the controller and can lead to methods that take the same lock.
bool CMessageManager::EndMessageIn(const Message& message) {
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        if (!message || !HoldsLocked(m_incoming, message.get())) {
            return false;
        }
    }
    FinishMessageIn(message);
    return true;
}

// The playback ends after the lock: the chain it releases may be calling back on the speaker's thread.
bool CMessageManager::RemoveMessageIn(const Message& message) {
    Message removed;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        const auto found = std::find(m_incoming.begin(), m_incoming.end(), message);
        if (found == m_incoming.end()) {
            return false;
        }
        removed = std::move(*found);
        m_incoming.erase(found);
    }
    if (RemovePlaying(removed)) {
        removed->SetPlaying(false);
    }
    if (const auto decoder = removed->GetChainHead()) {
        decoder->Reset();
        decoder->Stop();
    }
    RefreshActivity(removed->GetRecipient());
    Wake();
    return true;
}

// Unlike FindPlayingFrom, this also counts a message whose attached item is the contact. The null
// test keeps an empty contact from matching messages without an attached item.
bool CMessageManager::HasActiveIncomingFrom(const Item& contact) {
    THREAD_MISC::CGuard guard(m_incomingLock);
    return std::any_of(m_incoming.begin(), m_incoming.end(), [&](const Message& message) {
        return (IsOnlyRecipient(*message, contact) || (contact && message->GetAttachedItem() == contact)) &&
               IsPlaying(message.get());
    });
}

std::shared_ptr<CMessageIn> CMessageManager::FindPlayingFrom(const Item& contact) {
    THREAD_MISC::CGuard guard(m_incomingLock);
    const auto found = std::find_if(m_incoming.begin(), m_incoming.end(), [&](const Message& message) {
        return IsOnlyRecipient(*message, contact) && IsPlaying(message.get());
    });
    return found == m_incoming.end() ? nullptr : AsIn(*found);
}

void CMessageManager::CollectLiveSenders(std::vector<Item>& senders) {
    THREAD_MISC::CGuard guard(m_incomingLock);
    for (const Message& message : m_incoming) {
        if (message->IsLive()) {
            for (Item& sender : message->GetRecipients()) {
                senders.push_back(std::move(sender));
            }
        }
    }
}

std::vector<int> CMessageManager::CollectIncomingIds() {
    std::vector<int> ids;
    THREAD_MISC::CGuard guard(m_incomingLock);
    for (const Message& message : m_incoming) {
        const std::string id = message->GetMessageId();
        int number = 0;
        const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
        // The whole id must be a number that fits an int: "123" gives 123, while "12a" stops
        // before its end and "99999999999" is out of range, so neither is collected.
        if (error == std::errc() && end == id.data() + id.size() && !id.empty()) {
            ids.push_back(number);
        }
    }
    return ids;
}

// Falls back from the author's full name to the display name of the buddy found by the author,
// then to the author as it stands. Without a playing message the text is empty.
std::wstring CMessageManager::GetDisplayTextFor(const Item& contact) {
    const auto message = FindPlayingFrom(contact);
    if (!message) {
        return {};
    }
    if (std::wstring fullName = message->GetAuthorFullName(); !fullName.empty()) {
        return fullName;
    }
    const std::wstring author = message->GetAuthor();
    const auto list = m_controller ? m_controller->GetBuddyList() : nullptr;
    const auto known = list && !author.empty() ? list->FindBuddy(author) : nullptr;
    return known ? known->GetDisplayName() : author;
}

std::wstring CMessageManager::GetAuthorFor(const Item& contact) {
    const auto message = FindPlayingFrom(contact);
    return message ? message->GetAuthor() : std::wstring();
}

// Compares the contact object and the exact id, then measures the remembered message, not the one
// passed in. The limit is a duration below 2500: 2499 doubles to 4998 and passes, 2500 gives 5000
// and does not. Widening before the doubling keeps a large duration from wrapping.
bool CMessageManager::IsShortRepeat(const Message& message) {
    Message last;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        last = m_lastLiveIncoming;
    }
    return last && message && last->GetRecipient() == message->GetRecipient() &&
           last->GetMessageId() == message->GetMessageId() && 2 * std::uint64_t{last->GetDuration()} < 5000;
}

bool CMessageManager::ReplayLastMessage() {
    std::shared_ptr<CMessageIn> last;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        last = AsIn(m_lastLiveIncoming);
    }
    if (!last) {
        return false;
    }
    // When CheckTimeout holds, the message plays from the start again; otherwise it goes on from
    // where its cursor stands.
    if (last->CheckTimeout()) {
        last->SetCursor(0);
    }
    last->SetNotLive();
    // Cleared before the attempt, or TryStartMessage would turn the message away. Being no longer
    // live, the message leaves m_lastLiveIncoming as it is when it starts, so it can be replayed
    // once more.
    last->SetTriedToStart(false);
    if (m_controller) {
        std::string reason;
        m_controller->AcceptIncomingMessage(last, reason);
    }
    TryStartMessage(last);
    if (!IsPlaying(last.get())) {
        return false;
    }
    if (m_controller) {
        m_controller->WakeWorker();
    }
    return true;
}

CMessageManager::Message CMessageManager::FindInLocked(const Table& table, const Item& contact,
                                                       const std::string& id) const {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Message& message) { return Matches(*message, contact, id); });
    return found == table.end() ? nullptr : *found;
}

// Compares the object, not the id: another message with the same id does not count as held.
bool CMessageManager::HoldsLocked(const Table& table, const CMessageBase* message) const {
    return std::any_of(table.begin(), table.end(), [&](const Message& held) { return held.get() == message; });
}

}  // namespace MESSAGING
