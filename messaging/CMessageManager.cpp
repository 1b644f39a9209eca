/*
 * Runs the thread that pulls playing messages and answers what the manager is doing. The thread
 * sleeps on the wake event while nothing plays and otherwise pulls the playing set on a short
 * period. Messages reach the manager through the callbacks of MessageServices. A playback token
 * reserves the right to start the next message. Incoming and outgoing state have separate locks,
 * and the methods here do not hold both at once.
 */
#include "messaging/CMessageManager.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/CJob.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "messaging/CMessageBase.h"
#include "messaging/CMessageTunnelManager.h"
#include "platform/kernel/Sync.h"

// The manager's construction, its thread, the playing set and the controller's state.

namespace MESSAGING {

namespace {

constexpr plat::DWORD kPullPeriodMs = 10;
constexpr std::uint64_t kQuietAfterMs = 500;
constexpr plat::DWORD kDrainWaitMs = 20;
constexpr plat::DWORD kIncomingWaitMs = 200;

}  // namespace

CMessageManager::CMessageManager(CClient* controller, Services history)
    : m_controller(controller),
      m_history(std::move(history)),
      m_executor(foundation::ClientLogger(controller)),
      m_wakeEvent(plat::CreateEvent(false, false)),
      m_idleEvent(plat::CreateEvent(true, false)),
      m_tunnels(std::make_shared<CMessageTunnelManager>(controller)),
      m_lastPlaybackEnd(GetTickCount64Ms()) {
    m_executor.Start();
    m_executor.Post(std::make_shared<ASYNC::CSimpleCall<CMessageManager>>(this, &CMessageManager::ThreadLoop));
    // The loop sets the idle event on its first turn, so the constructor returns only when the
    // thread is running.
    plat::WaitForSingleObject(m_idleEvent, plat::INFINITE);
}

// The executor's stop waits for its thread to end, which covers the loop's last return, on no clock.
CMessageManager::~CMessageManager() {
    // The flag is set before the event, so that the woken loop finds it and leaves.
    m_stop = true;
    plat::SetEvent(m_wakeEvent);
    plat::WaitForSingleObject(m_idleEvent, plat::INFINITE);
    m_executor.Stop(true);
    m_tunnels.reset();
    plat::CloseHandle(m_wakeEvent);
    plat::CloseHandle(m_idleEvent);
}

Services CMessageManager::MessageServices() {
    Services services = m_history;
    // The callbacks hold the manager weakly, so messages do not keep it alive; once it is gone
    // they do nothing and isPlaying answers false. The manager has to be owned by a shared_ptr
    // already, which rules out a call from its constructor.
    const std::weak_ptr<CMessageManager> weak = weak_from_this();
    services.isPlaying = [weak](const CMessageBase* message) {
        const auto manager = weak.lock();
        return manager && manager->IsPlaying(message);
    };
    services.tryStartMessage = [weak](const Message& message) {
        if (const auto manager = weak.lock()) {
            manager->TryStartMessage(message);
        }
    };
    services.deactivateMessage = [weak](const Message& message, bool notify) {
        if (const auto manager = weak.lock()) {
            manager->DeactivateMessage(message, notify);
        }
    };
    services.markPlaybackEnded = [weak](const Message&) {
        if (const auto manager = weak.lock()) {
            manager->MarkPlaybackEnded();
        }
    };
    services.renewInTunnelOf = [weak](CMessageBase& message) {
        if (const auto manager = weak.lock()) {
            manager->m_tunnels->RenewInTunnelOf(message);
        }
    };
    return services;
}

void CMessageManager::ThreadLoop() {
    while (!m_stop) {
        // Set at the top of each turn, when the inner loop has found nothing left to play, and
        // cleared again once a wake arrives.
        plat::SetEvent(m_idleEvent);
        plat::WaitForSingleObject(m_wakeEvent, plat::INFINITE);
        plat::ResetEvent(m_idleEvent);
        // The clock's pause waits on the wake event too, so that the destructor ends it at once.
        while (!m_stop && PullPlayingMessages()) {
            plat::WaitForSingleObject(m_wakeEvent, kPullPeriodMs);
        }
    }
    plat::SetEvent(m_idleEvent);
}

bool CMessageManager::PullPlayingMessages() {
    // Works on a copy, since a pull can end a message and so change the playing set during the
    // loop.
    const std::vector<Message> playing = m_playing.Copy();
    for (const Message& message : playing) {
        message->Pull();
    }
    return !playing.empty();
}

bool CMessageManager::IsPlaying(const CMessageBase* message) const {
    return m_playing.Contains(message);
}

bool CMessageManager::HasPlaying() const {
    return !m_playing.IsEmpty();
}

CMessageManager::Message CMessageManager::GetFirstPlaying() const {
    return m_playing.First();
}

void CMessageManager::GetPlayingMessages(std::vector<Message>& messages) const {
    for (Message& message : m_playing.Copy()) {
        messages.push_back(std::move(message));
    }
}

void CMessageManager::AddPlaying(const Message& message) {
    m_playing.Add(message);
}

bool CMessageManager::RemovePlaying(const Message& message) {
    return m_playing.Remove(message);
}

CMessageManager::Token CMessageManager::AcquirePlaybackToken(bool force) {
    THREAD_MISC::CGuard guard(m_incomingLock);
    // Only a weak reference is kept, so a holder that drops its token frees the turn without a
    // call. With force a new token replaces the old one, whose holder is refused by StartWithToken
    // while the new one lives.
    if (!force && (HasPlaying() || !m_playbackToken.expired())) {
        return nullptr;
    }
    auto token = std::make_shared<std::uint8_t>(0);
    m_playbackToken = token;
    return token;
}

bool CMessageManager::StartWithToken(const Token& token, const Message& message, bool force) {
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        const Token held = m_playbackToken.lock();
        // A caller is refused only while someone else's token is alive; with none alive, even a
        // null token passes.
        if (held && held != token) {
            return false;
        }
    }
    const bool started = StartQueuedMessage(message, force);
    THREAD_MISC::CGuard guard(m_incomingLock);
    // The reservation ends whether or not the message started, so a failed start does not block
    // the next one.
    m_playbackToken.reset();
    return started;
}

