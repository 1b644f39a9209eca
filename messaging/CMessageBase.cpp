/*
 * Gives a voice message its default behaviour: audio graph hooks that mostly do nothing or answer
 * false, and the locked state that derived messages build on. Packets sit in a store held by
 * shared pointer, so one message can take over another's audio without copying it, and playback
 * progress is a cursor compared with the store's size. The last activity stamp yields the idle
 * time, from which FinishIfIdle sets the finished flag that CheckTimeout reports.
 * SetInterruptedMessage and ResumeInterrupted form a pair around a paused message. Nothing here
 * calls the services, the client or another message while holding m_lock.
 */
#include "messaging/CMessageBase.h"

#include "audio/CAudioChain.h"
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/Clocks.h"
#include "foundation/Guid.h"
#include "messaging/CMessageIn.h"
#include "messaging/MessagingLog.h"
#include "net/CSocketServer.h"

namespace MESSAGING {

namespace {

plat::FILETIME UtcNow() {
    plat::FILETIME now{};
    GetSystemFileTime(&now);
    return now;
}

}  // namespace

CMessageBase::CMessageBase(CClient* controller, Services services, const Item& recipient,
                           std::shared_ptr<CSocketServer> sender, bool live)
    : m_sender(std::move(sender)),
      m_live(live),
      m_store(std::make_shared<PieceStore>()),
      m_controller(controller),
      m_services(std::move(services)) {
    m_recipients.Set(recipient);
    // Two clocks are kept: this tick count is the base for idle time, while m_created is a system
    // time. They must not be compared with each other.
    m_lastActivity = GetTickCount64Ms();
    m_created = UtcNow();
    m_localId = GuidToStringA(nullptr, false);
}

// Delegates with a null recipient and a null sender, so the recipient holder is set from an empty
// item and IsIdle uses its short limit.
CMessageBase::CMessageBase(CClient* controller, Services services)
    : CMessageBase(controller, std::move(services), nullptr, nullptr, false) {}

CMessageBase::~CMessageBase() {
    // Runs in the destructor's body, where the lock, the controller and the weak link it uses are
    // all still alive.
    ResumeInterrupted();
}

bool CMessageBase::Start(const std::weak_ptr<CAudioFilter>&, const CAudioFormat*) {
    return false;
}

// Moving the cursor to the stored count makes IsPlaybackDone true at once. Pieces stored
// afterwards lie past the cursor, so it would turn false again.
void CMessageBase::Stop() {
    THREAD_MISC::CGuard guard(m_lock);
    m_cursor = StoredLocked();
}

void CMessageBase::Detach() {
    Stop();
}

void CMessageBase::SetDestination(const std::weak_ptr<CAudioFilter>&) {}
bool CMessageBase::IsSource() {
    return false;
}
void CMessageBase::ReservedHook() {}
void CMessageBase::SetSource(const std::weak_ptr<CAudioFilter>&) {}
void CMessageBase::Flush() {}
void CMessageBase::Reset() {}
bool CMessageBase::IsReady() {
    return false;
}
void CMessageBase::Pull() {}
bool CMessageBase::NeedsData() {
    return false;
}
int CMessageBase::GetBuffered() {
    return 0;
}

void CMessageBase::SetHeader(const AudioHeaderDesc& header) {
    THREAD_MISC::CGuard guard(m_lock);
    m_header = header;
}

AudioHeaderDesc CMessageBase::GetHeader() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_header;
}

std::uint32_t CMessageBase::GetPacketDuration() {
    return m_packetDuration;
}
int CMessageBase::GetPrefill() {
    return 0;
}
void CMessageBase::SetJitterMode(bool) {}

// The head is copied under the lock and asked after the lock is released, so the filter's own code
// runs without this message's lock. Without a chain the count is 0.
int CMessageBase::GetPacketCount() {
    const auto head = GetChainHead();
    return head ? head->GetPacketCount() : 0;
}

void CMessageBase::SetChain(const std::shared_ptr<CAudioChain>&) {}
bool CMessageBase::WantsEndNotification() {
    return false;
}
void CMessageBase::ReleaseChain() {}

// The base kind has no chains to offer, so it logs the state flags and returns null. GetMessageId
// takes the lock itself, so the lock is not held here.
std::shared_ptr<CAudioChain> CMessageBase::CreateChains(const CAudioFormat&) {
    LogMessaging(m_controller, kLogError, L"Message [%s] cannot create Achains (flags%X)", W(GetMessageId()),
                 FlagsWord());
    return nullptr;
}

