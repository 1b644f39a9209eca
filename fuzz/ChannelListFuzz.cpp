// The load servers' reply to "channel_list", arriving in pieces of random sizes as the request reads it, then read
// into the user's channels and handed to a contact list that holds a few channels already. None may throw, every role
// is one the reply can give (1, 3 or 5), entries of names equal without letter case carry the same role, and the
// list afterwards holds a channel of each name the reply gave.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/ChannelList.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/ReplyPieces.h"
#include "net/CProtocolParser.h"
#include "net/ParseBuffer.h"
#include "tests/contacts/QuietBuddyListServices.h"

namespace {

using Entries = std::vector<BUDDY_::CBuddyList::ChannelListEntry>;

void CheckRoles(const Entries& entries) {
    for (const auto& entry : entries) {
        if (entry.role != 1 && entry.role != 3 && entry.role != 5) {
            fuzz::Fail("a role the reply cannot give", std::to_string(entry.role));
        }
        for (const auto& other : entries) {
            if (IsEqualNoCase(entry.name, other.name) && entry.role != other.role) {
                fuzz::Fail("two roles for one name", WideToUtf8(entry.name));
            }
        }
    }
}

void CheckApplied(const Entries& entries) {
    const auto list = std::make_shared<BUDDY_::CBuddyList>(nullptr, test::QuietBuddyListServices());
    list->Reset(true);
    for (const wchar_t* name : {L"ops", L"news"}) {
        list->AddItem(list->NewChannel(name));
    }
    list->ApplyMyChannelList(entries);
    for (const auto& entry : entries) {
        if (!list->FindMultiUserItem(entry.name)) {
            fuzz::Fail("a channel of the reply that the list does not hold", WideToUtf8(entry.name));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t splitSeed = input.Byte();
    CProtocolParser parser;
    Json::Value reply;
    if (fuzz::ReceiveInPieces(parser, input.Record(), splitSeed) && ParseBuffer(nullptr, parser, reply) == 0) {
        const Entries entries = commands::ReadChannelList(reply);
        CheckRoles(entries);
        CheckApplied(entries);
    }
    return 0;
}
