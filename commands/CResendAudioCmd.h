#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "messaging/Piece.h"
#include "net/CNetworkJobWithCB.h"

class CAudioEncipher;
class CClient;

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {
class CMessageOut;
}

// One attempt to resend a voice message that lost packets at its recipient: a fresh message of a new id announces
// itself again, replays every piece the first one sent, one per step, is drained by the message manager, and ends;
// then the first message's history item counts as sent. Finishes with 0 when delivered, 1 when the attempt failed,
// 36 when it can never succeed (not signed in) or its end was cancelled. Made on the thread that starts the attempt;
// stepped, and its exchanges' ends told, on the job runner's thread.
class CResendAudioCmd : public CNetworkJobWithCB {
public:
    enum State : int { kAnnouncing, kReplaying, kDraining, kEnding, kEnded, kFailed, kCancelled };
    // The steps a replay may take to drain, and the end to be answered: about 200 s each.
    static constexpr std::uint32_t kMaxWaitSteps = 10000;

    CResendAudioCmd(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                    std::shared_ptr<MESSAGING::CMessageOut> undelivered, std::string codec, std::string codecHeader,
                    std::uint32_t duration, std::unique_ptr<IConsequence> callback);

    void Step() override;

    int GetState() const { return m_state; }
    const std::shared_ptr<MESSAGING::CMessageOut>& GetReplay() const { return m_replay; }

private:
    void MakeReplay();
    std::shared_ptr<CAudioEncipher> MakeCipher() const;
    void Announce();
    void OnAnnounced(bool accepted);
    void Replay();
    void AwaitDrain();
    void End();
    void OnEnded(bool accepted);
    void GiveNextPiece();
    // The end of an exchange, brought to `step` while the job lives.
    std::unique_ptr<IConsequence> Callback(void (CResendAudioCmd::*step)(bool));

    std::atomic<int> m_state{kAnnouncing};
    CClient* const m_client;
    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    const std::shared_ptr<MESSAGING::CMessageOut> m_undelivered;
    std::shared_ptr<MESSAGING::CMessageOut> m_replay;
    const std::string m_codec;
    const std::string m_codecHeader;
    const std::uint32_t m_duration;
    std::uint32_t m_waitSteps = 0;
    std::vector<MESSAGING::PIECE> m_pieces;
    std::size_t m_cursor = 0;
    bool m_announced = false;
};
