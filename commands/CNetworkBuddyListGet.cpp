/*
 * Asks a load server for the contact list and keeps the reply's text for the callback to read. Run
 * repeats the exchange only after a broken read, and ReadReply sorts a complete reply into up to
 * date, a list or unusable. This job does not apply the list itself.
 */
#include "commands/CNetworkBuddyListGet.h"

#include "commands/ListFetch.h"
#include "commands/LoadServerReplies.h"
#include "foundation/vocabulary/JsonObjectWriter.h"

namespace {

constexpr int kFailed = 1;
constexpr int kNoList = 7;
// One attempt that the connection broke off is followed by one more.
constexpr int kAttempts = 2;

std::string FetchBody(const CNetworkBuddyListGetArgs& args) {
    return foundation::JsonObjectWriter()
        .AddText("command", "get_buddy_list")
        .AddText("listhash", args.GetListHash())
        .AddText("platform", "desktop")
        .Text();
}

}  // namespace

CNetworkBuddyListGet::CNetworkBuddyListGet(const CNetworkBuddyListGetArgs& args, std::unique_ptr<IConsequence> callback)
    : LoadServerCommand(args, std::move(callback)), m_body(FetchBody(args)) {}

void CNetworkBuddyListGet::Step() {
    if (!IsDone()) {
        FinishUnlessCancelled(GetClient() ? Run() : kFailed);
    }
}

int CNetworkBuddyListGet::Run() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        commands::ListReply reply = commands::FetchList(GetClient(), GetArgs().GetAddress(), m_body);
        // Only a broken read loops. Broken off and then code 8 gives 8; broken off twice gives 1.
        if (!reply.cutOff) {
            return reply.code == 0 ? ReadReply(reply) : reply.code;
        }
    }
    return kFailed;
}

int CNetworkBuddyListGet::ReadReply(commands::ListReply& reply) {
    switch (commands::ReadFetchedList(reply.reply)) {
        case commands::FetchedList::UpToDate:
            // An empty text with code 0 tells the callback to keep the list it has.
            m_result.clear();
            return 0;
        case commands::FetchedList::List:
            // Moves the text out of the reply, which is not used again after this.
            m_result = std::move(reply.body);
            return 0;
        case commands::FetchedList::Unusable:
            break;
    }
    return kNoList;
}
