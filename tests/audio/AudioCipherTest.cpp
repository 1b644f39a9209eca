/*
 * Exercises the audio encipher and decipher filters against each other and against AES in ECB mode
 * run directly through OpenSSL. An enciphered packet is a two-byte length, low byte first,
 * followed by the payload zero-padded to whole 16-byte blocks. The key travels separately, as an
 * init string: the encipher wraps it with the recipient's public RSA key, and the decipher must
 * take that string with the private half before packets arrive, or it forwards them untouched.
 * Tests either call the packet methods directly or push buffers through ProcessBuffer into a
 * recording sink, whose last entry is then inspected.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "audio/CAudioDecipher.h"
#include "audio/CAudioEncipher.h"
#include "foundation/Base64.h"
#include "net/CRsa.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TestKeys.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Consecutive values make a shifted, dropped or repeated byte show up in a comparison. The counter
// is a byte, so it goes from 255 back to 0 on long sequences.
Bytes Sequence(std::size_t length, std::uint8_t first = 1) {
    Bytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Computes the expected ciphertext without using the filters under test. The key must be 16, 24 or
// 32 bytes, since a size other than the first two selects AES-256, and `plain` must be a multiple
// of 16 bytes.
Bytes EcbEncrypt(const Bytes& key, const Bytes& plain) {
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                               : key.size() == 24 ? EVP_aes_192_ecb()
                                                  : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, cipher, nullptr, key.data(), nullptr);
    // With padding off and whole blocks as input, the update call writes out the full result, so
    // no final call is needed and `out` can be exactly as long as `plain`.
    EVP_CIPHER_CTX_set_padding(context, 0);
    Bytes out(plain.size());
    int written = 0;
    EVP_EncryptUpdate(context, out.data(), &written, plain.data(), static_cast<int>(plain.size()));
    EVP_CIPHER_CTX_free(context);
    return out;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Copies the packet into a vector so that it can be compared by value. A packet with null data
// becomes an empty vector, whatever its length says.
Bytes Of(const AudioHeaderDesc& packet) {
    return packet.data ? Bytes(packet.data.get(), packet.data.get() + packet.length) : Bytes();
}

// `bytes` enciphered with the public key of `rsa` and written in base64, as a peer would write an init string.
std::string InitStringOf(Crypt::CRsa& rsa, const Bytes& bytes) {
    // RSA output is as long as the modulus, so a 2048-bit key needs 256 bytes here, however short
    // the input is.
    Bytes wrapped(static_cast<std::size_t>(rsa.KeySize()));
    const int length = rsa.Encrypt(bytes.data(), static_cast<int>(bytes.size()), wrapped.data(),
                                   static_cast<int>(wrapped.size()), Crypt::CRsa::kPkcs1Padding);
    EXPECT_GT(length, 0);
    return Base64Encode(wrapped.data(), static_cast<std::size_t>(length));
}

// Holds what both ends of a stream need: one symmetric key, the recipient's key pair with its
// public half, a client that collects log entries, and a sink. The sink is shared by the filters
// of a test, so entries from an encipher and a decipher can follow one another in the same list.
class CipherTest : public ::testing::Test {
protected:
    // A decipher keyed with `key` as the recipient of a peer's init string would key it.
    std::shared_ptr<CAudioDecipher> DecipherWith(const Bytes& key) {
        auto decipher = std::make_shared<CAudioDecipher>(&m_client);
        // The temporary encipher exists only to wrap `key`. EXPECT is used because the ASSERT
        // macros return without a value and can't be used in a function that returns one.
        EXPECT_TRUE(decipher->SetInitString(CAudioEncipher(nullptr, key).GetInitString(m_public.get()), m_pair.get()));
        decipher->SetDestination(m_sink);
        return decipher;
    }

    test::LogSink& Log() { return m_client.Log(); }

    const Bytes m_key = Sequence(32, 100);
    // The recipient's own key pair, and its public half as the sender holds it.
    const std::shared_ptr<Crypt::CRsa> m_pair = test::SharedKeyPair(2048);
    // Derived from `m_pair`, so it has to stay declared after it: members are initialised in order
    // of declaration.
    const std::shared_ptr<Crypt::CRsa> m_public = test::PublicHalf(*m_pair);
    test::RecordingClient m_client;
    std::shared_ptr<test::RecordingFilter> m_sink = std::make_shared<test::RecordingFilter>();
};

TEST_F(CipherTest, FiveBytesBecomeLengthAndOneBlock) {
    auto encipher = std::make_shared<CAudioEncipher>(&m_client, m_key);
    encipher->SetDestination(m_sink);
    encipher->ProcessBuffer(test::MakeBytes(Sequence(5)));
    // Copied out because the decipher further down adds its own entry to the same sink, after
    // which back() is the deciphered packet.
    const Bytes enciphered = m_sink->received.back().bytes;
    ASSERT_EQ(enciphered.size(), 18u);
    EXPECT_EQ(enciphered[0], 5);
    EXPECT_EQ(enciphered[1], 0);
    Bytes padded = Sequence(5);
    // The block is filled with zeros, not with a padding count, so only the length field tells the
    // receiver that 5 of the 16 bytes are payload.
    padded.resize(16, 0);
    EXPECT_EQ(Bytes(enciphered.begin() + 2, enciphered.end()), EcbEncrypt(m_key, padded));

    DecipherWith(m_key)->ProcessBuffer(test::MakeBytes(enciphered));
    EXPECT_EQ(m_sink->received.back().bytes, Sequence(5));
}

// 32 bytes are exactly two blocks, giving 2 + 32 = 34. A scheme that always pads, such as PKCS#7,
// would add a third block and make it 50.
TEST_F(CipherTest, WholeBlocksNeedNoPaddingBlock) {
    CAudioEncipher encipher(&m_client, m_key);
    const Bytes plain = Sequence(32);
    const Bytes enciphered = Of(encipher.EncryptPacket(plain.data(), 32));
    ASSERT_EQ(enciphered.size(), 34u);
    EXPECT_EQ(enciphered, Concat({32, 0}, EcbEncrypt(m_key, plain)));
}

// Covers AES-128, AES-192 and AES-256. The key length alone picks the variant, in the filter as in
// the helper.
TEST_F(CipherTest, EveryKeyLengthMatchesOpenSslEcb) {
    const Bytes block = Sequence(16, 7);
    for (const std::size_t length : {16u, 24u, 32u}) {
        const Bytes key = Sequence(length, 50);
        CAudioEncipher encipher(&m_client, key);
        EXPECT_TRUE(encipher.IsValid());
        EXPECT_EQ(Of(encipher.EncryptPacket(block.data(), 16)), Concat({16, 0}, EcbEncrypt(key, block))) << length;
    }
}

TEST_F(CipherTest, EveryLengthRoundTripsWithItsExactSize) {
    CAudioEncipher encipher(&m_client, m_key);
    auto decipher = DecipherWith(m_key);
    std::vector<std::uint32_t> lengths;
    // Runs past four whole blocks, so each remainder modulo 16 occurs several times.
    for (std::uint32_t length = 1; length <= 66; ++length) {
        lengths.push_back(length);
    }
    // 255 to 257 cross the point where the high byte of the length comes into use. 65520 is 4095
    // whole blocks, and 65535 is the largest value that two bytes can hold.
    for (const std::uint32_t length : {255u, 256u, 257u, 1275u, 65520u, 65534u, 65535u}) {
        lengths.push_back(length);
    }
    // The fixed seed gives the same payloads on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const std::uint32_t length : lengths) {
        Bytes plain(length);
        for (auto& byte : plain) {
            byte = static_cast<std::uint8_t>(random());
        }
        const Bytes enciphered = Of(encipher.EncryptPacket(plain.data(), length));
        // Rounds up to whole blocks in integer arithmetic: for 17 bytes, (17 + 15) / 16 * 16 is
        // 32, and the length field makes it 34.
        ASSERT_EQ(enciphered.size(), 2 + (length + 15) / 16 * 16) << length;
        EXPECT_EQ(enciphered[0] | (enciphered[1] << 8), static_cast<int>(length));
        EXPECT_EQ(Of(decipher->DecryptPacket(enciphered.data(), static_cast<std::uint32_t>(enciphered.size()))), plain)
            << length;
    }
}

// 65536 is one more than the 16-bit length field can express. The filter still pushes one buffer
// on, with its index kept but its data null, so the destination sees a gap at that place and never
// the plain bytes.
TEST_F(CipherTest, APacketTooLongForItsLengthFieldIsNeverSentInTheClear) {
    auto encipher = std::make_shared<CAudioEncipher>(&m_client, m_key);
    encipher->SetDestination(m_sink);
    auto buffer = test::MakeBytes(Bytes(65536, 1), 3);
    encipher->ProcessBuffer(buffer);
    ASSERT_EQ(m_sink->received.size(), 1u);
    EXPECT_TRUE(m_sink->received[0].bytes.empty());
    EXPECT_EQ(m_sink->received[0].data, nullptr);
    EXPECT_EQ(m_sink->received[0].index, 3u);
    EXPECT_EQ(Log().Count(L"Can't encipher audio packet 3 of 65536 bytes"), 1u);
}

// A buffer counts as having no payload if either its data is null or its size is zero, even when
// the other field is set. The second check compares pointers, which shows that the same memory was
// forwarded and not a copy.
TEST_F(CipherTest, BuffersWithoutPayloadPassUnchanged) {
    auto encipher = std::make_shared<CAudioEncipher>(&m_client, m_key);
    encipher->SetDestination(m_sink);
    AudioBufferDesc noData;
    noData.size = 10;
    encipher->ProcessBuffer(noData);
    auto noSize = test::MakeBytes({1, 2});
    noSize.size = 0;
    encipher->ProcessBuffer(noSize);
    ASSERT_EQ(m_sink->received.size(), 2u);
    EXPECT_EQ(m_sink->received[0].data, nullptr);
    EXPECT_EQ(m_sink->received[1].data, noSize.data.get());
}

TEST_F(CipherTest, BothFiltersCarryTheOtherFields) {
    struct Played : ISoundBufferPlayCallback {
        void OnPlayed() override {}
    };
    const CAudioFormat format(16, 1, 16000);
    auto buffer = test::MakeBytes(Sequence(20), 41);
    // Too large for 32 bits, so a filter that narrowed the time would be caught.
    buffer.time = 123456789012;
    buffer.duration = 60;
    buffer.format = &format;
    buffer.callback = std::make_shared<Played>();

    auto encipher = std::make_shared<CAudioEncipher>(&m_client, m_key);
    auto decipher = DecipherWith(m_key);
    // Chains the filters as encipher, decipher, sink: 20 bytes become 2 + 32 between the two and
    // must come out as 20 again. Format and callback are compared by identity.
    encipher->SetDestination(decipher);
    encipher->ProcessBuffer(buffer);
    const auto& out = m_sink->received.back();
    EXPECT_EQ(out.bytes, Sequence(20));
    EXPECT_EQ(out.index, 41u);
    EXPECT_EQ(out.time, 123456789012u);
    EXPECT_EQ(out.duration, 60u);
    EXPECT_EQ(out.format, &format);
    EXPECT_EQ(out.callback, buffer.callback);
}

TEST_F(CipherTest, DecipherAcceptsOnlyPacketsWhoseLengthsAgree) {
    auto decipher = DecipherWith(m_key);
    const Bytes plain = Sequence(48);
    // ECB enciphers each block on its own, so the first blocks of this buffer decipher to the
    // first bytes of `plain`, and one buffer serves all cases.
    const Bytes blocks = EcbEncrypt(m_key, plain);
    struct Case {
        std::uint16_t lengthField;
        std::size_t blockBytes;  // enciphered bytes after the length field
        std::size_t extra;       // stray bytes after them
        int plainBytes;          // -1: refused, pushed on as an empty buffer
    };
    // The outcomes fit one rule: with n in the length field and b bytes of whole blocks present, a
    // packet is accepted when n <= b <= n + 16. So 16 with 32 passes, while 15 with 32 has 17
    // bytes too many. Padding content is not checked: in the case saying 3, the rest of the block
    // holds 4 to 16 instead of zeros.
    const Case cases[] = {
        {5, 15, 0, -1},                    // 17 bytes: shorter than one block
        {3, 16, 0, 3},                     // 18 bytes saying 3
        {0, 16, 0, 0},                     // an empty plain packet
        {16, 16, 0, 16},                   // exactly one block
        {17, 16, 0, -1},                   // the length calls for a second block that is missing
        {40, 32, 0, -1},                   // 34 bytes saying 40
        {16, 32, 0, 16},                   // one spare block is tolerated
        {15, 32, 0, -1},                   // a whole spare block beyond the padding is not
        {32, 48, 0, 32}, {17, 32, 1, 17},  // a stray odd byte after the blocks is ignored
        {33, 48, 0, 33}, {0xFFFF, 48, 0, -1},
    };
    for (const auto& c : cases) {
        Bytes packet(2 + c.blockBytes + c.extra, 0xAA);
        packet[0] = static_cast<std::uint8_t>(c.lengthField & 0xFF);
        packet[1] = static_cast<std::uint8_t>(c.lengthField >> 8);
        std::copy_n(blocks.begin(), c.blockBytes, packet.begin() + 2);
        decipher->ProcessBuffer(test::MakeBytes(packet, 9));
        const auto& out = m_sink->received.back();
        // The index must survive a refusal too, because a refused packet is still pushed on, as an
        // empty buffer in its place.
        EXPECT_EQ(out.index, 9u);
        if (c.plainBytes < 0) {
            EXPECT_EQ(out.data, nullptr) << c.lengthField << "/" << packet.size();
            EXPECT_TRUE(out.bytes.empty());
        } else {
            EXPECT_EQ(out.bytes, Bytes(plain.begin(), plain.begin() + c.plainBytes))
                << c.lengthField << "/" << packet.size();
        }
    }
}

TEST_F(CipherTest, DecipherPassesShortPacketsAndPacketsWithoutKeyUnchanged) {
    auto decipher = DecipherWith(m_key);
    // The braces list the byte values, so these packets are 0, 1 and 2 bytes long. The longest is
    // a length field with no block behind it; from 3 bytes on, a malformed packet is emptied
    // instead of forwarded.
    for (const Bytes& packet : {Bytes{}, Bytes{7}, Bytes{7, 8}}) {
        auto buffer = test::MakeBytes(packet);
        decipher->ProcessBuffer(buffer);
        EXPECT_EQ(m_sink->received.back().data, buffer.data.get());
    }
    auto keyless = std::make_shared<CAudioDecipher>(&m_client);
    keyless->SetDestination(m_sink);
    // Long enough to be treated as a packet if there were a key. Its length field would read 1 + 2
    // * 256 = 513 against 16 bytes and be refused, so an unchanged pointer can only mean that no
    // key is set.
    auto buffer = test::MakeBytes(Sequence(18));
    keyless->ProcessBuffer(buffer);
    EXPECT_EQ(m_sink->received.back().data, buffer.data.get());
}

TEST_F(CipherTest, RandomKeysAre32BytesAndDiffer) {
    CAudioEncipher first(&m_client);
    CAudioEncipher second(&m_client);
    EXPECT_TRUE(first.IsValid());
    EXPECT_EQ(first.GetKey().size(), 32u);
    EXPECT_EQ(second.GetKey().size(), 32u);
    EXPECT_NE(first.GetKey(), second.GetKey());
}

// An encipher built with an unusable key stays without one: it offers no key or init string and
// forwards buffers as they came.
TEST_F(CipherTest, AKeyAesCannotTakeLeavesTheStreamPlain) {
    for (const std::size_t length : {0u, 8u, 20u, 31u, 33u}) {
        auto encipher = std::make_shared<CAudioEncipher>(&m_client, Sequence(length));
        EXPECT_FALSE(encipher->IsValid());
        EXPECT_TRUE(encipher->GetKey().empty());
        EXPECT_TRUE(encipher->GetInitString(m_public.get()).empty());
        encipher->SetDestination(m_sink);
        auto buffer = test::MakeBytes(Sequence(5));
        encipher->ProcessBuffer(buffer);
        EXPECT_EQ(m_sink->received.back().data, buffer.data.get());
    }
    // The five enciphers share one log, so these are totals: 1 + 4 entries mean one per
    // construction, with none added by the later calls.
    EXPECT_EQ(Log().Count(L"Can't restore key, error -1"), 1u);
    EXPECT_EQ(Log().Count(L"Can't restore key, error -2"), 4u);
}

TEST_F(CipherTest, AStreamWhoseKeyTheRsaHelperWrapsIsDecipheredByAnotherInstance) {
    auto encipher = std::make_shared<CAudioEncipher>(&m_client);
    const std::string text = encipher->GetInitString(m_public.get());
    // Base64 turns each started group of 3 bytes into 4 characters: 256 bytes make 86 groups,
    // hence 344.
    EXPECT_EQ(text.size(), 344u);  // 256 bytes of RSA output in base64
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);

    auto decipher = std::make_shared<CAudioDecipher>(&m_client);
    ASSERT_TRUE(decipher->SetInitString(text, m_pair.get()));
    encipher->SetDestination(decipher);
    decipher->SetDestination(m_sink);
    std::vector<Bytes> sent;
    for (std::uint32_t index = 0; index < 20; ++index) {
        // Lengths run from 1 to 134 in steps of 7, which reaches every remainder modulo 16, and
        // the differing first byte tells the packets apart if their order changes.
        sent.push_back(Sequence(index * 7 + 1, static_cast<std::uint8_t>(index)));
        encipher->ProcessBuffer(test::MakeBytes(sent.back(), index));
    }
    ASSERT_EQ(m_sink->received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(m_sink->received[i].bytes, sent[i]);
    }
}

TEST_F(CipherTest, NoInitStringWithoutAKeyOnEitherSide) {
    CAudioEncipher encipher(&m_client);
    Crypt::CRsa noKey;
    EXPECT_TRUE(encipher.GetInitString(nullptr).empty());
    EXPECT_TRUE(encipher.GetInitString(&noKey).empty());
}

TEST_F(CipherTest, RefusedInitStringsSayWhyAndForgetTheOldKey) {
    Crypt::CRsa noKey;
    const std::string good = CAudioEncipher(&m_client, m_key).GetInitString(m_public.get());
    // A number above every 2048-bit modulus: no RSA key can decipher it.
    const Bytes aboveEveryModulus(256, 0xFF);
    const std::string foreign = Base64Encode(aboveEveryModulus.data(), aboveEveryModulus.size());
    struct Case {
        std::string text;
        Crypt::CRsa* rsa;
        const wchar_t* reason;
    };
    // The cases follow the stages of SetInitString: empty text, RSA key, base64, RSA decryption,
    // AES key. The last one passes all the earlier stages, since its 6 bytes are properly wrapped,
    // and fails only because AES has no 6-byte key.
    const Case cases[] = {
        {"", m_pair.get(), L"ADeciper has got empty init string"},
        {good, nullptr, L"ADeciper has got the wrong key"},
        {good, &noKey, L"ADeciper has got the wrong key"},
        {"!!!!", m_pair.get(), L"ADeciper has failed to decode init string"},
        {"====", m_pair.get(), L"ADeciper has failed to decode init string"},
        {"abc", m_pair.get(), L"ADeciper has failed to decode init string"},
        {foreign, m_pair.get(), L"ADeciper has failed to decrypt init string"},
        {good, m_public.get(), L"ADeciper has failed to decrypt init string"},
        {InitStringOf(*m_public, Sequence(6)), m_pair.get(), L"ADeciper has failed to init"},
    };
    for (const auto& c : cases) {
        // Several cases share a reason, so each gets its own log for the count of 1 to hold.
        test::RecordingClient client;
        auto decipher = std::make_shared<CAudioDecipher>(&client);
        // A good key goes in first, so that the refusal has something to forget. If it stayed, the
        // 18 bytes below would come out as an empty buffer and not with their own pointer.
        ASSERT_TRUE(decipher->SetInitString(good, m_pair.get()));
        EXPECT_FALSE(decipher->SetInitString(c.text, c.rsa)) << c.text;
        EXPECT_EQ(client.Log().Count(c.reason), 1u) << c.text;
        EXPECT_EQ(client.Log().Entries().back().level, 2);

        decipher->SetDestination(m_sink);
        auto buffer = test::MakeBytes(Sequence(18));
        decipher->ProcessBuffer(buffer);
        EXPECT_EQ(m_sink->received.back().data, buffer.data.get()) << "the old key is gone";
    }
}

}  // namespace
