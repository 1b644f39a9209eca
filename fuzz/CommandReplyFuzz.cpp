// The replies to the contact and channel commands, as the commands read them: the first record is a reply that
// arrives in pieces of random sizes, read as a supernode's "status" reply with its media key and as a load server's
// administrators reply stored into a channel; every record is also one packet of a channel location's subscriber
// list, an envelope of its own that must name its sender, read until the list is whole. None may throw, and what is
// derived stays among the values the commands know: the status codes 0, 1, 4, 22 and 25 (0 only for "success"), the
// administrators codes 0, 1 and 25, and no listed subscriber without a name, named as the user, or standing for none.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "commands/AdminsReply.h"
#include "commands/StatusReply.h"
#include "commands/SubscriberList.h"
#include "contacts/CChannel.h"
#include "contacts/CChannelAdmins.h"
#include "foundation/vocabulary/CaseFold.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/ReplyPieces.h"
#include "net/CProtocolParser.h"
#include "net/ParseBuffer.h"

namespace {

const std::wstring kOwnName = L"Alice";

void CheckStatusReply(const Json::Value& reply) {
    const StatusReply status = StatusReply::Read(reply);
    const bool known =
        status.code == 0 || status.code == 1 || status.code == 4 || status.code == 22 || status.code == 25;
    if (!known || (status.code == 0) != (status.hasStatus && IsEqualNoCaseA(status.status, "success"))) {
        fuzz::Fail("a status code the commands do not know", status.status);
    }
}

void CheckAdminsReply(const Json::Value& reply) {
    const int code = commands::AdminsReplyCode(reply);
    if (code != 0 && code != 1 && code != 25) {
        fuzz::Fail("an administrators code the commands do not know", std::to_string(code));
    }
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"ops", 1, std::make_shared<THREAD_MISC::CLock>());
    // Held, so that the reply fills it.
    const auto admins = channel->MakeAdmins();
    commands::ApplyAdminsReply(reply, *channel);
}

void ReadWhole(std::span<const std::uint8_t> first, std::uint8_t splitSeed) {
    CProtocolParser parser;
    Json::Value reply;
    if (fuzz::ReceiveInPieces(parser, first, splitSeed) && ParseBuffer(nullptr, parser, reply) == 0) {
        CheckStatusReply(reply);
        CheckAdminsReply(reply);
    }
}

void CheckSubscribers(const SubscriberList& list) {
    for (const BUDDY_::ChannelUserData& user : list.GetUsers()) {
        if (user.name.empty() || IsEqualNoCase(user.name, kOwnName) || user.online == 0) {
            fuzz::Fail("a subscriber the list must not hold", std::to_string(list.GetUsers().size()));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t splitSeed = input.Byte();
    SubscriberList subscribers(kOwnName);
    for (bool first = true; !input.AtEnd(); first = false) {
        const auto packet = input.Record();
        if (first) {
            ReadWhole(packet, splitSeed);
        }
        Json::Value reply;
        std::string sender;
        if (ParseBuffer(nullptr, packet.data(), packet.size(), reply, sender) == 0 && subscribers.Read(reply)) {
            break;
        }
    }
    CheckSubscribers(subscribers);
    return 0;
}
