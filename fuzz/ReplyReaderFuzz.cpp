// The readers of a reply on a request's connection: the bytes come in pieces of random sizes (a proxy's answer
// or garbage may come first), into a parser whose buffer may start small, and the connection then fails in one of
// the ways a socket fails.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/ScriptedConnection.h"
#include "net/CProtocolParser.h"
#include "net/ReplyReading.h"

namespace {

constexpr ConnectionResult kEnds[] = {ConnectionResult::ConnectionGracefullyClosed, ConnectionResult::ConnectionReset,
                                      ConnectionResult::ConnectionAborted, ConnectionResult::ConnectionTimedOut,
                                      ConnectionResult::ServerError};
// Long enough never to pass: the scripted connection answers at once.
constexpr plat::DWORD kTimeoutMs = 600000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    fuzz::FuzzInput input(data, size);
    const std::uint8_t choices = input.Byte();
    const std::uint8_t splitSeed = input.Byte();
    const std::uint8_t bufferShift = input.Byte() % 12;
    fuzz::ScriptedConnection connection(input.Rest(), splitSeed, kEnds[(choices >> 1) % std::size(kEnds)]);
    CProtocolParser parser(CProtocolParser::kDefaultCapacity >> bufferShift,
                           CProtocolParser::kDefaultLimit >> bufferShift);
    const bool done = (choices & 1) == 0 ? ReadReplyUntilDone(parser, connection, kTimeoutMs) == 0
                                         : ReadAndParse(parser, connection, kTimeoutMs, {});
    if (done) {
        fuzz::Touch(parser.GetBody());
    }
    return 0;
}