void CMessageManager::MarkPlaybackEnded() {
    m_lastPlaybackEnd = GetTickCount64Ms();
}

bool CMessageManager::IsQuiet() {
    if (HasPlaying() || HasOutgoing()) {
        return false;
    }
    // The constructor's time counts as a playback end too, so a new manager is not quiet for its
    // first 500 ms.
    return GetTickCount64Ms() - m_lastPlaybackEnd > kQuietAfterMs;
}

void CMessageManager::Wake() {
    plat::SetEvent(m_wakeEvent);
}

// The main window calls it once after it is made; the manager keeps nothing of it.
void CMessageManager::SetHostValue(int) {}

void CMessageManager::SetTransmitText(const std::wstring& text) {
    THREAD_MISC::CGuard guard(m_outgoingLock);
    m_transmitText = text;
}

std::wstring CMessageManager::GetTransmitText() {
    THREAD_MISC::CGuard guard(m_outgoingLock);
    return m_transmitText;
}

bool CMessageManager::HasOutgoing() {
    THREAD_MISC::CGuard guard(m_outgoingLock);
    return !m_outgoing.empty() || !m_background.empty();
}

// Leaves out the background messages, so a count of 0 does not mean that HasOutgoing is false.
std::size_t CMessageManager::GetOutgoingCount() {
    THREAD_MISC::CGuard guard(m_outgoingLock);
    return m_outgoing.size();
}

plat::DWORD CMessageManager::GetMaintenanceWait() {
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        // Background messages ask for the short wait of 20 ms, whatever else is pending. Otherwise
        // incoming messages or early holders give 200 ms, and with neither there is no limit. The
        // first lock is released before the second is taken.
        if (!m_background.empty()) {
            return kDrainWaitMs;
        }
    }
    THREAD_MISC::CGuard guard(m_incomingLock);
    return m_incoming.empty() && m_earlyHolders.empty() ? kNoLimit : kIncomingWaitMs;
}

// An item's incoming-activity flag tells whether a message from it plays.
void CMessageManager::RefreshActivity(const Item& contact) {
    // The attached item of a message may be null, and is then passed over here.
    if (contact) {
        contact->SetIncomingActivity(HasActiveIncomingFrom(contact));
    }
}

void CMessageManager::RefreshActivity(const Message& message) {
    for (const Item& recipient : message->GetRecipients()) {
        RefreshActivity(recipient);
    }
    RefreshActivity(message->GetAttachedItem());
}

}  // namespace MESSAGING
