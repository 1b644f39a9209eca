#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CNetworkMessageBase.h"

class CAudioEncipher;

// "NMC-resend": the announcement of a resent message, with the first message's creation time as "sts".
class CNetworkMessageConnectAgain : public CNetworkMessageBase {
public:
    CNetworkMessageConnectAgain(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                std::shared_ptr<MESSAGING::CMessageBase> message,
                                std::unique_ptr<IConsequence> callback);

    // Builds the body; without a recipient or a packet duration there is none, and the exchange is cancelled.
    // `cipher` hands the content key over, wrapped for the recipient.
    void SetArgs(const std::string& codec, const std::string& codecHeader, std::uint32_t duration,
                 const std::shared_ptr<CAudioEncipher>& cipher);

private:
    CClient* const m_client;
};
