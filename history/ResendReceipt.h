#pragma once

#include <memory>

class CClient;
class CNetworkMessageStatus;

namespace history {

// The end of a delivery receipt: one that failed and is not itself the second try is sent once more, so that a
// receipt goes at most twice. Whether a second try was posted. On the job runner's thread.
bool ResendReceipt(CClient* client, const std::shared_ptr<CNetworkMessageStatus>& receipt, bool accepted);

}  // namespace history
