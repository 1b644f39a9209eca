// WAVE files in the compressed codings the program decodes with libsndfile (IMA ADPCM, GSM 6.10, µ-law, A-law),
// named for notifications or replays: their chunks walked, their samples decoded in the file's own format or
// converted to a format the program asks for, until the stream ends.

#include <cstddef>
#include <cstdint>

#include "audio/CompressedWavStreamer.h"
#include "foundation/PathText.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"

namespace {

const CAudioFormat kRequested[] = {CAudioFormat(), CAudioFormat(16, 1, 16000), CAudioFormat(16, 2, 44100)};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    fuzz::FuzzInput input(data, size);
    const std::uint8_t format = input.Byte();
    const std::uint32_t step = 1 + input.Byte() * 37u;
    const std::filesystem::path path = fuzz::WriteFile("coded.wav", input.Rest());
    CompressedWavStreamer stream(foundation::PathToText(path), kRequested[format % std::size(kRequested)]);
    if (!stream.IsValid()) {
        return 0;
    }
    for (AudioFileChunk chunk = stream.ReadBytes(step); chunk.length > 0; chunk = stream.ReadBytes(step)) {
        fuzz::Touch({chunk.data.get(), chunk.length});
    }
    return 0;
}
