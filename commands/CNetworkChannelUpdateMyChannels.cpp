/*
 * Brings the contact list and the supernode into line with a channel being added, then asks one
 * load server to add or remove it. Everything happens inside a single step: the body is ready from
 * construction, an add may end locally in PrepareListedChannel, and otherwise the server's reply
 * decides the code. Supernode requests run nested on the same thread, so the step does not go on
 * until they are over.
 */
#include "commands/CNetworkChannelUpdateMyChannels.h"

#include "client/CClient.h"
#include "commands/LoadServerExchange.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/ClientLog.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/CNetworkSubscribe.h"
#include "session/CNetworkUnsubscribe.h"

namespace {

constexpr int kFailed = 1;
// The most a supernode request stepped in place may take: as long as a command of the engine lives at most.
constexpr std::uint64_t kInPlaceLimitMs = 50000;

// Depends on the name and the flag alone, not on the server address, so each copy the poster makes
// for another server sends the same text.
std::string UpdateBody(const CNetworkLSCommandArg2& args) {
    return foundation::JsonObjectWriter()
        .AddText("command", args.GetFlag() ? "channel_subscribe" : "channel_unsubscribe")
        .AddText("name", args.GetName())
        .Text();
}

}  // namespace

CNetworkChannelUpdateMyChannels::CNetworkChannelUpdateMyChannels(const CNetworkLSCommandArg2& args,
                                                                 std::unique_ptr<IConsequence> callback)
    : LoadServerCommand(args, std::move(callback)), m_body(UpdateBody(args)) {}

void CNetworkChannelUpdateMyChannels::Step() {
    if (!IsDone()) {
        Run();
    }
}

void CNetworkChannelUpdateMyChannels::Run() {
    CClient* client = GetClient();
    if (!client) {
        Finish(kFailed);
        return;
    }
    // With the flag off the contact list is not looked at, and a removal goes straight to the
    // server.
    if (GetArgs().GetFlag() && PrepareListedChannel()) {
        FinishOk();
        return;
    }
    Json::Value reply;
    const int code = commands::ExchangeWithLoadServer(client, GetArgs().GetAddress(), m_body, reply,
                                                      [this] { return IsCancelled(); });
    // An owner that cancelled meanwhile has heard the end already.
    if (IsCancelled()) {
        return;
    }
    if (code != 0) {
        Finish(code);
        return;
    }
    // The wording of the status is not compared; a missing or empty one gives 1.
    Finish(foundation::IsNonEmptyJsonText(reply["status"]) ? 0 : kFailed);
}

bool CNetworkChannelUpdateMyChannels::PrepareListedChannel() {
    CClient* client = GetClient();
    const auto list = client->GetBuddyList();
    // The cast gives null for an item that is not a channel, which is then treated like an unknown
    // name: the load server gets the request.
    const auto channel =
        list ? std::dynamic_pointer_cast<BUDDY_::CChannel>(list->FindMultiUserItem(Utf8ToWide(GetArgs().GetName())))
             : nullptr;
    if (!channel) {
        return false;
    }
    // The lookup can also find a channel outside the list; false lets the add go on to the server
    // after the clean-up.
    if (!channel->IsInList()) {
        list->SetTrendFilter(channel);
        UnlistedChannel(channel);
        return false;
    }
    // A channel with any other status needs no supernode request and still counts as handled.
    if (channel->GetStatusInfo().code == BUDDY_::kStatusOffline) {
        channel->SetConnected(true);
        RunInPlace(std::make_shared<CNetworkSubscribe>(client, channel));
    }
    return true;
}

void CNetworkChannelUpdateMyChannels::UnlistedChannel(const std::shared_ptr<BUDDY_::CChannel>& channel) {
    if (channel->GetStatusInfo().code != BUDDY_::kStatusOffline) {
        channel->SetConnected(false);
        RunInPlace(std::make_shared<CNetworkUnsubscribe>(GetClient(), channel));
    }
}

void CNetworkChannelUpdateMyChannels::RunInPlace(const std::shared_ptr<CNetworkSubscribeBase>& request) {
    CNetworkSubscribeBase::RunToCompletion(request, kInPlaceLimitMs);
    // Passing the limit shows only as a cancelled request, so this test is what tells a timeout
    // from a normal end.
    if (request->IsCancelled()) {
        LogToClient(GetClient(), kLogError, L"Supernode request for channel %s cancelled after %u ms",
                    Utf8ToWide(GetArgs().GetName()), static_cast<unsigned>(kInPlaceLimitMs));
    }
}
