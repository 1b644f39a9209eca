/*
 * Announces a voice message that is being sent again. The object is made first, and SetArgs then
 * gives it its body, combining the identity of the stored message with the codec values of the
 * caller.
 */
#include "commands/CNetworkMessageConnectAgain.h"

#include "client/CClient.h"
#include "messaging/CMessageBase.h"
#include "messaging/VoiceCommandBody.h"

CNetworkMessageConnectAgain::CNetworkMessageConnectAgain(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                                         std::shared_ptr<MESSAGING::CMessageBase> message,
                                                         std::unique_ptr<IConsequence> callback)
    : CNetworkMessageBase(client, std::move(recipient), std::move(message), L"NMC-resend", std::move(callback)),
      m_client(client) {}

void CNetworkMessageConnectAgain::SetArgs(const std::string& codec, const std::string& codecHeader,
                                          std::uint32_t duration, const std::shared_ptr<CAudioEncipher>& cipher) {
    const auto& message = Message();
    // Must come first, as the message is dereferenced below. A duration of 0 counts as missing.
    if (!Recipient() || !message || duration == 0) {
        Cancel();
        return;
    }
    // The ids are taken from the message itself, so the resend goes out under the same identity
    // rather than as a new message.
    MESSAGING::Announcement announcement{.recipient = Recipient(),
                                         .messageId = message->GetMessageId(),
                                         .uid = message->Uid(),
                                         .eid = message->Eid(),
                                         .codec = codec,
                                         .duration = duration,
                                         .codecHeader = codecHeader,
                                         .cipher = cipher,
                                         .sts = std::nullopt};
    // Only a discarded message states its creation time, converted to server time; for others
    // `sts` stays empty.
    if (message->IsDiscarded()) {
        const plat::FILETIME created = message->GetCreated();
        announcement.sts = m_client->ToServerTime(&created);
    }
    SetBody(MESSAGING::MessageBody(m_client, announcement));
}