// Each flag owns one hex digit, which keeps the logged word readable. A finished live message
// gives 0x10000000 + 1 + 0x10000 = 0x10010001. The leading 1 is constant, so the word has eight
// digits in each case.
std::uint32_t CMessageBase::FlagsWord() const {
    std::uint32_t word = 0x10000000;
    word += m_finished ? 1 : 0;
    word |= m_ready ? 0x10 : 0;
    word |= m_triedToStart ? 0x100 : 0;
    word |= m_viaTunnel ? 0x1000 : 0;
    word |= m_live ? 0x10000 : 0;
    word |= m_paused ? 0x100000 : 0;
    return word;
}

void CMessageBase::SetConnection(std::shared_ptr<CConnection> connection) {
    THREAD_MISC::CGuard guard(m_lock);
    m_connection = std::move(connection);
}

void CMessageBase::SetRecipient(const Item& item) {
    m_recipients.Set(item);
}

// A null item is ignored. This is the route that marks the item as an outgoing recipient;
// SetRecipient stores its item without that mark.
void CMessageBase::AddRecipient(const Item& item) {
    if (!item) {
        return;
    }
    item->SetOutgoingRecipient(true);
    m_recipients.Add(item);
}

void CMessageBase::RemoveRecipient(const Item& item) {
    m_recipients.Remove(item);
}

std::uint32_t CMessageBase::GetRecipientCount() {
    return m_recipients.Count();
}

CMessageBase::Item CMessageBase::GetRecipient() {
    return m_recipients.First();
}

std::vector<CMessageBase::Item> CMessageBase::GetRecipients() {
    return m_recipients.All();
}

void CMessageBase::SetLocation(const CNetworkLocation& location) {
    THREAD_MISC::CGuard guard(m_lock);
    // Equal rank keeps the stored location. With a usable UDP location of rank 2 stored, a UDP one
    // of rank 1 replaces it, another of rank 2 does not, and a TCP one of rank 0 does not either.
    // Two TCP locations are compared by rank in the same way.
    const bool replace = !m_location.IsUsable() || (m_location.tcp && !location.tcp) ||
                         (m_location.tcp == location.tcp && location.rank < m_location.rank);
    if (!replace) {
        return;
    }
    m_location = location;
    // Activity is stamped just for a usable location that was taken over. A repeated or worse one
    // returned above and so does not put off the idle time-out.
    if (location.IsUsable()) {
        m_lastActivity = GetTickCount64Ms();
    }
}

CNetworkLocation CMessageBase::GetLocation() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_location;
}

std::string CMessageBase::GetMessageId() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_messageId;
}

void CMessageBase::SetMessageId(const std::string& id) {
    THREAD_MISC::CGuard guard(m_lock);
    m_messageId = id;
}

std::string CMessageBase::GetCodecName() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_codecName;
}

void CMessageBase::SetCodecName(const std::string& name) {
    THREAD_MISC::CGuard guard(m_lock);
    m_codecName = name;
}

std::shared_ptr<CAudioFilter> CMessageBase::GetChainHead() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_chainHead;
}

void CMessageBase::SetChainHead(const std::shared_ptr<CAudioFilter>& head) {
    THREAD_MISC::CGuard guard(m_lock);
    m_chainHead = head;
}

void CMessageBase::Finish() {
    m_finished = true;
}

bool CMessageBase::IsFinished() {
    return m_finished;
}

// With packets of 20 ms and 150 stored pieces the result is 3000 ms. A packet duration of 0 means
// unknown; then the packet time stamps are subtracted, which gives 0 while both are still at their
// initial 0.
std::uint32_t CMessageBase::GetDuration() {
    THREAD_MISC::CGuard guard(m_lock);
    if (m_packetDuration != 0) {
        return m_packetDuration * StoredLocked();
    }
    return static_cast<std::uint32_t>(m_lastPacketTime - m_firstPacketTime);
}

int CMessageBase::GetMissingPercent(std::uint32_t) {
    return 0;
}
int CMessageBase::GetGapPercent() {
    return 0;
}

// Without the isPlaying service the message counts as not playing.
bool CMessageBase::IsPlaying() {
    return m_services.isPlaying && m_services.isPlaying(this);
}

void CMessageBase::Pause() {
    m_paused = true;
}
void CMessageBase::Resume() {
    m_paused = false;
}
bool CMessageBase::IsPaused() {
    return m_paused;
}

std::uint32_t CMessageBase::GetPlayPosition() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_cursor;
}

