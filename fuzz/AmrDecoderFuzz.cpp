// AMR-NB voice from any peer: a stream without header (its first record is ignored) of packets of storage-format
// frames, whose frame count the decoder learns from the first packet.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/CAudioFilterAmrDeflateWin32.h"
#include "fuzz/support/DecoderRun.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Log();
    fuzz::FuzzInput input(data, size);
    auto decoder =
        std::make_shared<CAudioFilterAmrDeflateWin32>(nullptr, false, nullptr, CAudioFilterDeflateBase::SenderKey{});
    fuzz::RunDecoder(*decoder, input);
    return 0;
}
