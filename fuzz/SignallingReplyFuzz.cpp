// A recipient's reply to a voice announcement, end or pause and to a delivery receipt, as the jobs read it: one
// envelope that arrives in pieces of random sizes, its JSON body read by the one reply reader. None may throw; only
// a "success" accepts, a refusal always carries an error text, and a message id is decimal digits or nothing.

#include <json/value.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/vocabulary/CaseFold.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/ReplyPieces.h"
#include "messaging/SignallingReply.h"
#include "net/CProtocolParser.h"
#include "net/ParseBuffer.h"

namespace {

void Check(const Json::Value& reply) {
    const MESSAGING::SignallingReply read = MESSAGING::ReadSignallingReply(reply);
    const Json::Value& status = reply.isObject() ? reply["status"] : Json::Value();
    const bool success = status.isString() && IsEqualNoCaseA(status.asString(), "success");
    if (read.accepted != success) {
        fuzz::Fail("accepted without success, or success refused", read.error);
    }
    if (!read.accepted && read.error.empty()) {
        fuzz::Fail("a refusal without error text", "");
    }
    if (!std::all_of(read.messageId.begin(), read.messageId.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        fuzz::Fail("a message id that is not decimal digits", read.messageId);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t splitSeed = input.Byte();
    const auto stream = input.Record();
    CProtocolParser parser;
    Json::Value reply;
    if (fuzz::ReceiveInPieces(parser, stream, splitSeed) && ParseBuffer(nullptr, parser, reply) == 0) {
        Check(reply);
    }
    return 0;
}
