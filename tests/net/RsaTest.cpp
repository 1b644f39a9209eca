/*
 * Tests the RSA wrapper CRsa: making keys, exporting and loading the public half, encrypting,
 * decrypting, signing and verifying, and the numbers, empty strings or false by which it refuses.
 * Wrap and Unwrap handle the buffers for the round trips. Many tests borrow a ready pair from
 * test::SharedKeyPair and derive a peer holding just the public half, as the other side of an
 * exchange would. The key size setting belongs to the whole process, so a test that changes it
 * holds a KeySizeRestorer.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/HexMd5.h"
#include "net/CRsa.h"
#include "net/OpenSslInit.h"
#include "net/RsaKeySize.h"
#include "net/ServerKeys.h"
#include "tests/support/TestKeys.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Crypt::CRsa;

constexpr int kPkcs1 = CRsa::kPkcs1Padding;

// Restores the process-wide key size after a test changes it.
class KeySizeRestorer {
public:
    // Must be constructed before the first change, as it remembers the size in force at that
    // moment. Being a destructor's work, the restoring also happens when an ASSERT leaves the test
    // early.
    KeySizeRestorer() : m_bits(Crypt::GetRsaKeySize()) {}
    ~KeySizeRestorer() { Crypt::SetRsaKeySize(m_bits); }

private:
    int m_bits;
};

// Encrypt needs an output as long as the modulus. A refusal, which is a negative number, turns
// into an empty result.
Bytes Wrap(CRsa& key, const Bytes& plain) {
    Bytes out(static_cast<std::size_t>(key.KeySize()));
    const int n =
        key.Encrypt(plain.data(), static_cast<int>(plain.size()), out.data(), static_cast<int>(out.size()), kPkcs1);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

// Returns the raw result, so that a test can tell a refusal from an empty plain text; `plain` is
// empty in both cases.
int Unwrap(CRsa& key, const Bytes& wrapped, Bytes& plain) {
    plain.assign(static_cast<std::size_t>(key.KeySize()), 0);
    const int n = key.DecryptUsingPrivate(wrapped.data(), static_cast<int>(wrapped.size()), plain.data(),
                                          static_cast<int>(plain.size()), kPkcs1);
    plain.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return n;
}

TEST(OpenSslInit, InitialisesAndMayBeCalledAgain) {
    EXPECT_TRUE(InitOpenSsl());
    EXPECT_TRUE(InitOpenSsl());
}

TEST(RsaKeySize, SupportedSizesAreStoredLargerOnesCappedOthersRefused) {
    KeySizeRestorer restore;
    struct Case {
        int requested;
        bool accepted;
        int stored;
    };
    // The rows depend on their order. A refused size leaves the setting alone, so the last four
    // rows expect the 4096 stored before them. 4097 is accepted because it lies above the largest
    // size and is capped, while 3000 lies between two supported sizes and is refused.
    const Case cases[] = {
        {1024, true, 1024}, {512, true, 512},    {2048, true, 2048},  {4096, true, 4096}, {8192, true, 4096},
        {4097, true, 4096}, {3000, false, 4096}, {1023, false, 4096}, {0, false, 4096},   {-512, false, 4096},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crypt::SetRsaKeySize(c.requested), c.accepted) << c.requested;
        EXPECT_EQ(Crypt::GetRsaKeySize(), c.stored) << c.requested;
    }
}

TEST(Rsa, GeneratesEverySupportedSizeAndRefusesOthers) {
    for (const int bits : {512, 1024, 2048, 4096}) {
        CRsa key;
        ASSERT_TRUE(key.GenerateKey(bits)) << bits;
        EXPECT_EQ(key.KeySize(), bits / 8);
        const Bytes plain{1, 2, 3};
        Bytes opened;
        EXPECT_EQ(Unwrap(key, Wrap(key, plain), opened), 3) << bits;
        EXPECT_EQ(opened, plain);
    }
    // Each size is tried on a holder that already has a key, to show that a refusal drops the old
    // one. 8192 is refused here, although SetRsaKeySize accepts it and stores 4096.
    for (const int bits : {3000, 511, 0, -1, 8192}) {
        CRsa key;
        ASSERT_TRUE(key.GenerateKey(512));
        EXPECT_FALSE(key.GenerateKey(bits)) << bits;
        EXPECT_EQ(key.KeySize(), 0) << "a refused size leaves no key behind";
    }
}

TEST(Rsa, BarePublicKeyRoundTripsAndPemCarriesThePkcs1Armour) {
    const auto pair = test::SharedKeyPair(1024);
    const std::string pem = pair->ExportPublicKey(false);
    EXPECT_TRUE(pem.starts_with("-----BEGIN RSA PUBLIC KEY-----\n")) << pem;
    EXPECT_TRUE(pem.ends_with("-----END RSA PUBLIC KEY-----\n")) << pem;
    const std::string bare = pair->ExportPublicKey(true);
    // 188 characters are the base64 form of 140 bytes: 3 for the sequence header, 132 for the
    // 1024-bit modulus with its own header and leading zero, and 5 for a three-byte exponent.
    EXPECT_EQ(bare.size(), 188u);
    EXPECT_EQ(bare.find_first_of("\r\n-"), std::string::npos);

    CRsa peer;
    ASSERT_TRUE(peer.LoadPublicKeyString(bare));
    EXPECT_EQ(peer.ExportPublicKey(true), bare);
    EXPECT_EQ(peer.KeySize(), 128);

    // Line breaks in the text are skipped, as when a key was stored with them.
    const std::string broken = fmt::format("{}\n{}\r\n{}", bare.substr(0, 10), bare.substr(10, 60), bare.substr(70));
    ASSERT_TRUE(peer.LoadPublicKey(broken.data(), broken.size()));
    EXPECT_EQ(peer.ExportPublicKey(true), bare);
}

TEST(Rsa, UnreadablePublicKeysLeaveTheHolderEmpty) {
    const std::string bare = test::SharedKeyPair(512)->ExportPublicKey(true);
    // Among these are a key cut short, a key with more text after its end, an armour line without
    // a key and characters that base64 does not use.
    const std::string cases[] = {"", "AAAA", bare.substr(0, 60), bare + "AAAA", "-----END RSA PUBLIC KEY-----", "***"};
    for (const auto& text : cases) {
        CRsa key;
        // A good key is loaded first, so the checks below prove that a failed load clears it and
        // does not leave the old key in use.
        ASSERT_TRUE(key.LoadPublicKeyString(bare));
        EXPECT_FALSE(key.LoadPublicKeyString(text)) << text;
        EXPECT_EQ(key.KeySize(), 0) << text;
        EXPECT_EQ(key.ExportPublicKey(true), "") << text;
    }
    CRsa key;
    // A null pointer is refused even when the length claims that there is text.
    EXPECT_FALSE(key.LoadPublicKey(nullptr, 10));
}

TEST(Rsa, ServerKeyFollowsTheKeySizeSetting) {
    KeySizeRestorer restore;
    struct Case {
        int setting;
        int index;
        int bytes;
        const char* text;
    };
    // Of these settings 1024 alone has a server key of its own, at index 2. The others, the larger
    // ones included, fall back to the 512-bit key at index 0.
    const Case cases[] = {
        {1024, 2, 128, Crypt::kServerKey1024},
        {512, 0, 64, Crypt::kServerKey512},
        {2048, 0, 64, Crypt::kServerKey512},
        {4096, 0, 64, Crypt::kServerKey512},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Crypt::SetRsaKeySize(c.setting));
        CRsa key;
        // Starts at a value that no row expects, so an index left unset cannot pass.
        int index = -1;
        ASSERT_TRUE(key.LoadServerKey(index)) << c.setting;
        EXPECT_EQ(index, c.index) << c.setting;
        EXPECT_EQ(key.KeySize(), c.bytes) << c.setting;
        // Exporting must give back the very text that was built in, so the constants have to be in
        // the bare form, without armour or line breaks.
        EXPECT_EQ(key.ExportPublicKey(true), c.text) << c.setting;
    }
    EXPECT_EQ(std::string(Crypt::kServerKey1024).size(), 188u);
    EXPECT_EQ(std::string(Crypt::kServerKey512).size(), 100u);
}

TEST(Rsa, EncryptAndDecryptReportTheirRefusalsByNumber) {
    const auto pair = test::SharedKeyPair(512);
    const auto publicOnly = test::PublicHalf(*pair);
    CRsa none;
    const Bytes key(16, 0x42);
    Bytes out(64);
    const int size = 64;

    // The numbers belong to the method: without a key Encrypt gives -2 but DecryptUsingPrivate
    // gives -1, and the latter uses -2 for a key that has no private half. Encrypt gives -6 when
    // the output is shorter than the modulus, here 63 bytes for 64.
    EXPECT_EQ(none.Encrypt(key.data(), 16, out.data(), size, kPkcs1), -2);
    EXPECT_EQ(publicOnly->Encrypt(key.data(), 16, out.data(), size - 1, kPkcs1), -6);
    EXPECT_EQ(publicOnly->Encrypt(key.data(), 16, out.data(), size, kPkcs1), size);
    EXPECT_EQ(none.DecryptUsingPrivate(out.data(), size, out.data(), size, kPkcs1), -1);
    EXPECT_EQ(publicOnly->DecryptUsingPrivate(out.data(), size, out.data(), size, kPkcs1), -2);

    // PKCS#1 version 1.5 leaves room for at most 53 bytes in a 64-byte modulus.
    const Bytes tooLong(54, 1);
    // The padding takes at least 11 of the 64 bytes, so 54 is one too many.
    EXPECT_EQ(pair->Encrypt(tooLong.data(), 54, out.data(), size, kPkcs1), -1);
    EXPECT_TRUE(pair->GetErrorText().starts_with(L"RSA has failed on 'Encrypt', error code: ")) << pair->GetErrorText();
    // A code of 0 would mean that the text was made without the library's actual error.
    EXPECT_NE(pair->GetErrorText(), L"RSA has failed on 'Encrypt', error code: 0");
}

TEST(Rsa, DecryptionRefusesAResultLargerThanTheOutput) {
    const auto pair = test::SharedKeyPair(512);
    const Bytes plain(20, 7);
    const Bytes wrapped = Wrap(*pair, plain);
    // The size of the plain text decides, not that of the modulus: 19 bytes are too few for 20,
    // while exactly 20 suffice. Encrypt, by contrast, needs room for the whole modulus.
    Bytes small(19);
    EXPECT_EQ(pair->DecryptUsingPrivate(wrapped.data(), static_cast<int>(wrapped.size()), small.data(), 19, kPkcs1),
              -1);
    Bytes exact(20);
    EXPECT_EQ(pair->DecryptUsingPrivate(wrapped.data(), static_cast<int>(wrapped.size()), exact.data(), 20, kPkcs1),
              20);
    EXPECT_EQ(exact, plain);
}

TEST(Rsa, SignAndVerifyAgreeAndOneChangedByteBreaksTheSignature) {
    for (const int bits : {512, 1024}) {
        const auto pair = test::SharedKeyPair(bits);
        const auto peer = test::PublicHalf(*pair);
        std::string data = "{\"cmd\":\"status_update\",\"status\":\"online\"}";
        const std::string signature = pair->Sign(data.data(), data.size());
        // The signature is the base64 text of one modulus: 64 bytes give 22 groups of four, or 88
        // characters, and 128 bytes give 43 groups, or 172.
        EXPECT_EQ(signature.size(), static_cast<std::size_t>((bits / 8 + 2) / 3 * 4));
        EXPECT_TRUE(peer->VerifyData(data.data(), data.size(), signature.data(), signature.size()));
        Md5Bytes digest{};
        ASSERT_TRUE(foundation::Md5Digest(data.data(), data.size(), digest));
        // VerifyData hashes the data itself and Verify takes the finished digest. Both accepting
        // one signature shows that it was made over the MD5 of the data.
        EXPECT_TRUE(peer->Verify(digest.data(), signature.data(), signature.size()));

        // Flips the lowest bit of the sixth character, which turns a quotation mark into '#'.
        data[5] ^= 1;
        EXPECT_FALSE(peer->VerifyData(data.data(), data.size(), signature.data(), signature.size()));
        EXPECT_TRUE(peer->GetErrorText().starts_with(L"RSA has failed on 'Verify', error code: "));
    }
}

TEST(Rsa, VerifyRefusesMissingPartsAndMalformedSignatures) {
    const auto pair = test::SharedKeyPair(512);
    const std::string data = "payload";
    const std::string signature = pair->Sign(data.data(), data.size());
    Md5Bytes digest{};
    ASSERT_TRUE(foundation::Md5Digest(data.data(), data.size(), digest));
    CRsa none;
    EXPECT_FALSE(none.Verify(digest.data(), signature.data(), signature.size()));
    EXPECT_FALSE(none.VerifyData(data.data(), data.size(), signature.data(), signature.size()));
    EXPECT_FALSE(pair->Verify(nullptr, signature.data(), signature.size()));
    // These include broken base64, a signature missing its last four characters, one behind
    // invalid characters, and a well-formed one from a 1024-bit key, whose 128 bytes do not fit
    // the 64-byte modulus.
    const std::string malformed[] = {"", "QQ=", signature.substr(0, signature.size() - 4), "!!!!" + signature,
                                     test::SharedKeyPair(1024)->Sign(data.data(), data.size())};
    for (const auto& text : malformed) {
        EXPECT_FALSE(pair->Verify(digest.data(), text.data(), text.size())) << text;
        EXPECT_FALSE(pair->VerifyData(data.data(), data.size(), text.data(), text.size())) << text;
    }
}

TEST(Rsa, SigningNeedsThePrivateKey) {
    const auto publicOnly = test::PublicHalf(*test::SharedKeyPair(512));
    CRsa none;
    // Sign has no error number: an empty string is its refusal, with a public key alone as with no
    // key.
    EXPECT_EQ(publicOnly->Sign("x", 1), "");
    EXPECT_EQ(none.Sign("x", 1), "");
    // A null pointer is accepted here because the length is 0.
    EXPECT_NE(test::SharedKeyPair(512)->Sign(nullptr, 0), "") << "an empty body is signed too";
}

TEST(Rsa, ASharedPairServesSeveralThreadsAtOnce) {
    const auto pair = test::SharedKeyPair(512);
    const auto peer = test::PublicHalf(*pair);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop changes it while the thread runs. The rest is
        // captured by reference and outlives the threads, which are joined before the test ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const std::string data = "thread " + std::to_string(t) + " message " + std::to_string(i);
                const std::string signature = pair->Sign(data.data(), data.size());
                const std::string forged = data + "!";
                // The changed text must be refused as well as the true one accepted, so a mix-up
                // between threads shows in whichever direction it goes.
                if (!peer->VerifyData(data.data(), data.size(), signature.data(), signature.size()) ||
                    peer->VerifyData(forged.data(), forged.size(), signature.data(), signature.size())) {
                    ++failures;
                }
                // The key's bytes differ from one round to the next, so the outcome of another
                // round cannot pass for this one.
                const Bytes key(16, static_cast<std::uint8_t>(i));
                Bytes opened;
                if (Unwrap(*pair, Wrap(*peer, key), opened) != 16 || opened != key) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
