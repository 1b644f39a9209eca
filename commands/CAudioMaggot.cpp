/*
 * Sends a voice message again: the constructor reads the stream's description once from the head
 * of the message's chain, and each job gets those stored values with the same message.
 */
#include "commands/CAudioMaggot.h"

#include "audio/CAudioFilterInflateBase.h"
#include "commands/CResendAudioCmd.h"
#include "foundation/Base64.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageOut.h"
#include "net/JobResult.h"

CAudioMaggot::CAudioMaggot(std::unique_ptr<IConsequence> owner, std::shared_ptr<BUDDY_::CItem> recipient,
                           std::shared_ptr<MESSAGING::CMessageOut> message)
    : IPostage(std::move(owner)), m_recipient(std::move(recipient)), m_message(std::move(message)) {
    const auto head = m_message ? m_message->GetChainHead() : nullptr;
    // Without a message or chain head the stream values stay unfilled, yet CreateJob still builds
    // a job.
    if (!head) {
        return;
    }
    // Only this filter type supplies a codec name; with another head, duration and header are
    // still read.
    if (auto* encoder = dynamic_cast<CAudioFilterInflateBase*>(head.get())) {
        m_codec = WideToUtf8(encoder->GetCodecName());
    }
    m_duration = head->GetPacketDuration();
    const AudioHeaderDesc header = head->GetHeader();
    if (!header.IsEmpty()) {
        m_codecHeader = Base64Encode(header.data.get(), header.length);
    }
}

// The code alone decides; the job is ignored.
bool CAudioMaggot::IsFinalResult(const std::shared_ptr<CNetworkJob>&, int code) const {
    return code == JobResult::kCancelled;
}

std::shared_ptr<CNetworkJob> CAudioMaggot::CreateJob(CClient* client) {
    return std::make_shared<CResendAudioCmd>(client, m_recipient, m_message, m_codec, m_codecHeader, m_duration,
                                             MakeAttemptCallback());
}
