/*
 * Fetches the conversation list in one blocking step and hands it to the container together with
 * its stamp. Run turns each way the fetch can end into a result code, which Step reports unless
 * the job was cancelled.
 */
#include "commands/CNetworkAdhocsGet.h"

#include "client/CClient.h"
#include "commands/ListFetch.h"
#include "contacts/CBuddyList.h"

namespace {

constexpr int kFailed = 1;
constexpr int kNoList = 7;

}  // namespace

CNetworkAdhocsGet::CNetworkAdhocsGet(const CNetworkMessageArgs& args, std::unique_ptr<IConsequence> callback)
    : LoadServerCommand(args, std::move(callback)) {}

void CNetworkAdhocsGet::Step() {
    if (!IsDone()) {
        FinishUnlessCancelled(GetClient() ? Run() : kFailed);
    }
}

int CNetworkAdhocsGet::Run() {
    const commands::ListReply fetched = commands::FetchList(GetClient(), GetArgs().GetAddress(), kBody);
    // Tested before the code, since a broken read has its own result, 1.
    if (fetched.cutOff) {
        return kFailed;
    }
    if (fetched.code != 0) {
        return fetched.code;
    }
    const Json::Value& reply = fetched.reply;
    const Json::Value& conversations = reply["conversations"];
    const Json::Value& stamp = reply["cts"];
    const auto list = GetClient()->GetBuddyList();
    // All three are checked before the container is touched, so an incomplete reply leaves the old
    // conversations in place.
    if (conversations.isNull() || stamp.isNull() || !list) {
        return kNoList;
    }
    list->GetAdHocList().ReadJson(conversations, stamp);
    return 0;
}
