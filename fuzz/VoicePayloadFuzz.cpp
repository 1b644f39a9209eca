// A stored voice payload read back for a replay: the payload file lies on disk and may be damaged or edited. Every
// record told lies inside the payload, the first is the header, and a walk that succeeds reached the last record
// that had a whole head after it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/GuardedBytes.h"
#include "history/ReplayPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::GuardedBytes guarded;
    if (size > fuzz::GuardedBytes::kCapacity) {
        return 0;
    }
    const std::span<const std::uint8_t> payload = guarded.Place({data, size});
    std::size_t told = 0;
    std::size_t bytes = 0;
    history::ParseVoicePayload(payload, fuzz::Log(), [&](bool header, std::span<const std::uint8_t> record) {
        if (header != (told == 0) || record.data() < payload.data() ||
            record.data() + record.size() > payload.data() + payload.size()) {
            __builtin_trap();
        }
        ++told;
        bytes += record.size() + 4;
    });
    if (bytes > payload.size()) {
        __builtin_trap();
    }
    return 0;
}
