#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/TimesReporter.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"

// Writing and reading whole envelopes, plain and protected (deflate, AES under a wrapped key, signature), up to the
// body bytes (the JSON parser is not ours to measure), against the floor of raw zlib and AES on the same bytes. After
// the runs, each envelope's time is printed as a ratio to that floor.

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string JsonBody(std::size_t length) {
    std::string body = "{\"cmd\":\"status_update\",\"contacts\":[";
    for (int i = 0; body.size() < length - 40; ++i) {
        body += "{\"name\":\"user" + std::to_string(i) + "\",\"status\":\"online\"},";
    }
    body += "{}]}";
    body.resize(length - 1, ' ');
    return body + "}";
}

struct Keys {
    std::shared_ptr<Crypt::CRsa> pair = std::make_shared<Crypt::CRsa>();
    std::shared_ptr<Crypt::CRsa> peer = std::make_shared<Crypt::CRsa>();

    Keys() {
        pair->GenerateKey(512);
        peer->LoadPublicKeyString(pair->ExportPublicKey(true));
    }
};

const Keys& SharedKeys() {
    static const Keys keys;
    return keys;
}

void Envelope(benchmark::State& state, bool protect) {
    const std::string body = JsonBody(static_cast<std::size_t>(state.range(0)));
    const Keys& keys = SharedKeys();
    for (auto _ : state) {
        CPacketWriter writer("json", "anna", "radio");
        if (protect) {
            writer.SetCompress(true);
            writer.SetEncryptionKey(keys.peer);
            writer.SetSigner(keys.pair);
        }
        if (!writer.Serialize(body)) {
            state.SkipWithError("serialize failed");
            break;
        }
        CProtocolParser parser;
        parser.Feed(writer.GetHeader().data(), writer.GetHeader().size());
        parser.Feed(writer.GetBody().data(), writer.GetBody().size());
        const bool opened = !protect || (parser.VerifySignature(keys.peer.get()) &&
                                         parser.DecryptContent(keys.pair.get()) && parser.Inflate());
        if (!parser.IsDone() || !opened || parser.GetBody().size() != body.size()) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(parser.GetBody().data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void PlainEnvelope(benchmark::State& state) {
    Envelope(state, false);
}
BENCHMARK(PlainEnvelope)->Arg(1024)->Arg(65536);

void ProtectedEnvelope(benchmark::State& state) {
    Envelope(state, true);
}
BENCHMARK(ProtectedEnvelope)->Arg(1024)->Arg(65536);

// One direction of AES-128-ECB over whole blocks.
void Aes(const Bytes& key, bool encrypt, Bytes& data) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(context, 0);
    int written = 0;
    EVP_CipherUpdate(context, data.data(), &written, data.data(), static_cast<int>(data.size()));
    EVP_CIPHER_CTX_free(context);
}

// Deflate, encipher, decipher and inflate the same body: the work of a protected envelope without its format.
void RawZlibAes(benchmark::State& state) {
    const std::string body = JsonBody(static_cast<std::size_t>(state.range(0)));
    const Bytes key(16, 0x5A);
    for (auto _ : state) {
        uLongf length = compressBound(static_cast<uLong>(body.size()));
        Bytes data(length);
        compress(data.data(), &length, reinterpret_cast<const Bytef*>(body.data()), body.size());
        data.resize((length + 15) / 16 * 16);
        Aes(key, true, data);
        Aes(key, false, data);
        Bytes plain(body.size());
        uLongf plainLength = plain.size();
        uncompress(plain.data(), &plainLength, data.data(), length);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RawZlibAes)->Arg(1024)->Arg(65536);

// The envelopes' times as ratios to the floor of raw zlib and AES on the same bytes.
void PrintRatios(const TimesReporter& times) {
    for (const char* size : {"1024", "65536"}) {
        const double raw = times.TimeOf(std::string("RawZlibAes/") + size);
        if (raw <= 0) {
            continue;
        }
        for (const char* kind : {"PlainEnvelope", "ProtectedEnvelope"}) {
            if (const double envelope = times.TimeOf(std::string(kind) + "/" + size); envelope > 0) {
                std::printf("%s/%s vs raw zlib + AES: %.2f\n", kind, size, envelope / raw);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
