#include "history/ResendReceipt.h"

#include "app/CClient.h"
#include "history/CNetworkMessageStatus.h"

namespace history {

bool ResendReceipt(CClient* client, const std::shared_ptr<CNetworkMessageStatus>& receipt, bool accepted) {
    if (accepted || !receipt || receipt->IsRetry() || !client) {
        return false;
    }
    return client->PostNetworkJob(std::make_shared<CNetworkMessageStatus>(client, *receipt));
}

}  // namespace history
