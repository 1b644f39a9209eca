#include "commands/CResendAudioCmd.h"

#include <array>

#include "audio/CAudioEncipher.h"
#include "client/CClient.h"
#include "commands/CNetworkMessageConnectAgain.h"
#include "commands/CNetworkMessageDisconnectAgain.h"
#include "foundation/ClientLog.h"
#include "foundation/HexMd5.h"
#include "foundation/ProcessFlags.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "messaging/MakeRandomIdText.h"
#include "messaging/PieceBuffer.h"
#include "net/CBindConsequence.h"
#include "net/CDispatcher.h"
#include "net/JobResult.h"

namespace {

constexpr int kAttemptFailed = 1;

}  // namespace

CResendAudioCmd::CResendAudioCmd(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                 std::shared_ptr<MESSAGING::CMessageOut> undelivered, std::string codec,
                                 std::string codecHeader, std::uint32_t duration,
                                 std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)),
      m_client(client),
      m_recipient(std::move(recipient)),
      m_undelivered(std::move(undelivered)),
      m_codec(std::move(codec)),
      m_codecHeader(std::move(codecHeader)),
      m_duration(duration) {
    if (!m_client || m_client->GetSessionState() != SessionState::SignedIn) {
        LogToClient(m_client, kLogError, L"ResendAudio: Not signed in");
        m_state = kCancelled;
        return;
    }
    if (!m_undelivered) {
        m_state = kFailed;
        return;
    }
    m_pieces = m_undelivered->CopySentPieces();
    MakeReplay();
}

// A new message for the one recipient, with the first one's audio, uid, eid, history item and creation time, and
// an id of its own; held paused and empty until its pieces come again.
void CResendAudioCmd::MakeReplay() {
    const auto manager = m_client->GetMessageManager();
    m_replay =
        std::make_shared<MESSAGING::CMessageOut>(m_client, manager ? manager->MessageServices() : MESSAGING::Services{},
                                                 m_recipient, m_client->GetSocketDispatcher());
    m_replay->CopyAudioFrom(*m_undelivered);
    m_replay->SetMessageId(MESSAGING::MakeRandomIdText());
    m_replay->SetEid(m_undelivered->Eid());
    m_replay->SetUid(m_undelivered->Uid());
    // The first message handed its item over already: the replay's end must not close it again.
    m_replay->SetHistoryItem(m_undelivered->GetHistoryItem(), true);
    m_replay->Pause();
    m_replay->DiscardPackets();
    m_replay->SetCodecName(m_codec);
    m_replay->SetCreated(m_undelivered->GetCreated());
    GiveNextPiece();
}

// The content key of the first message, from its tag, so that the recipient reads the replayed pieces.
std::shared_ptr<CAudioEncipher> CResendAudioCmd::MakeCipher() const {
    if (!IsBusinessEdition()) {
        return nullptr;
    }
    std::array<std::uint8_t, 32> key{};
    const std::size_t length = HexToBytes(m_undelivered->GetTag(), key);
    return length == 0 ? nullptr : std::make_shared<CAudioEncipher>(m_client, std::span(key.data(), length));
}

void CResendAudioCmd::Step() {
    if (IsDone()) {
        return;
    }
    switch (m_state) {
        case kAnnouncing:
            Announce();
            break;
        case kReplaying:
            Replay();
            break;
        case kDraining:
            AwaitDrain();
            break;
        case kEnding:
            if (++m_waitSteps > kMaxWaitSteps) {
                Finish(kAttemptFailed);
            }
            break;
        case kEnded:
            m_undelivered->SetHistoryDeliveryStatus(8);
            FinishOk();
            break;
        case kFailed:
            Finish(kAttemptFailed);
            break;
        case kCancelled:
            Finish(JobResult::kCancelled);
            break;
        default:
            break;
    }
}

// At the first step rather than at construction, so that the exchange's end finds the job held.
void CResendAudioCmd::Announce() {
    if (m_announced) {
        return;
    }
    m_announced = true;
    auto job = std::make_shared<CNetworkMessageConnectAgain>(m_client, m_recipient, m_replay,
                                                             Callback(&CResendAudioCmd::OnAnnounced));
    job->SetArgs(m_codec, m_codecHeader, m_duration, MakeCipher());
    if (!job->IsDone()) {
        m_client->PostNetworkJob(job);
    }
}

void CResendAudioCmd::OnAnnounced(bool accepted) {
    if (m_state != kAnnouncing) {
        return;
    }
    if (!accepted) {
        m_state = kFailed;
        return;
    }
    if (const auto manager = m_client->GetMessageManager()) {
        manager->AddBackground(m_replay);
    }
    m_state = kReplaying;
}

// One piece per step; the last one given stays queued behind the send of the one before, so the pause is lifted
// for the manager's drain to send it.
void CResendAudioCmd::Replay() {
    if (m_cursor < m_pieces.size()) {
        GiveNextPiece();
        return;
    }
    m_replay->Resume();
    m_waitSteps = 0;
    m_state = kDraining;
    AwaitDrain();
}

void CResendAudioCmd::AwaitDrain() {
    if (m_replay->IsFinished() || m_replay->IsPlaybackDone()) {
        End();
        return;
    }
    if (++m_waitSteps > kMaxWaitSteps) {
        Finish(kAttemptFailed);
    }
}

void CResendAudioCmd::End() {
    m_waitSteps = 0;
    m_state = kEnding;
    m_client->PostNetworkJob(std::make_shared<CNetworkMessageDisconnectAgain>(
        m_client, m_recipient, m_replay, m_undelivered->GetSentCount(), Callback(&CResendAudioCmd::OnEnded)));
}

void CResendAudioCmd::OnEnded(bool accepted) {
    if (m_state == kEnding) {
        m_state = accepted ? kEnded : kFailed;
    }
}

void CResendAudioCmd::GiveNextPiece() {
    if (m_cursor < m_pieces.size()) {
        m_replay->ProcessBuffer(MESSAGING::BufferOf(m_pieces[m_cursor++]));
    }
}

// The exchanges' ends reach the job while it lives; the runner holds it until it is done.
std::unique_ptr<IConsequence> CResendAudioCmd::Callback(void (CResendAudioCmd::*step)(bool)) {
    std::weak_ptr<CNetworkJobWithCB> self = weak_from_this();
    return std::make_unique<CBindConsequence>([self, step](const std::shared_ptr<CNetworkJob>&, bool success) {
        if (const auto resend = std::static_pointer_cast<CResendAudioCmd>(self.lock())) {
            ((*resend).*step)(success);
        }
    });
}
