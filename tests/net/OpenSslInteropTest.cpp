/*
 * Checks CRsa against the openssl command in both directions, at three key sizes. For each test
 * the fixture has openssl make a private key and its public half in a temporary folder and loads
 * the public half into m_peerKey; the tests then pass wrapped keys, signatures and bodies between
 * the two sides as files in that folder. One test starts from a CRsa key pair instead, so that
 * openssl works with an exported key.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/Base64.h"
#include "net/CRsa.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestKeys.h"

// The other side of the protocol is played by the real `openssl` command: what CRsa wraps and signs, a peer
// that knows only the standards must open and check, and the other way round.

namespace {

using Bytes = std::vector<std::uint8_t>;
using Crypt::CRsa;

// Runs a program with exactly these arguments, its output thrown away; its exit code, or -1.
int RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The child leaves by _exit, so that it neither flushes stdio buffers copied from the test
        // process nor runs its exit handlers. 126 marks a failed redirection and 127 a program
        // that could not be started.
        if (freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(126);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // A child ended by a signal has no exit code, so it counts as -1 like a failed fork.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

void WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OpenSslInterop : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_EQ(RunProgram({"openssl", "genrsa", "-out", Path("private.pem"), std::to_string(GetParam())}), 0);
        // -RSAPublicKey_out writes the bare RSA key structure, not the more general one that
        // -pubout gives.
        ASSERT_EQ(
            RunProgram({"openssl", "rsa", "-in", Path("private.pem"), "-RSAPublicKey_out", "-out", Path("public.pem")}),
            0);
        ASSERT_TRUE(m_peerKey.LoadPublicKeyString(BareOf(ReadFile(m_folder / "public.pem"))));
    }

    std::string Path(const char* name) const { return (m_folder / name).string(); }

    // The base64 lines between the armour lines, joined.
    static std::string BareOf(const std::string& pem) {
        std::string bare;
        std::size_t line = pem.find('\n') + 1;
        // The '-' that opens the closing armour line ends the loop, and the line breaks are
        // dropped. A last line without a line break would not be added.
        for (std::size_t end = pem.find('\n', line); end != std::string::npos && pem[line] != '-';
             line = end + 1, end = pem.find('\n', line)) {
            bare += pem.substr(line, end - line);
        }
        return bare;
    }

    test::TempFolder m_folder;
    CRsa m_peerKey;
};

TEST_P(OpenSslInterop, AKeyWrappedByCRsaIsUnwrappedByPkeyutl) {
    const Bytes contentKey{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                           0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    // Wrapping fills one block of the modulus size: 64 bytes for a 512-bit key.
    Bytes wrapped(static_cast<std::size_t>(m_peerKey.KeySize()));
    ASSERT_EQ(
        m_peerKey.Encrypt(contentKey.data(), 16, wrapped.data(), static_cast<int>(wrapped.size()), CRsa::kPkcs1Padding),
        GetParam() / 8);
    WriteFile(m_folder / "wrapped", wrapped.data(), wrapped.size());
    ASSERT_EQ(RunProgram({"openssl", "pkeyutl", "-decrypt", "-inkey", Path("private.pem"), "-pkeyopt",
                          "rsa_padding_mode:pkcs1", "-in", Path("wrapped"), "-out", Path("opened")}),
              0);
    const std::string opened = ReadFile(m_folder / "opened");
    EXPECT_EQ(Bytes(opened.begin(), opened.end()), contentKey);
}

TEST_P(OpenSslInterop, ASignatureOfDgstMd5SignVerifiesWithCRsa) {
    std::string body = "{\"cmd\":\"logon\",\"un\":\"anna\"}";
    WriteFile(m_folder / "body", body.data(), body.size());
    ASSERT_EQ(
        RunProgram({"openssl", "dgst", "-md5", "-sign", Path("private.pem"), "-out", Path("signature"), Path("body")}),
        0);
    const std::string signature = ReadFile(m_folder / "signature");
    const std::string text = Base64Encode(signature.data(), signature.size());
    EXPECT_TRUE(m_peerKey.VerifyData(body.data(), body.size(), text.data(), text.size()));
    // The closing brace becomes a bracket: same length, one byte different, so the same signature
    // must no longer match.
    body.back() = ']';
    EXPECT_FALSE(m_peerKey.VerifyData(body.data(), body.size(), text.data(), text.size()));
}

TEST_P(OpenSslInterop, PkeyutlWrapsForAndDgstVerifiesAKeyPairOfCRsa) {
    CRsa pair;
    ASSERT_TRUE(pair.GenerateKey(GetParam()));
    const std::string pem = pair.ExportPublicKey(false);
    WriteFile(m_folder / "ours.pem", pem.data(), pem.size());

    const std::string contentKey = "0123456789abcdef";
    WriteFile(m_folder / "key", contentKey.data(), contentKey.size());
    ASSERT_EQ(RunProgram({"openssl", "pkeyutl", "-encrypt", "-pubin", "-inkey", Path("ours.pem"), "-pkeyopt",
                          "rsa_padding_mode:pkcs1", "-in", Path("key"), "-out", Path("wrapped")}),
              0);
    const std::string wrapped = ReadFile(m_folder / "wrapped");
    Bytes opened(wrapped.size());
    const int count = pair.DecryptUsingPrivate(reinterpret_cast<const std::uint8_t*>(wrapped.data()),
                                               static_cast<int>(wrapped.size()), opened.data(),
                                               static_cast<int>(opened.size()), CRsa::kPkcs1Padding);
    // count must be known to be 16 before it is used as an offset into opened, which has the full
    // block size.
    ASSERT_EQ(count, 16);
    EXPECT_EQ(std::string(opened.begin(), opened.begin() + count), contentKey);

    const std::string body = "signed by the client";
    WriteFile(m_folder / "body", body.data(), body.size());
    Bytes signature;
    const std::string text = pair.Sign(body.data(), body.size());
    // Sign returns base64, while dgst reads the raw signature bytes.
    ASSERT_TRUE(Base64DecodeToBuffer(text.data(), text.size(), signature));
    WriteFile(m_folder / "signature", signature.data(), signature.size());
    EXPECT_EQ(RunProgram({"openssl", "dgst", "-md5", "-verify", Path("ours.pem"), "-signature", Path("signature"),
                          Path("body")}),
              0);
    // One flipped bit keeps the signature's length. dgst exits with 1 for a signature that does
    // not verify, which differs from the 127 and -1 of RunProgram.
    signature[signature.size() / 2] ^= 0x10;
    WriteFile(m_folder / "signature", signature.data(), signature.size());
    EXPECT_EQ(RunProgram({"openssl", "dgst", "-md5", "-verify", Path("ours.pem"), "-signature", Path("signature"),
                          Path("body")}),
              1);
}

// 512 bits are enough for these payloads: PKCS#1 padding takes at least 11 of the 64 bytes,
// leaving 53 for the 16-byte key and for the 34 bytes that an MD5 signature encodes.
INSTANTIATE_TEST_SUITE_P(KeySizes, OpenSslInterop, ::testing::Values(512, 1024, 2048));

}  // namespace
