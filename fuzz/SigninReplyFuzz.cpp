// A login server's reply to "logon_init" or "logon", as the sign-in reads it: the envelope arrives in pieces of
// random sizes into a parser that grows as the logon's does, then its body becomes a JSON object whose cookie,
// refusal, versions, load servers and supernodes are read. No location text resolves over the network: the
// process's resolver knows no names.

#include <json/value.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/ReplyPieces.h"
#include "net/CProtocolParser.h"
#include "net/ParseBuffer.h"
#include "platform/net/AddressResolution.h"
#include "session/LogonInitReply.h"
#include "session/LogonReplyLists.h"
#include "session/SigninErrorCodes.h"

namespace {

constexpr std::size_t kLogonCapacity = 262144;
constexpr std::size_t kLogonLimit = 1048576;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::ScopedAddressResolver noNames;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t splitSeed = input.Byte();
    CProtocolParser parser(kLogonCapacity, kLogonLimit);
    Json::Value reply;
    if (!fuzz::ReceiveInPieces(parser, input.Rest(), splitSeed) || ParseBuffer(nullptr, parser, reply) != 0) {
        return 0;
    }
    LogonInitReply::Read(reply);
    if (reply["error"].isString()) {
        session::LogonErrorCode(reply["error"].asString());
    }
    session::ReadServerList(reply["servers"], fuzz::Log());
    session::ReadSupernodeList(reply["supernodes"], fuzz::Log());
    return 0;
}
