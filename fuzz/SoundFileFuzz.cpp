// Sound files the user picks for notifications and replays: WAV and MP3, read in the file's own format or
// converted to one of the formats the program asks for, in blocks of varying sizes until the stream ends.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/OpenSoundFile.h"
#include "foundation/PathText.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"

namespace {

const CAudioFormat kRequested[] = {
    CAudioFormat(),
    CAudioFormat(16, 1, 8000),
    CAudioFormat(16, 1, 16000),
    CAudioFormat(16, 2, 44100),
    CAudioFormat(16, 1, 48000),
};

// One read of the kind `choice` picks; a chunk longer than asked for is a fault.
AudioFileChunk ReadSome(IAudioFileStream& stream, std::uint8_t choice) {
    const std::uint32_t count = 1 + (choice >> 2) * 97u;
    switch (choice & 3) {
        case 0:
            return stream.ReadSeconds(0.02 * (1 + (choice >> 2)));
        case 1:
            return stream.ReadFrames(count);
        default: {
            AudioFileChunk chunk = stream.ReadBytes(count);
            if (chunk.length > count) {
                std::fprintf(stderr, "%u bytes read when at most %u were asked for\n", chunk.length, count);
                std::abort();
            }
            return chunk;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    fuzz::FuzzInput input(data, size);
    const std::uint8_t format = input.Byte();
    const std::uint8_t readSeed = input.Byte();
    const std::filesystem::path path = fuzz::WriteFile("sound", input.Rest());
    const auto stream = OpenSoundFile(foundation::PathToText(path), kRequested[format % std::size(kRequested)]);
    if (!stream) {
        return 0;
    }
    stream->GetError();
    for (std::uint8_t choice = readSeed;; choice = static_cast<std::uint8_t>(choice * 37 + 11)) {
        const AudioFileChunk chunk = ReadSome(*stream, choice);
        if (chunk.length == 0) {
            break;
        }
        fuzz::Touch({chunk.data.get(), chunk.length});
    }
    return 0;
}
