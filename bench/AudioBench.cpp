/*
 * Times a gain filter linked to a cipher filter against bare AES-256-ECB over equal synthetic
 * packets. Both runs build their packets before the timed loop, taking the benchmark's argument as
 * the packet length in milliseconds. The first feeds them to the amplifier, whose destination is
 * the encipher, which in turn ends in a sink; the second hands the same bytes straight to OpenSSL.
 */
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <vector>

#include "audio/CAmplifier.h"
#include "audio/CAudioEncipher.h"

namespace {

constexpr std::uint32_t kSampleRate = 32000;
const CAudioFormat kFormat(16, 1, kSampleRate);

// Swallows what reaches the end of the chain.
class NullSink : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override { benchmark::DoNotOptimize(buffer.data.get()); }
};

// One second of audio cut into packets of `packetMs`.
std::vector<AudioBufferDesc> OneSecond(std::uint32_t packetMs) {
    // 32 samples per ms of two bytes each: 20 ms gives 32 * 20 * 2 = 1280 bytes. For the
    // registered lengths the size is a multiple of 16, which RawAes relies on.
    const std::uint32_t bytes = kSampleRate / 1000 * packetMs * 2;
    std::vector<AudioBufferDesc> packets(1000 / packetMs);
    for (std::uint32_t i = 0; i < packets.size(); ++i) {
        packets[i].data = std::make_shared<std::uint8_t[]>(bytes);
        for (std::uint32_t b = 0; b < bytes; ++b) {
            packets[i].data[b] = static_cast<std::uint8_t>(b * 7 + i);
        }
        packets[i].size = bytes;
        packets[i].index = i;
        // Packets hold only a pointer to the format, so it must outlive them; kFormat lives at
        // namespace scope.
        packets[i].format = &kFormat;
    }
    return packets;
}

// A gain stage (+6 dB) followed by the cipher, per packet, as on the capture chain.
void GainAndCipher(benchmark::State& state) {
    const auto packets = OneSecond(static_cast<std::uint32_t>(state.range(0)));
    auto amplifier = std::make_shared<CAmplifier>(std::weak_ptr<BUDDY_::CBuddyList>(), AmplifiedVoice{}, 6);
    auto encipher = std::make_shared<CAudioEncipher>(nullptr);
    auto sink = std::make_shared<NullSink>();
    amplifier->SetDestination(encipher);
    encipher->SetDestination(sink);
    for (auto _ : state) {
        for (const auto& packet : packets) {
            amplifier->ProcessBuffer(packet);
        }
    }
    state.SetBytesProcessed(state.iterations() * kSampleRate * 2);
}
BENCHMARK(GainAndCipher)->Arg(20)->Arg(40)->Arg(60)->Arg(120);

// AES-256-ECB alone over the same bytes, packet by packet: the floor the chain is measured against.
void RawAes(benchmark::State& state) {
    const auto packets = OneSecond(static_cast<std::uint32_t>(state.range(0)));
    const std::vector<std::uint8_t> key(32, 0x5A);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_ecb(), nullptr, key.data(), nullptr);
    // Packets are whole AES blocks (1280 bytes are 80), so nothing is left over between updates
    // and the context serves every iteration without a final call.
    EVP_CIPHER_CTX_set_padding(context, 0);
    std::vector<std::uint8_t> out(packets.front().size + 16);
    for (auto _ : state) {
        for (const auto& packet : packets) {
            int written = 0;
            EVP_EncryptUpdate(context, out.data(), &written, packet.data.get(), static_cast<int>(packet.size));
            benchmark::DoNotOptimize(out.data());
        }
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(state.iterations() * kSampleRate * 2);
}
BENCHMARK(RawAes)->Arg(20)->Arg(40)->Arg(60)->Arg(120);

}  // namespace
