/*
 * Checks how supernode texts such as "TCP host:port rank" become plain "address:port" texts, first
 * through the parser alone and then through the settings store that calls it on loading. A scoped
 * resolver supplies the addresses, so the results do not depend on real name lookup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CLogger.h"
#include "foundation/CUserSettingsWin32.h"
#include "net/CNetworkLocation.h"
#include "net/SuperNodeTexts.h"
#include "platform/net/AddressResolution.h"
#include "tests/net/AddressTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"

namespace {

using Texts = std::vector<std::string>;

TEST(SuperNodeTexts, LocationTextsBecomePlainAddressesOrAreSkipped) {
    plat::ScopedAddressResolver resolver;
    resolver.Add("sn.example", "198.51.100.4");
    resolver.Add("203.0.113.7", "203.0.113.7");
    const std::pair<const char*, const char*> cases[] = {
        {"TCP 203.0.113.7:443 20", "203.0.113.7:443"},
        {"udp sn.example:28225", "198.51.100.4:28225"},
        {"203.0.113.7", "203.0.113.7:0"},
        {"unknown.example:80", nullptr},
        {"", nullptr},
    };
    for (const auto& [text, plain] : cases) {
        // A null `plain` marks a text that must be refused, and the preset value shows that a
        // refusal leaves the result alone. A text without a port is accepted with port 0.
        std::string result = "untouched";
        EXPECT_EQ(net::PlainLocationText(text, result, nullptr), plain != nullptr) << text;
        EXPECT_EQ(result, plain ? plain : "untouched") << text;
    }

    // The unresolvable middle entry is left out and the others keep their order, so two of three
    // remain.
    const auto nodes = net::ParseSuperNodes({"TCP sn.example:443 3", "nowhere:1", "203.0.113.7:28225"}, nullptr);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_TRUE(nodes[0].tcp);
    EXPECT_EQ(nodes[0].rank, 3);
    EXPECT_EQ(test::DottedOf(nodes[0].address), "198.51.100.4");
    EXPECT_EQ(net::SuperNodeTexts(nodes), (Texts{"198.51.100.4:443", "203.0.113.7:28225"}));
}

// The store below the network layer reads and writes its supernodes through the parser that the controller wires.
TEST(SuperNodeTexts, TheSettingsStoreKeepsWhatParses) {
    test::IsolatedRoot root;
    auto sink = std::make_shared<test::LogSink>();
    CLogger logger;
    logger.AddDevice(sink);
    plat::ScopedAddressResolver resolver;
    resolver.Add("sn.example", "198.51.100.4");
    resolver.Add("198.51.100.4", "198.51.100.4");
    resolver.Add("203.0.113.7", "203.0.113.7");
    CUserSettingsWin32 store(&logger, L"OrvanTeam", L"OrvanTeam");
    const std::filesystem::path file(store.GetSettingsFilePath());
    std::filesystem::create_directories(file.parent_path());
    test::WriteFileBytes(file, R"({"SuperNodes":["TCP 203.0.113.7:443 20","sn.example:28225","gone.example:1",
                                                 12,"203.0.113.7:8080"]})");
    // Has to be set before Load, which runs the texts through it. Of the five entries, the
    // unresolvable name and the number 12 are dropped.
    store.SetLocationTextParser(net::PlainLocationText);
    store.Load(L"", Json::Value());
    EXPECT_EQ(store.GetSuperNodes(), (Texts{"203.0.113.7:443", "198.51.100.4:28225", "203.0.113.7:8080"}));
    EXPECT_GE(sink->Count(L"gone.example"), 1u) << "the failed parse is logged through the store's log";

    // Parses the already plain texts once more, as a full round trip, which must change neither
    // the addresses nor their order.
    store.SetSuperNodes(net::SuperNodeTexts(net::ParseSuperNodes(store.GetSuperNodes(), nullptr)));
    ASSERT_TRUE(store.Save(L""));
    EXPECT_NE(test::ReadFileBytes(file).find(
                  "\"SuperNodes\":[\"203.0.113.7:443\",\"198.51.100.4:28225\",\"203.0.113.7:8080\"],\r\n"),
              std::string::npos)
        << test::ReadFileBytes(file);
}

}  // namespace
