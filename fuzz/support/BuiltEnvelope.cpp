/*
 * Takes flags, seed, type and body from the input in that order, has the writer serialize them,
 * then joins header and body so that the damage can hit either.
 */
#include "fuzz/support/BuiltEnvelope.h"

#include <random>
#include <string>

#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/KeyPair.h"
#include "net/CPacketWriter.h"

namespace fuzz {

namespace {

// Changes bytes first and cuts last: flags 0x68 gives (0x68 >> 3) & 7 = 5 changes, then the cut.
void Damage(std::vector<std::uint8_t>& bytes, std::uint8_t flags, std::uint8_t seed) {
    if (bytes.empty()) {
        return;
    }
    std::minstd_rand random(seed + 1u);
    std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
    for (int count = (flags >> 3) & 7; count > 0; --count) {
        // The mask is 1 to 255, never 0, so each step alters its byte, though a second hit on the
        // same place can restore it.
        bytes[position(random)] ^= static_cast<std::uint8_t>(1 + random() % 255);
    }
    if (flags & 0x40) {
        // The new size is below the old one, so at least one byte goes and possibly all.
        bytes.resize(position(random));
    }
}

}  // namespace

std::vector<std::uint8_t> BuildDamagedEnvelope(FuzzInput& input) {
    const std::uint8_t flags = input.Byte();
    const std::uint8_t seed = input.Byte();
    const std::span<const std::uint8_t> type = input.Record();
    const std::span<const std::uint8_t> body = input.Rest();

    CPacketWriter writer(type.empty() ? std::string("json") : std::string(type.begin(), type.end()), "fuzz", "net");
    writer.SetCompress(flags & 1);
    if (flags & 2) {
        writer.SetEncryptionKey(KeyPair());
    }
    if (flags & 4) {
        writer.SetSigner(KeyPair());
    }
    if (!writer.Serialize(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))) {
        return {};
    }
    std::vector<std::uint8_t> envelope(writer.GetHeader().begin(), writer.GetHeader().end());
    envelope.insert(envelope.end(), writer.GetBody().begin(), writer.GetBody().end());
    Damage(envelope, flags, seed);
    return envelope;
}

}  // namespace fuzz
