#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "contacts/CChannel.h"
#include "contacts/CSubChannel.h"
#include "platform/system/Json.h"

namespace {

struct InformationCase {
    const char* json;
    int phoneVerification;
    int channelType;
    int imagePermission;
    int textPermission;
    // The picture keys read from the same object survive.
    bool pictureShown;
    std::set<std::wstring> languages;
};

void PrintTo(const InformationCase& information, std::ostream* out) {
    *out << information.json;
}

// Every case starts from a channel whose languages are {"fi"} and reads one channel-information object.
const InformationCase kInformationCases[] = {
    {R"({"require_verified_phone":"speak"})", 1, 0, 0, 0, true, {L"fi"}},
    {R"({"require_verified_phone":"SPEAK"})", 0, 0, 0, 0, true, {L"fi"}},
    {R"({"require_verified_phone":"always"})", 2, 0, 0, 0, true, {L"fi"}},
    {R"({"require_verified_phone":1})", 0, 0, 0, 0, true, {L"fi"}},
    {R"({"type":"protected"})", 0, 2, 0, 0, true, {L"fi"}},
    {R"({"type":"broadcast"})", 0, 1, 0, 0, true, {L"fi"}},
    {R"({"type":"other"})", 0, 0, 0, 0, true, {L"fi"}},
    {R"({"type":7})", 0, 0, 0, 0, true, {L"fi"}},
    {R"({"img":"premod"})", 0, 0, 3, 0, true, {L"fi"}},
    {R"({"img":"admin"})", 0, 0, 4, 0, true, {L"fi"}},
    {R"({"img":"open"})", 0, 0, 2, 0, true, {L"fi"}},
    {R"({"img":"closed"})", 0, 0, 1, 0, true, {L"fi"}},
    {R"({"img":true})", 0, 0, 0, 0, true, {L"fi"}},
    {R"({"allow_text_messages":"open"})", 0, 0, 0, 2, true, {L"fi"}},
    {R"({"allow_text_messages":"admin"})", 0, 0, 0, 4, true, {L"fi"}},
    {R"({"allow_text_messages":""})", 0, 0, 0, 1, true, {L"fi"}},
    {R"({"hide_picture":true})", 0, 0, 0, 0, false, {L"fi"}},
    {R"({"hide_picture":"true"})", 0, 0, 0, 0, false, {L"fi"}},
    {R"({"hide_picture":false})", 0, 0, 0, 0, true, {L"fi"}},
    {R"({"languages":[]})", 0, 0, 0, 0, true, {}},
    {R"({"languages":null})", 0, 0, 0, 0, true, {L"fi"}},
    {R"({"languages":["de","",3,"sv"]})", 0, 0, 0, 0, true, {L"de", L"sv"}},
};

class ChannelInformation : public ::testing::TestWithParam<InformationCase> {};

TEST_P(ChannelInformation, ReadsEachValueByItsRule) {
    const InformationCase& c = GetParam();
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"ops", 1, std::make_shared<THREAD_MISC::CLock>());
    Json::Value languages;
    ASSERT_TRUE(plat::ParseJson(R"({"languages":["fi"]})", languages));
    channel->ReadProfileJson(languages);

    Json::Value information;
    ASSERT_TRUE(plat::ParseJson(c.json, information));
    information["picture"] = "picture-key";
    information["picture_thumb"] = "thumbnail-key";
    channel->ReadProfileJson(information);

    EXPECT_EQ(channel->GetPhoneVerification(), c.phoneVerification);
    EXPECT_EQ(channel->GetChannelType(), c.channelType);
    EXPECT_EQ(channel->GetImagePermission(), c.imagePermission);
    EXPECT_EQ(channel->GetTextPermission(), c.textPermission);
    EXPECT_EQ(channel->GetPictureThumbnailKey(), c.pictureShown ? L"thumbnail-key" : L"");
    EXPECT_EQ(channel->GetProfileTexts().pictureKey, c.pictureShown ? L"picture-key" : L"");
    EXPECT_EQ(channel->GetProfileTexts().languages, c.languages);
    EXPECT_NE(channel->GetSubChannel(BUDDY_::CChannel::kModerators), nullptr);
    EXPECT_EQ(channel->GetSubChannel(BUDDY_::CChannel::kUntrusted) != nullptr, c.channelType == 2);
}

INSTANTIATE_TEST_SUITE_P(Values, ChannelInformation, ::testing::ValuesIn(kInformationCases));

TEST(ChannelInformationDefaults, OptionsTimesAndTextsOfOneObject) {
    const auto channel = std::make_shared<BUDDY_::CChannel>(L"ops", 1, std::make_shared<THREAD_MISC::CLock>());
    EXPECT_EQ(channel->GetAdminInterruptTime(), -1);
    Json::Value information;
    ASSERT_TRUE(
        plat::ParseJson(R"({"premium":true,"allow_locations":1,"has_password":"true","user":"an\\\"na","path":"a\\/b",)"
                        R"("categories":["news","",5],"user_interrupt_time":"45","name":"Ops \\/ Team","ts":12})",
                        information));
    channel->ReadProfileJson(information);
    EXPECT_TRUE(channel->IsPremium());
    EXPECT_TRUE(channel->GetAllowLocations());
    EXPECT_TRUE(channel->HasPassword());
    EXPECT_EQ(channel->GetAdminInterruptTime(), 20);
    EXPECT_EQ(channel->GetUserInterruptTime(), 45);
    EXPECT_EQ(channel->GetOwnerUser(), L"an\"na");
    EXPECT_EQ(channel->GetPath(), "a/b");
    EXPECT_EQ(channel->GetCategories(), std::set<std::wstring>{L"news"});
    EXPECT_EQ(channel->GetProfileFullName(), L"Ops / Team");
    EXPECT_TRUE(channel->ProfileTimestampEquals(12));
}

}  // namespace