void CMessageBase::SetPacketDuration(std::uint32_t ms) {
    m_packetDuration = ms;
}

// The two locks are taken one after the other, never nested, so two messages adopting from each
// other cannot deadlock. Both then point to one store, and a piece added through either is seen by
// both. The cursor and the packet duration stay as they were.
void CMessageBase::AdoptPackets(CMessageBase& other) {
    Store shared;
    {
        THREAD_MISC::CGuard guard(other.m_lock);
        shared = other.m_store;
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_store = shared;
}

bool CMessageBase::OnTunnelPacketNumber(std::uint32_t&) {
    return true;
}
bool CMessageBase::IsNearPacketNumber(std::uint32_t) {
    return true;
}
void CMessageBase::Rewind() {}
void CMessageBase::SetTag(const std::string&) {}
std::string CMessageBase::GetTag() {
    return {};
}
void CMessageBase::SetPlaying(bool) {}

// Goes through the virtual IsFinished, IsIdle and Finish, so a derived message can change each
// step. True tells the caller that this call did the finishing; a message already finished answers
// false.
bool CMessageBase::FinishIfIdle() {
    if (IsFinished() || !IsIdle()) {
        return false;
    }
    Finish();
    return true;
}

bool CMessageBase::CheckTimeout() {
    return m_finished;
}

// An empty store counts as done even with the cursor at 0. The test is >= because SetCursor does
// not clamp, so the cursor may lie beyond the last piece.
bool CMessageBase::IsPlaybackDone() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_cursor >= StoredLocked();
}

void CMessageBase::SetCursor(std::uint32_t position) {
    THREAD_MISC::CGuard guard(m_lock);
    m_cursor = position;
}

bool CMessageBase::IsIdle() {
    // The limit is strict: a live message is still not idle at exactly 10000 ms and is idle at
    // 10001. Clearing m_live shortens the wait to 2000 ms at once.
    return IdleMs() > (m_live ? 10000u : 2000u);
}

bool CMessageBase::IsAtLastPacket() {
    return false;
}
bool CMessageBase::IsLimitReached() {
    return false;
}

std::uint32_t CMessageBase::IdleMs() {
    std::uint64_t last = 0;
    {
        THREAD_MISC::CGuard guard(m_lock);
        last = m_lastActivity;
    }
    return static_cast<std::uint32_t>(GetTickCount64Ms() - last);
}

void CMessageBase::SetHistoryItem(const std::shared_ptr<CHistoryItem>& item, bool handedOver) {
    // The service is asked for the id before the lock is taken, so its code never runs under this
    // message's lock.
    std::string id = item && m_services.itemIdText ? m_services.itemIdText(item) : std::string();
    THREAD_MISC::CGuard guard(m_lock);
    m_historyItem = item;
    m_historyHandedOver = handedOver;
    // An empty id, from a null item or an absent service, leaves the previous local id in place.
    if (!id.empty()) {
        m_localId = std::move(id);
    }
}

std::shared_ptr<CHistoryItem> CMessageBase::GetHistoryItem(bool* handedOver) {
    THREAD_MISC::CGuard guard(m_lock);
    if (handedOver != nullptr) {
        *handedOver = m_historyHandedOver;
    }
    return m_historyItem;
}

// GetHistoryItem returns its own reference and releases the lock, so the item stays alive during
// the service call. Without an item or the service nothing happens.
void CMessageBase::SetHistoryDeliveryStatus(std::uint32_t status) {
    const auto item = GetHistoryItem();
    if (item && m_services.setDeliveryStatus) {
        m_services.setDeliveryStatus(item, status);
    }
}

// Works on the list returned by GetRecipients, with m_lock not held while the contacts are asked.
// A null contact matches each recipient.
bool CMessageBase::HasActiveRecipient(const Item& contact) {
    for (const Item& recipient : GetRecipients()) {
        if ((!contact || recipient == contact) && recipient->HasIncomingActivity()) {
            return true;
        }
    }
    return false;
}

// An item alone is not enough: it must also have been set with handedOver true.
bool CMessageBase::HasHistoryItem() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_historyItem && m_historyHandedOver;
}

bool CMessageBase::HasStoredPackets() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_store && !m_store->empty();
}

PieceStore CMessageBase::CopyStoredPackets() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_store ? *m_store : PieceStore();
}

void CMessageBase::SetAttachedItems(const Item& attached, const Item& secondAttached) {
    m_attachedItem = attached;
    m_secondAttachedItem = secondAttached;
}

