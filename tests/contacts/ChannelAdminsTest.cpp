#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CChannel.h"
#include "contacts/CChannelAdmins.h"
#include "platform/system/Json.h"

namespace {

TEST(ChannelAdmins, TheChannelKnowsItsRecordOnlyWhileSomebodyKeepsIt) {
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"ops", 1, std::make_shared<THREAD_MISC::CLock>());
    EXPECT_EQ(channel->GetAdmins(), nullptr);
    auto admins = channel->MakeAdmins();
    EXPECT_EQ(channel->GetAdmins(), admins);
    EXPECT_EQ(admins->GetChannel(), channel);
    admins.reset();
    EXPECT_EQ(channel->GetAdmins(), nullptr);
}

TEST(ChannelAdmins, TheReplyReplacesEveryValueAndSkipsWhatHasAnotherType) {
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"ops", 1, std::make_shared<THREAD_MISC::CLock>());
    const auto admins = channel->MakeAdmins();
    Json::Value reply;
    ASSERT_TRUE(plat::ParseJson(R"({"owner":"olli","admin":["anna",3,"bert"],"moderator":["cleo"],)"
                                R"("free_subscriptions":[{"n":"dave"},{"n":5},"eve",{"n":"fay"}]})",
                                reply));
    admins->ReadJson(reply);
    EXPECT_EQ(admins->GetOwner(), L"olli");
    EXPECT_EQ(admins->GetAdministrators(), (std::vector<std::wstring>{L"anna", L"bert"}));
    EXPECT_EQ(admins->GetModerators(), std::vector<std::wstring>{L"cleo"});
    EXPECT_EQ(admins->GetFreeSubscriptions(), (std::vector<std::wstring>{L"dave", L"fay"}));

    ASSERT_TRUE(plat::ParseJson(R"({"owner":1,"admin":{}})", reply));
    admins->ReadJson(reply);
    EXPECT_EQ(admins->GetOwner(), L"");
    EXPECT_TRUE(admins->GetAdministrators().empty());
    EXPECT_TRUE(admins->GetModerators().empty());
    admins->ReadJson(Json::Value("not an object"));
    EXPECT_TRUE(admins->GetFreeSubscriptions().empty());
}

TEST(ChannelRoles, RoleSetsCompareNamesWithoutCase) {
    BUDDY_::CChannel channel(L"ops", 1, std::make_shared<THREAD_MISC::CLock>());
    channel.SetModerator(L"Anna", true);
    channel.SetTrusted(L"BERT", true);
    EXPECT_TRUE(channel.IsModerator(L"anna"));
    EXPECT_FALSE(channel.IsTrusted(L"anna"));
    EXPECT_TRUE(channel.IsTrusted(L"Bert"));
    channel.SetModerator(L"ANNA", false);
    EXPECT_FALSE(channel.IsModerator(L"anna"));
}

TEST(ChannelImages, DisabledImagesStayAllowedForRoles3And5InAPreModeratedChannel) {
    for (const int role : {0, 1, 2, 3, 4, 5}) {
        BUDDY_::CChannel channel(L"ops", role, std::make_shared<THREAD_MISC::CLock>());
        EXPECT_TRUE(channel.AllowsImages()) << role;
        channel.SetImagesDisabled(true);
        channel.SetImagePermission(2);
        EXPECT_FALSE(channel.AllowsImages()) << role;
        channel.SetImagePermission(3);
        EXPECT_EQ(channel.AllowsImages(), role == 3 || role == 5) << role;
    }
}

}  // namespace
