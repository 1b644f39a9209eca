#pragma once

#include "messaging/CNetworkMessageInt.h"

namespace MESSAGING {
class CMessageOut;
}

// "end_message" to every location of every recipient of a message that stopped, with the count of packets sent. An
// acceptance marks the message's history item sent; a report of lost packets, or a recipient without any location
// that wants its messages sent again, starts the resend, once per job.
class CNetworkMessageDisconnect : public CNetworkMessageInt {
public:
    CNetworkMessageDisconnect(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                              const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients,
                              const std::shared_ptr<MESSAGING::CMessageOut>& message);

    void OnReply(bool accepted, const std::string& error) override;
    void OnTargetFailed(const std::shared_ptr<BUDDY_::CItem>& recipient) override;

private:
    void ReportUndelivered();

    const std::shared_ptr<MESSAGING::CMessageOut> m_message;
    bool m_reported = false;
    bool m_markedSent = false;
};