void CMessageBase::SetInterruptedMessage(const std::shared_ptr<CMessageBase>& message) {
    {
        THREAD_MISC::CGuard guard(m_lock);
        // The link is weak, so it does not keep the interrupted message alive. Passing null just
        // clears it.
        m_interrupted = message;
    }
    if (!message) {
        return;
    }
    // The pause and the loss of live state apply even when the message has no sender or history
    // item; those two are needed only for marking it unread below.
    message->Pause();
    if (message->m_live) {
        message->m_live = false;
        if (m_services.deactivateMessage) {
            m_services.deactivateMessage(message, false);
        }
    }
    const Item sender = message->GetRecipient();
    const auto item = message->GetHistoryItem();
    if (!sender || !item) {
        return;
    }
    if (const auto list = m_controller ? m_controller->GetBuddyList() : nullptr) {
        // The reference is filed under the sender and the local id. ResumeInterrupted removes it
        // with the same pair, so the local id must not change in between.
        list->AddNewMessageRef(sender, message->LocalId());
    }
    if (m_services.setItemRead) {
        m_services.setItemRead(item, false);
    }
}

// Resumes once: whoever ends the outgoing message first (the manager, else the destructor) does it.
void CMessageBase::ResumeInterrupted() {
    std::shared_ptr<CMessageBase> message;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Taking and clearing the link in one locked step is what makes the resume happen once: a
        // second caller finds it empty and returns. An expired message locks to null and is
        // skipped too.
        message = std::exchange(m_interrupted, {}).lock();
    }
    if (!message) {
        return;
    }
    if (const Item sender = message->GetRecipient()) {
        if (const auto list = m_controller ? m_controller->GetBuddyList() : nullptr) {
            list->RemoveHistoryMessageRef(sender, message->LocalId());
        }
    }
    // The paused flag is cleared before the client is asked to play, so playback does not meet a
    // message still marked paused.
    message->Resume();
    if (m_controller) {
        m_controller->PlayMessageNow(std::dynamic_pointer_cast<CMessageIn>(message));
    }
}

// Everything is read from the other message before this one's lock is taken, except the packet
// duration, which is atomic. The store is shared, not copied; the cursor and the recipients are
// not taken over.
void CMessageBase::CopyAudioFrom(CMessageBase& other) {
    std::wstring author = other.GetAuthor();
    std::wstring fullName = other.GetAuthorFullName();
    std::string codec = other.GetCodecName();
    AudioHeaderDesc header = other.GetHeader();
    Store store;
    {
        THREAD_MISC::CGuard guard(other.m_lock);
        store = other.m_store;
    }
    m_author = std::move(author);
    m_authorFullName = std::move(fullName);
    THREAD_MISC::CGuard guard(m_lock);
    m_codecName = std::move(codec);
    m_header = std::move(header);
    m_store = std::move(store);
    m_packetDuration = other.m_packetDuration.load();
}

// A store shared with a copy (a resend) stays whole for the copy.
void CMessageBase::DiscardPackets() {
    THREAD_MISC::CGuard guard(m_lock);
    m_discarded = true;
    // A fresh store replaces the pointer instead of emptying the shared one. With no pieces left
    // IsPlaybackDone is true for any cursor.
    m_store = std::make_shared<PieceStore>();
}

plat::FILETIME CMessageBase::GetCreated() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_created;
}

void CMessageBase::SetCreated(const plat::FILETIME& time) {
    THREAD_MISC::CGuard guard(m_lock);
    m_created = time;
}

void CMessageBase::SetCrosslink(std::shared_ptr<CCrosslinkMsgDetails> details) {
    THREAD_MISC::CGuard guard(m_lock);
    m_crosslink = std::move(details);
}

std::shared_ptr<CCrosslinkMsgDetails> CMessageBase::GetCrosslink() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_crosslink;
}

std::uint32_t CMessageBase::GetCursor() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_cursor;
}

std::uint32_t CMessageBase::GetStoredCount() {
    THREAD_MISC::CGuard guard(m_lock);
    return StoredLocked();
}

std::uint32_t CMessageBase::GetTotalDuration() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_totalDuration;
}

std::uint32_t CMessageBase::GetHighestIndex() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_highestIndex;
}

// The cast result shares ownership with the pointers that already hold the message, so a caller
// can keep it alive.
std::shared_ptr<CMessageBase> CMessageBase::SharedMessage() {
    return std::dynamic_pointer_cast<CMessageBase>(SharedFromThis());
}

}  // namespace MESSAGING
