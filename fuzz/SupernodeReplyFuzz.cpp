// A supernode's reply to a session request, as the session jobs read it: the envelope arrives in pieces of random
// sizes into a parser that grows, then its body becomes a JSON object whose parameters and "location" array are
// read. No location text resolves over the network: the process's resolver knows no names.

#include <json/value.h>

#include <cstddef>
#include <cstdint>

#include "foundation/JsonRead.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/ReplyPieces.h"
#include "net/CProtocolParser.h"
#include "net/ParseBuffer.h"
#include "platform/net/AddressResolution.h"
#include "session/LocationList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::ScopedAddressResolver noNames;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t splitSeed = input.Byte();
    CProtocolParser parser;
    Json::Value reply;
    if (!fuzz::ReceiveInPieces(parser, input.Rest(), splitSeed) || ParseBuffer(nullptr, parser, reply) != 0) {
        return 0;
    }
    JsonReadUInt(reply["sf"], 0);
    JsonReadUInt(reply["f"], 0);
    JsonReadUInt(reply["mps"], 0);
    session::ReadLocationList(reply["location"], fuzz::Log());
    return 0;
}
