/*
 * Announces the end of a voice message that is being sent again; the constructor builds the whole
 * body, so no further call is needed to set it.
 */
#include "commands/CNetworkMessageDisconnectAgain.h"

#include "messaging/CMessageBase.h"
#include "messaging/VoiceCommandBody.h"

CNetworkMessageDisconnectAgain::CNetworkMessageDisconnectAgain(CClient* client,
                                                               std::shared_ptr<BUDDY_::CItem> recipient,
                                                               std::shared_ptr<MESSAGING::CMessageBase> message,
                                                               std::uint32_t size,
                                                               std::unique_ptr<IConsequence> callback)
    : CNetworkMessageBase(client, std::move(recipient), std::move(message), L"NMD-resend", std::move(callback)) {
    // Uses the accessors because the parameters were moved from above; a null message gives an
    // empty id.
    SetBody(MESSAGING::EndMessageBody(Message() ? Message()->GetMessageId() : std::string(), Recipient(), size));
}
