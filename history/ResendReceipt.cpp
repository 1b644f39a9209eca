/*
 * Makes delivery receipts whose end feeds the resend rule, so a failed first try posts its own
 * successor.
 */
#include "history/ResendReceipt.h"

#include "client/CClient.h"
#include "history/CNetworkMessageStatus.h"

namespace history {

std::shared_ptr<CNetworkMessageStatus> MakeReceipt(CClient* client, const std::shared_ptr<BUDDY_::CItem>& sender,
                                                   const std::shared_ptr<CHistoryItem>& item, int kind, int status) {
    return std::make_shared<CNetworkMessageStatus>(
        client, sender, item, kind, status,
        [client](const std::shared_ptr<CNetworkMessageStatus>& receipt, bool accepted) {
            ResendReceipt(client, receipt, accepted);
        });
}

bool ResendReceipt(CClient* client, const std::shared_ptr<CNetworkMessageStatus>& receipt, bool accepted) {
    // A receipt that is itself a retry stops here, which ends the chain.
    if (accepted || !receipt || receipt->IsRetry() || !client) {
        return false;
    }
    return client->PostNetworkJob(std::make_shared<CNetworkMessageStatus>(client, *receipt));
}

}  // namespace history
