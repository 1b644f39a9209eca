// The envelope reader over what peers and the supernode send: a pipe stream cut at random places, with garbage
// between envelopes; datagrams, a media frame among them; and envelopes the client's writer made (compressed,
// enciphered, signed) with damage done to them. Every envelope read is opened as the link opens it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fuzz/support/BuiltEnvelope.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/KeyPair.h"
#include "net/CProtocolParser.h"

namespace {

void TouchText(std::string_view text) {
    fuzz::Touch({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// What the link and the commands do with a complete envelope.
void OpenEnvelope(CProtocolParser& parser) {
    TouchText(parser.GetKey());
    TouchText(parser.GetTo());
    TouchText(parser.GetSign());
    fuzz::Touch(parser.GetBody());
    if (const SharedBytes packet = parser.CopyPacket()) {
        fuzz::Touch(*packet);
    }
    parser.VerifySignature(fuzz::KeyPair().get());
    if (parser.IsEncrypted() && !parser.DecryptContent(fuzz::KeyPair().get())) {
        return;
    }
    if (parser.GetIcl() != 0 && !parser.Inflate()) {
        return;
    }
    fuzz::Touch(parser.GetBody());
}

// The parser's buffer: the defaults, or a smaller start and limit that make it grow, refuse and reset.
std::unique_ptr<CProtocolParser> MakeParser(std::uint8_t choice) {
    if (choice == 0) {
        return std::make_unique<CProtocolParser>();
    }
    const std::size_t limit = std::max<std::size_t>(CProtocolParser::kDefaultLimit >> (choice & 0x0F), 16);
    const std::size_t capacity = std::min(limit, CProtocolParser::kDefaultCapacity >> (choice >> 4));
    return std::make_unique<CProtocolParser>(capacity, limit);
}

// Reads a stream as the link reads its pipe: each piece fed as it arrives, every complete envelope opened, and a
// failure skipped to the next envelope's magic line.
void ReadPipe(CProtocolParser& parser, std::span<const std::uint8_t> stream, std::uint8_t splitSeed) {
    fuzz::RandomSplits splits(splitSeed);
    while (!stream.empty()) {
        const std::size_t piece = splits.Next(stream.size());
        if (!parser.Feed(stream.data(), piece)) {
            parser.Reset();
        }
        stream = stream.subspan(piece);
        for (;;) {
            if (parser.IsFailed()) {
                if (!parser.NextPacket()) {
                    break;
                }
                continue;
            }
            if (!parser.IsDone()) {
                break;
            }
            OpenEnvelope(parser);
            if (!parser.NextPacket()) {
                break;
            }
        }
    }
}

// Each record one datagram, read on its own as the link reads one.
void ReadDatagrams(fuzz::FuzzInput& input) {
    while (!input.AtEnd()) {
        const std::span<const std::uint8_t> datagram = input.Record();
        CProtocolParser parser;
        if (parser.Feed(datagram.data(), datagram.size()) && parser.IsDone()) {
            OpenEnvelope(parser);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    fuzz::FuzzInput input(data, size);
    switch (input.Byte() % 3) {
        case 0: {
            const std::unique_ptr<CProtocolParser> parser = MakeParser(input.Byte());
            const std::uint8_t splitSeed = input.Byte();
            ReadPipe(*parser, input.Rest(), splitSeed);
            break;
        }
        case 1:
            ReadDatagrams(input);
            break;
        default: {
            // Twice in a row: the reader must find the second envelope after whatever the damage did to the first.
            const std::uint8_t splitSeed = input.Byte();
            const std::vector<std::uint8_t> envelope = fuzz::BuildDamagedEnvelope(input);
            std::vector<std::uint8_t> stream = envelope;
            stream.insert(stream.end(), envelope.begin(), envelope.end());
            CProtocolParser parser;
            ReadPipe(parser, stream, splitSeed);
            break;
        }
    }
    return 0;
}
