// Enciphered voice from any peer: the init string that hands over the content key, and the packets. The input
// either gives a content key (16, 24 or 32 bytes), which is wrapped for the client's key pair as a sender would,
// or the init string itself; every further record is one packet, right before a guard page.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/CAudioDecipher.h"
#include "audio/CAudioEncipher.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "fuzz/support/GuardedBytes.h"
#include "fuzz/support/KeyPair.h"
#include "net/CRsa.h"

namespace {

std::string InitString(fuzz::FuzzInput& input, Crypt::CRsa& rsa) {
    const std::uint8_t choice = input.Byte();
    if (choice & 1) {
        const std::span<const std::uint8_t> text = input.Record();
        return {text.begin(), text.end()};
    }
    constexpr std::size_t kKeySizes[] = {16, 24, 32};
    return CAudioEncipher(nullptr, input.Bytes(kKeySizes[(choice >> 1) % 3])).GetInitString(&rsa);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::GuardedBytes packet;
    fuzz::FuzzInput input(data, size);
    const std::shared_ptr<Crypt::CRsa> rsa = fuzz::KeyPair();
    CAudioDecipher decipher(nullptr);
    if (!decipher.SetInitString(InitString(input, *rsa), rsa.get())) {
        return 0;
    }
    while (!input.AtEnd()) {
        const std::span<const std::uint8_t> bytes = packet.Place(input.Record());
        const AudioHeaderDesc plain = decipher.DecryptPacket(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        if (plain.IsEmpty()) {
            continue;
        }
        if (plain.length + 2 > bytes.size()) {
            std::fprintf(stderr, "%u plain bytes from a packet of %zu\n", plain.length, bytes.size());
            std::abort();
        }
        fuzz::Touch({plain.data.get(), plain.length});
    }
    return 0;
}
