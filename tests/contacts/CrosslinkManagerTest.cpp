/*
 * Checks how the manager turns a JSON array into a list of links that are looked up by exact id. A
 * further ReadJson installs a new list instead of changing the one handed out before.
 */
#include <gtest/gtest.h>
#include <json/reader.h>

#include <string>

#include "contacts/CCrosslinkManager.h"
#include "contacts/CrosslinkInfo.h"

namespace {

Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

TEST(CrosslinkManager, ReadsEachLinkWithItsCompanyAndSharedChannels) {
    CCrosslinkManager manager(nullptr);
    // Before the first read there is no list at all, which differs from the empty list that
    // unusable JSON installs.
    EXPECT_EQ(manager.GetList(), nullptr);
    EXPECT_EQ(manager.FindById("x"), nullptr);
    manager.ReadJson(Parse(R"([
        {"id":"L1","params":{"company_name":"Acme","network":"acme","company_logo":"https://x/l.png",
                             "channels":[{"name":"ops","value":"Acme ops"},{"name":"dev"},{"name":"","value":"v"},
                                         {"name":"qa","value":5}]}},
        {"id":"L2","params":{"company_name":""}},
        {"id":"L3"},
        "not a link"])"));
    ASSERT_EQ(manager.GetList()->size(), 3u);
    const auto acme = manager.FindById("L1");
    ASSERT_NE(acme, nullptr);
    EXPECT_EQ(acme->companyName, L"Acme");
    EXPECT_EQ(acme->network, L"acme");
    EXPECT_EQ(acme->companyLogo, L"https://x/l.png");
    using Pair = std::pair<std::wstring, std::wstring>;
    // The pair with an empty name is dropped. A value that is missing or not text falls back to
    // the name, as for dev and qa.
    EXPECT_EQ(acme->sharedChannels, (std::vector<Pair>{{L"ops", L"Acme ops"}, {L"dev", L"dev"}, {L"qa", L"qa"}}));
    // An empty company name is replaced by the id, while a link without params keeps an empty one.
    EXPECT_EQ(manager.FindById("L2")->companyName, L"L2");
    EXPECT_EQ(manager.FindById("L3")->companyName, L"");
    EXPECT_EQ(manager.FindById("l1"), nullptr);
}

TEST(CrosslinkManager, AnythingButAnArrayInstallsAnEmptyListWhileOldCopiesStay) {
    CCrosslinkManager manager(nullptr);
    manager.ReadJson(Parse(R"([{"id":"L1"}])"));
    const auto held = manager.GetList();
    manager.ReadJson(Parse(R"({"id":"L1"})"));
    EXPECT_TRUE(manager.GetList()->empty());
    EXPECT_EQ(held->size(), 1u);
}

}  // namespace
