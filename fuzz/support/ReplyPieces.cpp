/*
 * Copies a stream into a parser piece by piece until the parser is done or the bytes run out.
 */
#include "fuzz/support/ReplyPieces.h"

#include <algorithm>

#include "fuzz/support/FuzzInput.h"
#include "net/CProtocolParser.h"
#include "net/ReplyReading.h"

namespace fuzz {

bool ReceiveInPieces(CProtocolParser& parser, std::span<const std::uint8_t> stream, std::uint8_t splitSeed) {
    RandomSplits splits(splitSeed);
    while (!stream.empty() && !parser.IsDone()) {
        const std::size_t size = splits.Next(stream.size());
        // Room has to exist before the copy below, which writes `size` bytes without a check of
        // its own.
        if (!EnsureCapacity(parser, size)) {
            return false;
        }
        std::copy_n(stream.data(), size, parser.GetWriteBuffer());
        net::AccountReplyBytes(parser, size, {});
        stream = stream.subspan(size);
    }
    return parser.IsDone();
}

}  // namespace fuzz
