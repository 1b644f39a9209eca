#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/TimesReporter.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CRsa.h"

// Writing and reading whole envelopes, plain and protected (deflate, AES under a wrapped key, signature), up to the
// body bytes (the JSON parser is not ours to measure), against floors written straight on zlib and OpenSSL: raw zlib
// and AES on the same bytes, and for the protected envelope also the key wrap and the signature. After the runs,
// each envelope's time is printed as a ratio to its floor.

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

// A 512-bit RSA key pair of the library's own making, the size the envelopes' keys have.
struct RawKey {
    EVP_PKEY* key = EVP_RSA_gen(512);
    ~RawKey() { EVP_PKEY_free(key); }
};

// One public or private key operation with PKCS #1 padding (`md` set for a signature over an MD5 digest).
template <class Init, class Run>
Bytes KeyOperation(EVP_PKEY* key, Init init, Run run, const EVP_MD* md, const std::uint8_t* in, std::size_t length) {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key, nullptr);
    Bytes out(static_cast<std::size_t>(EVP_PKEY_get_size(key)));
    std::size_t written = out.size();
    init(context);
    EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING);
    if (md != nullptr) {
        EVP_PKEY_CTX_set_signature_md(context, md);
    }
    run(context, out.data(), &written, in, length);
    EVP_PKEY_CTX_free(context);
    out.resize(written);
    return out;
}

Bytes Md5(const std::uint8_t* data, std::size_t length) {
    Bytes digest(16);
    EVP_Digest(data, length, digest.data(), nullptr, EVP_md5(), nullptr);
    return digest;
}

// Everything a protected envelope does besides its format, straight on zlib and OpenSSL: deflate; a random content
// key wrapped under the receiver's RSA key; AES over the deflated bytes; an RSA signature over their MD5 digest; and
// at the receiver the signature checked, the key unwrapped, the bytes deciphered and inflated.
void RawProtectedFloor(benchmark::State& state) {
    const std::string body = JsonBody(static_cast<std::size_t>(state.range(0)));
    static const RawKey pair;
    for (auto _ : state) {
        uLongf length = compressBound(static_cast<uLong>(body.size()));
        Bytes data(length);
        compress(data.data(), &length, reinterpret_cast<const Bytef*>(body.data()), body.size());
        data.resize((length + 15) / 16 * 16);
        Bytes key(16);
        RAND_priv_bytes(key.data(), static_cast<int>(key.size()));
        const Bytes wrapped =
            KeyOperation(pair.key, EVP_PKEY_encrypt_init, EVP_PKEY_encrypt, nullptr, key.data(), key.size());
        Aes(key, true, data);
        const Bytes digest = Md5(data.data(), data.size());
        const Bytes signature =
            KeyOperation(pair.key, EVP_PKEY_sign_init, EVP_PKEY_sign, EVP_md5(), digest.data(), digest.size());

        EVP_PKEY_CTX* verify = EVP_PKEY_CTX_new(pair.key, nullptr);
        EVP_PKEY_verify_init(verify);
        EVP_PKEY_CTX_set_rsa_padding(verify, RSA_PKCS1_PADDING);
        EVP_PKEY_CTX_set_signature_md(verify, EVP_md5());
        const Bytes received = Md5(data.data(), data.size());
        benchmark::DoNotOptimize(
            EVP_PKEY_verify(verify, signature.data(), signature.size(), received.data(), received.size()));
        EVP_PKEY_CTX_free(verify);
        const Bytes unwrapped =
            KeyOperation(pair.key, EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, nullptr, wrapped.data(), wrapped.size());
        Aes(unwrapped, false, data);
        Bytes plain(body.size());
        uLongf plainLength = plain.size();
        uncompress(plain.data(), &plainLength, data.data(), length);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RawProtectedFloor)->Arg(1024)->Arg(65536);

// The envelopes' times as ratios to their floors: the plain one to raw zlib and AES on the same bytes, the protected
// one to the same with the key wrap and the signature it needs.
void PrintRatios(const TimesReporter& times) {
    for (const char* size : {"1024", "65536"}) {
        const std::pair<const char*, const char*> pairs[] = {{"PlainEnvelope", "RawZlibAes"},
                                                             {"ProtectedEnvelope", "RawProtectedFloor"}};
        for (const auto& [kind, floor] : pairs) {
            const double raw = times.TimeOf(std::string(floor) + "/" + size);
            if (const double envelope = times.TimeOf(std::string(kind) + "/" + size); envelope > 0 && raw > 0) {
                std::printf("%s/%s vs %s: %.2f\n", kind, size, floor, envelope / raw);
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
