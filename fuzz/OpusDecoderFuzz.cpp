// Opus voice from any peer: the 4-byte stream header (rate, frames per packet, frame length) and the packets.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "fuzz/support/DecoderRun.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    fuzz::FuzzInput input(data, size);
    auto decoder =
        std::make_shared<CAudioFilterOpusDeflateWin32>(nullptr, false, nullptr, CAudioFilterDeflateBase::SenderKey{});
    fuzz::RunDecoder(*decoder, input);
    return 0;
}
