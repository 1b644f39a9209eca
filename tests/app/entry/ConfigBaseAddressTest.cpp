#include "app/entry/ConfigBaseAddress.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kSuffix = ".biz.test";

TEST(ConfigBaseAddress, TheWizardGivesEveryBareNameHttpsAndOnlyANetworkTheSuffix) {
    // A typed scheme keeps the suffix off even for a network. The suffix is recognised in any
    // case, so "acme.BIZ.TEST" gets no second one.
    const struct {
        const char* typed;
        bool isNetwork;
        const char* base;
    } cases[] = {
        {"acme", true, "https://acme.biz.test/download/"},
        {"HTTPS://acme.example/x", true, "HTTPS://acme.example/x/download/"},
        {"acme.BIZ.TEST", true, "https://acme.BIZ.TEST/download/"},
        {"acme.biz.test.other", true, "https://acme.biz.test.other/download/"},
        {"srv.local", false, "https://srv.local/download/"},
        {"srv", false, "https://srv/download/"},
        {"http://srv.local:8080", false, "http://srv.local:8080/download/"},
        {"Http://acme", true, "Http://acme/download/"},
        // Too short to be an address with its scheme: the text is a name.
        {"https:", true, "https://https:.biz.test/download/"},
        {"http:x", false, "https://http:x/download/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(WizardBaseAddress(c.typed, c.isNetwork, kSuffix), c.base);
    }
}

TEST(ConfigBaseAddress, TheInstallerGivesABareServerNameTheSuffixAndOneWithADotOrPortNone) {
    const struct {
        const char* value;
        bool isServer;
        const char* base;
    } cases[] = {
        {"acme", false, "https://acme.biz.test/download/"},
        {"acme.Biz.Test", false, "https://acme.Biz.Test/download/"},
        {"acme.example", false, "https://acme.example.biz.test/download/"},
        {"srv", true, "https://srv.biz.test/download/"},
        {"srv.local", true, "https://srv.local/download/"},
        {"srv:8443", true, "https://srv:8443/download/"},
        {"https://srv", true, "https://srv.biz.test/download/"},
        {"HTTP://srv.local", true, "HTTP://srv.local/download/"},
        {"https://acme.biz.test", false, "https://acme.biz.test/download/"},
        {"http:/x", true, "https://http:/x/download/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(InstallerBaseAddress(c.value, c.isServer, kSuffix), c.base);
    }
}

}  // namespace
