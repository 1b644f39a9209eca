#pragma once

#include <memory>

class CClient;
class CHistoryItem;
class CNetworkMessageStatus;

namespace BUDDY_ {
class CItem;
}

namespace history {

// A receipt to `sender` about `item` whose end goes to ResendReceipt.
std::shared_ptr<CNetworkMessageStatus> MakeReceipt(CClient* client, const std::shared_ptr<BUDDY_::CItem>& sender,
                                                   const std::shared_ptr<CHistoryItem>& item, int kind, int status);

// The end of a delivery receipt: one that failed and is not itself the second try is sent once more, so that a
// receipt goes at most twice. Whether a second try was posted. On the job runner's thread.
bool ResendReceipt(CClient* client, const std::shared_ptr<CNetworkMessageStatus>& receipt, bool accepted);

}  // namespace history
