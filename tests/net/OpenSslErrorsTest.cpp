/*
 * Pins down the texts made from OpenSSL failures: names for verification result codes, and one
 * string for what the thread's error queue holds. The queue tests raise errors themselves, collect
 * them once, and then check both the text and that nothing is left in the queue.
 */
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <regex>

#include "net/OpenSslErrors.h"
#include "net/OpenSslInit.h"

namespace {

TEST(OpenSslErrorsTest, VerificationResultsHaveTheirOpenSslNames) {
    // Codes without a name give an empty string, not null, which the gaps at 1, 33, 49 and 51 and
    // the value -1 check.
    const std::pair<long, const char*> cases[] = {
        {0, "X509_V_OK"},
        {1, ""},
        {2, "X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT"},
        {10, "X509_V_ERR_CERT_HAS_EXPIRED"},
        {18, "X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT"},
        {20, "X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY"},
        {24, "X509_V_ERR_NO_ISSUER_PUBLIC_KEY"},
        {32, "X509_V_ERR_KEYUSAGE_NO_CERTSIGN"},
        {33, ""},
        {49, ""},
        {50, "X509_V_ERR_APPLICATION_VERIFICATION"},
        {51, ""},
        {-1, ""},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_STREQ(X509ErrorName(code), name) << code;
    }
    for (long code = 2; code <= 32; ++code) {
        EXPECT_STRNE(X509ErrorName(code), "") << code;
    }
}

TEST(OpenSslErrorsTest, TheErrorQueueBecomesOneTextAndIsEmptied) {
    InitOpenSsl();
    // The queue is the thread's: a failed handshake of an earlier test in the same process may have left errors.
    ERR_clear_error();
    EXPECT_EQ(CollectOpenSslErrors(), "");

    ERR_raise_data(ERR_LIB_SSL, SSL_R_BAD_PROTOCOL_VERSION_NUMBER, "peer said %d", 7);
    ERR_raise(ERR_LIB_SSL, SSL_R_UNSUPPORTED_PROTOCOL);
    const std::string text = CollectOpenSslErrors();
    // Each error ends in '#', and only the one raised with data has an errdata part; the pattern
    // leaves the code and line numbers open.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(error code: \d+ in .*OpenSslErrorsTest\.cpp ln \d+)"
                                                  R"(\(errdata: 'peer said 7'\)#)"
                                                  R"(error code: \d+ in .*OpenSslErrorsTest\.cpp ln \d+#)")))
        << text;
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(OpenSslErrorsTest, AtMostFifteenErrorsAreTakenAndTheRestDropped) {
    for (int i = 0; i < 16; ++i) {
        ERR_raise(ERR_LIB_SSL, SSL_R_UNSUPPORTED_PROTOCOL);
    }
    const std::string text = CollectOpenSslErrors();
    // Entries are counted by their closing '#': 16 errors raised give 15.
    EXPECT_EQ(std::count(text.begin(), text.end(), '#'), 15);
    EXPECT_EQ(ERR_peek_error(), 0u);
}

}  // namespace
