#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "contacts/CChannelAdmins.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CRsa.h"
#include "tests/session/PushedCommandTest.h"
#include "tests/support/TestKeys.h"

namespace {

using PresenceTest = test::PushedCommandTest;

// The codec bits a contact's feature mask holds, read through what the contact supports.
std::uint32_t CodecBits(const BUDDY_::CBuddy& contact) {
    std::uint32_t bits = 0;
    for (std::uint32_t bit : {1u, 2u, 4u}) {
        bits |= contact.SupportsFeature(bit) ? bit : 0;
    }
    return bits;
}

std::vector<std::string> LocationTexts(const BUDDY_::CBuddy& item) {
    std::vector<std::string> texts;
    for (const CNetworkLocation& location : item.GetLocations()) {
        texts.push_back(location.text);
    }
    return texts;
}

TEST_F(PresenceTest, PlatformWordsGiveTheDeviceThePlatformAndTheGatewayFlag) {
    const struct {
        const char* platform;
        int device;
        int platformCode;
        bool gateway;
    } cases[] = {
        {R"(["radio gateway","mobile","android"])", 2, 3, true},
        {R"(["windows","desktop"])", 1, 1, false},
        {R"("mobile")", 2, 0, false},
        {R"(["RADIO GATEWAY","","ios"])", 0, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        Deliver(m_pushes.ContactStatus("bob", "online", std::string(R"("platform":)") + c.platform));
        EXPECT_EQ(m_bob->GetDevice(), c.device);
        EXPECT_EQ(m_bob->GetPlatform(), c.platformCode);
        EXPECT_EQ(m_bob->IsRadioGateway(), c.gateway);
    }
}

TEST_F(PresenceTest, AnAuthorisationInAnyCaseSkipsThePlatformWordsAndIsOffline) {
    Deliver(m_pushes.ContactStatus("bob", "online", R"("platform":"desktop")"));
    Deliver(m_pushes.ContactStatus("bob", "Authorise", R"("platform":["mobile","android"])"));
    EXPECT_EQ(m_bob->GetStatusCode(), 0);
    EXPECT_EQ(m_bob->GetDevice(), 0);
    EXPECT_EQ(m_bob->GetPlatform(), 0);
}

TEST_F(PresenceTest, CodecNamesGiveTheFeatureMask) {
    const struct {
        const char* members;
        std::uint32_t mask;
    } cases[] = {
        {R"("v":3)", 2},           {R"("codec":[])", 0}, {R"("codec":["OPUS","amr"])", 5},
        {R"("codec":"speex")", 2}, {R"("codec":42)", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        Deliver(m_pushes.ContactStatus("bob", "online", c.members));
        EXPECT_EQ(CodecBits(*m_bob), c.mask);
    }
}

TEST_F(PresenceTest, RoleBitsGiveTheUsersRoleAndOwnershipNamesTheUser) {
    const struct {
        int bits;
        int role;
    } cases[] = {{3, 5}, {130, 4}, {6, 3}, {0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        Deliver(m_pushes.ChannelStatus("news", "online", 3, R"("role":)" + std::to_string(c.bits)));
        EXPECT_EQ(m_news->GetRole(), c.role);
    }
    EXPECT_EQ(m_news->GetOwnerUser(), L"alice");
}

TEST_F(PresenceTest, NumbersBeyondTheirRangeAreHeldAtItsEnd) {
    Deliver(m_pushes.Command("status_update", R"("name":"news","status":"online","users_online":1e30,"v":-1e30)"));
    EXPECT_EQ(m_news->GetUsersOnline(), std::numeric_limits<int>::max());
    EXPECT_EQ(m_news->GetProtocolVersion(), std::numeric_limits<int>::min());
}

TEST_F(PresenceTest, ChannelPermissionsFollowTheirWordsAndAMissingImageWordKeepsThePermission) {
    const struct {
        const char* members;
        int images;
        int texts;
    } cases[] = {
        {R"("img":"premod","allow_text_messages":"admin")", 3, 4},
        {R"("img":"admin","allow_text_messages":"open")", 4, 2},
        {R"("img":"open")", 2, 1},
        {R"("allow_text_messages":"Open")", 2, 1},
        {R"("img":"OFF","allow_text_messages":true)", 1, 1},
        {R"("img":"","allow_text_messages":"admin")", 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        Deliver(m_pushes.ChannelStatus("news", "online", 3, c.members));
        EXPECT_EQ(m_news->GetImagePermission(), c.images);
        EXPECT_EQ(m_news->GetTextPermission(), c.texts);
    }
}

TEST_F(PresenceTest, TheOwnAccountSignedByThisClientIsIgnoredAndByAnotherLocationSignsOut) {
    Deliver(test::NetworkPushes::StatusFromAnotherLocation("alice", m_ownKey, "online"));
    EXPECT_EQ(m_client.Calls("PrepareForcedSignOut"), 0u);
    EXPECT_EQ(Logged(L"status message"), 0u);

    Deliver(test::NetworkPushes::StatusFromAnotherLocation("ALICE", m_registeredKey, "away"));
    EXPECT_EQ(m_client.Calls("PrepareForcedSignOut"), 1u);
    EXPECT_EQ(Logged(L"Signing out: kicked by ALICE from another location"), 1u);
    EXPECT_EQ(Logged(L"status message"), 0u);

    // An authorisation skips the test and then fails the sender check, as does another account.
    Deliver(test::NetworkPushes::StatusFromAnotherLocation("alice", m_registeredKey, "AUTHORISE"));
    Deliver({test::NetworkPushes::Body("status_update", R"("username":"bob","status":"online")"), "carol",
             test::SharedKeyPair(1024)});
    EXPECT_EQ(m_client.Calls("PrepareForcedSignOut"), 1u);
    EXPECT_EQ(Logged(L"Failed to verify signature of status message from user alice"), 1u);
    EXPECT_EQ(Logged(L"Failed to verify signature of status message from user bob"), 1u);
    EXPECT_EQ(m_bob->GetStatusCode(), 0);
}

TEST_F(PresenceTest, AdminsAreRequestedOnlyForARiseToModeratorWhileStayingOnline) {
    Deliver(m_pushes.ChannelStatus("news", "online", 3, R"("role":4)"));
    EXPECT_EQ(m_news->GetRole(), 2);
    Deliver(m_pushes.ChannelStatus("news", "online", 3, R"("role":2)"));
    EXPECT_EQ(m_news->GetRole(), 3);
    EXPECT_EQ(NeighbourCalls("admins:news"), 1u);

    const auto admins = m_news->MakeAdmins();
    Deliver(m_pushes.ChannelStatus("news", "offline", 0, R"("role":2,"error":"banned")"));
    EXPECT_EQ(m_news->GetAdmins(), nullptr);
    EXPECT_EQ(m_news->GetStatusErrorText(), "banned");
    EXPECT_EQ(m_client.Calls("OnStatusChangeResult"), 1u);
    EXPECT_EQ(NeighbourCalls("kill:news"), 1u);
    Deliver(m_pushes.ChannelStatus("news", "online", 3, R"("role":128)"));
    EXPECT_EQ(m_news->GetRole(), 4);
    EXPECT_EQ(m_news->GetStatusErrorText(), "");
    EXPECT_EQ(NeighbourCalls("admins:news"), 1u);
}

TEST_F(PresenceTest, AHeldChannelMessageWaitsForAnOnlineUpdateWithTheChannelsKey) {
    const auto newsKey = test::SharedKeyPair(1024);
    const std::string keyText = JsonEscapedString(newsKey->ExportPublicKey(true).c_str());
    Deliver({R"({"command":"message"})", "news", newsKey, true});
    ASSERT_EQ(m_node.PendingKeys().size(), 1u);
    EXPECT_EQ(Logged(L"Received message "), 1u);

    Deliver(m_pushes.ChannelStatus("news", "offline", 0, R"("error":"gone","public_key":")" + keyText + '"'));
    EXPECT_NE(m_news->GetPublicKey(), nullptr);
    EXPECT_EQ(m_node.PendingKeys().size(), 1u);

    Deliver(m_pushes.ChannelStatus("news", "online", 2));
    EXPECT_TRUE(m_node.PendingKeys().empty());
    // Replayed through the dispatch, where the channel's key now checks it.
    EXPECT_EQ(Logged(L"Received message "), 2u);
    EXPECT_EQ(Logged(L"Unknown sender"), 0u);
}

TEST_F(PresenceTest, AContactGoingOfflineLosesItsLocationsAndTunnelsAndIsReportedOnce) {
    Deliver(m_pushes.ContactStatus("bob", "online",
                                   R"("location":["127.0.0.1:5000 30","bob.example:1 5","127.0.0.1:5001 10",""])"));
    EXPECT_EQ(LocationTexts(*m_bob), (std::vector<std::string>{"127.0.0.1:5001 10", "127.0.0.1:5000 30"}));
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), 1u);

    Deliver(m_pushes.ContactStatus("bob", "offline", R"("location":["127.0.0.1:5000 30"])"));
    EXPECT_TRUE(m_bob->GetLocations().empty());
    EXPECT_EQ(NeighbourCalls(), (std::vector<std::string>{"cancelOut:bob", "updateIn:bob"}));
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), 2u);
    Deliver(m_pushes.ContactStatus("bob", "offline", R"("language":"de")"));
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), 2u);

    Deliver(m_pushes.ContactStatus("bob", "busy", R"("location":["127.0.0.1:7 20","127.0.0.1:6 3"])"));
    EXPECT_EQ(LocationTexts(*m_bob), (std::vector<std::string>{"127.0.0.1:6 3", "127.0.0.1:7 20"}));
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), 3u);
}

TEST_F(PresenceTest, TheEmergencyButtonChannelComingOnlineFetchesItsEmergencies) {
    bool manager = false;
    ASSERT_TRUE(m_list->ApplyServerList(
        R"({"contact_list":[{"name":"news","channel":true}],"settings":{"emergencyButtonChannelName":"news"}})",
        manager));
    const auto news = std::dynamic_pointer_cast<BUDDY_::CChannel>(m_list->FindMultiUserItem(L"news"));
    ASSERT_NE(news, nullptr);
    Deliver(m_pushes.ChannelStatus("news", "online", 1));
    Deliver(m_pushes.ChannelStatus("news", "online", 2));
    EXPECT_EQ(NeighbourCalls("emergencies:news"), 1u);
}

}  // namespace
