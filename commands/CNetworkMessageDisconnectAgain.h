#pragma once

#include <cstdint>
#include <memory>

#include "commands/CNetworkMessageBase.h"

// "NMD-resend": the end of a resent message, with the count of packets the first message sent.
class CNetworkMessageDisconnectAgain : public CNetworkMessageBase {
public:
    CNetworkMessageDisconnectAgain(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                   std::shared_ptr<MESSAGING::CMessageBase> message, std::uint32_t size,
                                   std::unique_ptr<IConsequence> callback);
};
