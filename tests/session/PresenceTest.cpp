/*
 * Delivers pushed status updates for contacts and channels, and checks what the items store and
 * which calls go to the client and to the node's neighbours. Each test builds a push, hands it to
 * Deliver and then reads bob, the channel "news" or the call counts. Most tables run on one item
 * without a reset, so a row starts from what the rows before it left and their order matters.
 * Counts of calls and log lines also add up over a test, so they are compared as totals or as
 * differences.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/CChannelAdmins.h"
#include "contacts/vocabulary/NameTexts.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CRsa.h"
#include "tests/session/PushedCommandTest.h"
#include "tests/support/TestKeys.h"

namespace {

using PresenceTest = test::PushedCommandTest;

// The codec bits a contact's feature mask holds, read through what the contact supports.
std::uint32_t CodecBits(const BUDDY_::CBuddy& contact) {
    // Each bit is asked for by itself, so 5 comes back when bits 1 and 4 are supported and 2 is
    // not.
    std::uint32_t bits = 0;
    for (std::uint32_t bit : {1u, 2u, 4u}) {
        bits |= contact.SupportsFeature(bit) ? bit : 0;
    }
    return bits;
}

// Keeps the stored order, because the tests use these texts to check the sorting as well as the
// content.
std::vector<std::string> LocationTexts(const BUDDY_::CBuddy& item) {
    std::vector<std::string> texts;
    for (const CNetworkLocation& location : item.GetLocations()) {
        texts.push_back(location.text);
    }
    return texts;
}

// What a channel update stores besides the presence, on one line: the voice settings, the password flag and the
// mode, whether locations may be shared, the locations and the one the channel is reached at first.
std::string ChannelFacts(const BUDDY_::CChannel& channel) {
    const CCodecParams codec = channel.GetCodecParams();
    std::ostringstream facts;
    // The int{} around the two frame fields makes them print as numbers, since a byte-wide integer
    // would be written to the stream as a character. The flags print as 0 or 1.
    facts << "talk " << channel.HasPriorityTalk() << ", " << channel.GetMaxMessageDuration() << " ms, opus "
          << codec.bitrate << '/' << codec.sampleRate << '/' << int{codec.frameMs} << '/' << int{codec.framesPerPacket}
          << "; password " << channel.HasPassword() << ", mode " << channel.GetChannelType() << "; locations "
          << channel.GetAllowLocations() << ':';
    for (const std::string& text : LocationTexts(channel)) {
        facts << ' ' << text << ',';
    }
    facts << " first " << channel.GetPrimaryLocation().text;
    return facts.str();
}

// Words are matched in any letter case and in any order, and a single text does as well as a list.
// Device and platform are found separately: "mobile" alone gives device 2 and platform 0, "ios"
// without a device word gives device 0 and platform 4. Every update sets all three values afresh,
// so the gateway flag of the first row is gone in the second.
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
    // Gives bob a device first, so that the zeros after the authorisation show the old value
    // cleared and not just the new words left unread.
    Deliver(m_pushes.ContactStatus("bob", "online", R"("platform":"desktop")"));
    Deliver(m_pushes.ContactStatus("bob", "Authorise", R"("platform":["mobile","android"])"));
    EXPECT_EQ(m_bob->GetStatusCode(), 0);
    EXPECT_EQ(m_bob->GetDevice(), 0);
    EXPECT_EQ(m_bob->GetPlatform(), 0);
}

// The bits of the named codecs are combined: "OPUS" and "amr" together give 5, which is 1 + 4. A
// missing member, or one that is neither a text nor a list, gives the same mask as "speex", 2,
// while an empty list means no codec at all and gives 0.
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

// When several bits are set, one of them decides the role. 130 is 128 + 2 and gives 4, the role of
// 128, and 6 is 4 + 2 and gives 3, the role of 2. With none of them set the role is 1.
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
    // Read after the last row has brought the role down to 1, so losing ownership must not clear
    // the owner's name.
    EXPECT_EQ(m_news->GetOwnerUser(), L"alice");
}

// Converting a floating-point value that does not fit an int is undefined in C++, so these numbers
// have to be limited before the conversion.
TEST_F(PresenceTest, NumbersBeyondTheirRangeAreHeldAtItsEnd) {
    Deliver(m_pushes.Command("status_update", R"("name":"news","status":"online","users_online":1e30,"v":-1e30)"));
    EXPECT_EQ(m_news->GetUsersOnline(), std::numeric_limits<int>::max());
    EXPECT_EQ(m_news->GetProtocolVersion(), std::numeric_limits<int>::min());
}

// The two permissions treat a missing word differently. Without "img" the fourth row keeps the 2
// of the row before it, while without "allow_text_messages" the third row falls back to 1. The
// text words are matched by exact case, so "Open" gives 1 where "open" gives 2, and a value that
// is no text, such as true, gives 1 as well.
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
    // Same user and this client's own key: the update is dropped before the sender check, which
    // would have logged a line about a status message.
    Deliver(test::NetworkPushes::StatusFromAnotherLocation("alice", m_ownKey, "online"));
    EXPECT_EQ(m_client.Calls("PrepareForcedSignOut"), 0u);
    EXPECT_EQ(Logged(L"status message"), 0u);

    // The name matches the account in any letter case, and the log line shows it as it was sent.
    // The different key is what marks another location.
    Deliver(test::NetworkPushes::StatusFromAnotherLocation("ALICE", m_registeredKey, "away"));
    EXPECT_EQ(m_client.Calls("PrepareForcedSignOut"), 1u);
    EXPECT_EQ(Logged(L"Signing out: kicked by ALICE from another location"), 1u);
    EXPECT_EQ(Logged(L"status message"), 0u);

    // An authorisation skips the test and then fails the sender check, as does another account.
    Deliver(test::NetworkPushes::StatusFromAnotherLocation("alice", m_registeredKey, "AUTHORISE"));
    Deliver({test::NetworkPushes::Body("status_update", R"("username":"bob","status":"online")"), "carol",
             test::SharedKeyPair(1024)});
    // Still the one sign-out from above: neither of the last two updates added to it, and bob
    // keeps status 0 because the update in his name was signed by carol.
    EXPECT_EQ(m_client.Calls("PrepareForcedSignOut"), 1u);
    EXPECT_EQ(Logged(L"Failed to verify signature of status message from user alice"), 1u);
    EXPECT_EQ(Logged(L"Failed to verify signature of status message from user bob"), 1u);
    EXPECT_EQ(m_bob->GetStatusCode(), 0);
}

// Role bits 4 give role 2, which asks for nothing; the step from there to role 3 while online asks
// for the admins once. The last update gives role 4 but comes from offline, so the count stays at
// 1.
TEST_F(PresenceTest, AdminsAreRequestedOnlyForARiseToModeratorWhileStayingOnline) {
    Deliver(m_pushes.ChannelStatus("news", "online", 3, R"("role":4)"));
    EXPECT_EQ(m_news->GetRole(), 2);
    Deliver(m_pushes.ChannelStatus("news", "online", 3, R"("role":2)"));
    EXPECT_EQ(m_news->GetRole(), 3);
    EXPECT_EQ(NeighbourCalls("admins:news"), 1u);

    // Gives the channel an admins object before it goes offline, so that the null below means it
    // was dropped.
    const auto admins = m_news->MakeAdmins();
    Deliver(m_pushes.ChannelStatus("news", "offline", 0, R"("role":2,"error":"banned")"));
    EXPECT_EQ(m_news->GetAdmins(), nullptr);
    EXPECT_EQ(m_news->GetStatusErrorText(), "banned");
    EXPECT_EQ(m_client.Calls("OnStatusChangeResult"), 1u);
    EXPECT_EQ(NeighbourCalls("kill:news"), 1u);
    // An update that carries no error also clears the "banned" left by the one before.
    Deliver(m_pushes.ChannelStatus("news", "online", 3, R"("role":128)"));
    EXPECT_EQ(m_news->GetRole(), 4);
    EXPECT_EQ(m_news->GetStatusErrorText(), "");
    EXPECT_EQ(NeighbourCalls("admins:news"), 1u);
}

// The message is signed with a key that the client does not have yet, so it is held. The offline
// update stores the key but releases nothing; the next online update releases the message although
// it carries no key itself, because the stored one is enough.
TEST_F(PresenceTest, AHeldChannelMessageWaitsForAnOnlineUpdateWithTheChannelsKey) {
    const auto newsKey = test::SharedKeyPair(1024);
    const std::string keyText = JsonEscapedString(newsKey->ExportPublicKey(true).c_str());
    Deliver({R"({"command":"message","message_id":"m1","codec":"opus"})", "news", newsKey, true});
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
    // Only the two numeric addresses are kept, and the smaller rank comes first although it was
    // listed later.
    Deliver(m_pushes.ContactStatus("bob", "online",
                                   R"("location":["127.0.0.1:5000 30","bob.example:1 5","127.0.0.1:5001 10",""])"));
    EXPECT_EQ(LocationTexts(*m_bob), (std::vector<std::string>{"127.0.0.1:5001 10", "127.0.0.1:5000 30"}));
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), 1u);

    // The location sent along with "offline" is not stored; the list ends up empty. Outgoing
    // tunnels are cancelled before incoming ones are removed, and the comparison checks that
    // order.
    Deliver(m_pushes.ContactStatus("bob", "offline", R"("location":["127.0.0.1:5000 30"])"));
    EXPECT_TRUE(m_bob->GetLocations().empty());
    EXPECT_EQ(NeighbourCalls(), (std::vector<std::string>{"cancelOut:bob", "removeIn:bob"}));
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), 2u);
    // Bob is offline already, so this update changes nothing that has to be reported and the count
    // stays at 2.
    Deliver(m_pushes.ContactStatus("bob", "offline", R"("language":"de")"));
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), 2u);

    Deliver(m_pushes.ContactStatus("bob", "busy", R"("location":["127.0.0.1:7 20","127.0.0.1:6 3"])"));
    EXPECT_EQ(LocationTexts(*m_bob), (std::vector<std::string>{"127.0.0.1:6 3", "127.0.0.1:7 20"}));
    EXPECT_EQ(m_client.Calls("OnContactUpdated"), 3u);
}

TEST_F(PresenceTest, AChannelUpdateStoresItsVoiceSettingsOptionsAndLocations) {
    // The duration arrives in seconds and is stored in milliseconds, so 30 becomes 30000. A
    // product too large for 32 bits is held at the end of the range: 4294968 * 1000 is 4294968000
    // and becomes 4294967295.
    const std::string voice = R"("settings":{"maxVoiceMessageDuration":30,"priorityTalk":true,"opusBitrate":24000,)"
                              R"("opusSampleRate":48000,"opusFrameSize":60,"opusFramesPerPacket":2})";
    // Rows run in order on one channel, each starting from what the rows before it left.
    const struct {
        const char* status;
        // Numbers too wide for a codec field lose their upper bits: 65537 - 65536 leaves 1 in the
        // 16-bit sample rate and 257 - 256 leaves 1 in the 8-bit frame size. Texts are read as
        // values here, so "true" sets priority talk and "3" counts as 3. Of two "settings" members
        // the later one counts, and its null leaves the stored settings as they were.
        std::string members;
        bool gateway;
        // In "channel_options" bit 1 is the password flag and the higher bits choose the mode: 2
        // gives mode 1, 6 (4 + 2) gives mode 2 and 11 (8 + 2 + 1) gives password 1 and mode 3. A
        // value that is not a whole JSON number is passed over: 5.0 would set the password flag if
        // it were read, yet the row keeps password 0 and mode 1.
        const char* facts;
        // How many calls the row itself adds. The last row also goes from online to offline, but
        // outside gateway mode, and so adds none.
        std::size_t extraChanged;
    } cases[] = {
        {"online", voice, false, "talk 1, 30000 ms, opus 24000/48000/60/2; password 0, mode 0; locations 0: first ", 0},
        // Missing members read as 0 and the codec's fields keep only their own widths.
        {"online",
         R"("settings":{"priorityTalk":"true","opusSampleRate":65537,"opusFrameSize":257,)"
         R"("opusFramesPerPacket":"3"})",
         false, "talk 1, 0 ms, opus 0/1/1/3; password 0, mode 0; locations 0: first ", 0},
        {"online", voice + R"(,"settings":null)", false,
         "talk 1, 0 ms, opus 0/1/1/3; password 0, mode 0; locations 0: first ", 0},
        {"online", R"("settings":{"maxVoiceMessageDuration":4294968})", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 0; locations 0: first ", 0},
        {"online", R"("channel_options":1)", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 1, mode 0; locations 0: first ", 0},
        {"online", R"("channel_options":6)", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 2; locations 0: first ", 0},
        {"online", R"("channel_options":11)", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 1, mode 3; locations 0: first ", 0},
        {"online", R"("channel_options":2)", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 0: first ", 0},
        {"online", R"("channel_options":5.0)", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 0: first ", 0},
        {"online", R"("channel_options":"1","allow_locations":true)", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 1: first ", 0},
        // Sorted by rank, names and empty texts skipped, and the lowest rank is where the channel is reached.
        {"online", R"("location":["127.0.0.1:5000 30","127.0.0.1:5001 10","news.example:1 5",""])", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 0: 127.0.0.1:5001 10, "
         "127.0.0.1:5000 30, first 127.0.0.1:5001 10",
         0},
        // Of two equal ranks the first listed is reached first.
        {"online", R"("location":["127.0.0.1:6001 20","127.0.0.1:6000 20"],"allow_locations":"true")", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 1: 127.0.0.1:6001 20, "
         "127.0.0.1:6000 20, first 127.0.0.1:6001 20",
         0},
        // A list with nothing readable keeps the last one; gateway mode does not matter while online.
        {"online", R"("location":["news.example:1 5"],"allow_locations":true)", true,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 1: 127.0.0.1:6001 20, "
         "127.0.0.1:6000 20, first 127.0.0.1:6001 20",
         0},
        // Going offline keeps the locations and their permission; in gateway mode the controller hears of it,
        // but only when the channel was not offline already.
        {"offline", R"("allow_locations":false)", true,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 1: 127.0.0.1:6001 20, "
         "127.0.0.1:6000 20, first 127.0.0.1:6001 20",
         1},
        {"offline", "", true,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 1: 127.0.0.1:6001 20, "
         "127.0.0.1:6000 20, first 127.0.0.1:6001 20",
         0},
        {"online", "", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 0: 127.0.0.1:6001 20, "
         "127.0.0.1:6000 20, first 127.0.0.1:6001 20",
         0},
        {"offline", "", false,
         "talk 0, 4294967295 ms, opus 0/0/0/0; password 0, mode 1; locations 0: 127.0.0.1:6001 20, "
         "127.0.0.1:6000 20, first 127.0.0.1:6001 20",
         0},
    };
    for (const auto& c : cases) {
        // The brackets are needed: `c.status + " "` would add two character pointers, which does
        // not compile, while `" " + c.members` is a std::string.
        SCOPED_TRACE(c.status + (" " + c.members));
        m_client.SetResult("IsGatewayMode", c.gateway);
        const std::size_t extraChanged = m_client.Calls("OnContactExtraChanged");
        Deliver(m_pushes.ChannelStatus("news", c.status, 3, c.members));
        EXPECT_EQ(ChannelFacts(*m_news), c.facts);
        EXPECT_EQ(m_client.Calls("OnContactExtraChanged") - extraChanged, c.extraChanged);
    }
}

TEST_F(PresenceTest, AContactUpdateStoresItsPermissionsFeaturesKeyAndMessage) {
    const auto key = test::SharedKeyPair(1024);
    const std::string keyText = key->ExportPublicKey(true);
    // The contact's stored values on one line; the contact holds the extra status value 9 before each row.
    const auto facts = [&] {
        std::ostringstream line;
        const auto stored = m_bob->GetPublicKey();
        // Compared by exported text, since the contact holds a key object of its own that was
        // loaded from the update. "other" is expected in no row and would show that a wrong key
        // had been stored.
        const std::string keyWord = !stored ? "none" : stored->ExportPublicKey(true) == keyText ? "known" : "other";
        line << "images " << m_bob->GetImagePermission() << ", at " << m_bob->GetPrimaryLocation().text << ", features "
             << m_bob->HasFeature1() << m_bob->HasFeature2() << m_bob->HasFeature4() << " texts "
             << m_bob->CanReceive(BUDDY_::kMessageKindText) << ", cr " << m_bob->GetCr() << ", key " << keyWord
             << ", extra " << m_bob->GetStatusExtra() << ", \"" << WideToUtf8(m_bob->GetStatusInfo().text) << '"';
        return line.str();
    };
    const struct {
        const char* status;
        // The message text goes through two rounds of unescaping. The JSON reader turns
        // `\\\"home\\\" \\/` into `\"home\" \/`, and the second round turns that into `"home" /`.
        // The key in the same row is a number, which is skipped, so the key from the "headphones"
        // row stays.
        std::string members;
        const char* facts;
    } cases[] = {
        {"online", R"("images":true,"alt_location":"127.0.0.1:6000 20","f":512,"df":0,"cr":7)",
         R"(images 2, at 127.0.0.1:6000 20, features 000 texts 1, cr 7, key none, extra 0, "")"},
        // Only the boolean true lets images in; a missing alternative location clears it.
        {"busy", R"("images":"true","f":519,"df":512,"cr":-1)",
         R"(images 1, at , features 111 texts 0, cr 0, key none, extra 0, "")"},
        // Standby keeps the extra status value, and so does going offline, which leaves the image permission.
        {"standby", R"("images":true,"alt_location":"bob.example:1 20","f":512)",
         R"(images 2, at , features 000 texts 1, cr 0, key none, extra 9, "")"},
        {"offline", R"("images":false,"alt_location":"127.0.0.1:6001","f":7,"cr":4)",
         R"(images 2, at 127.0.0.1:6001, features 111 texts 0, cr 4, key none, extra 9, "")"},
        {"headphones", R"("public_key":")" + JsonEscapedString(keyText.c_str()) + '"',
         R"(images 1, at , features 000 texts 0, cr 0, key known, extra 0, "")"},
        // A key that does not load is skipped and the rest of the update applies.
        {"away", R"("public_key":"not a key","cr":3,"f":512,"images":true)",
         R"(images 2, at , features 000 texts 1, cr 3, key known, extra 0, "")"},
        // Unescaped once more after the JSON reader, and kept in UTF-16.
        {"online", R"("public_key":42,"status_message":"at \\\"home\\\" \\/ caf\u00e9")",
         "images 1, at , features 000 texts 0, cr 0, key known, extra 0, \"at \"home\" / caf\xc3\xa9\""},
        // Offline, and the same for an authorisation, carries no message.
        {"offline", R"("status_message":"gone")",
         R"(images 1, at , features 000 texts 0, cr 0, key known, extra 9, "")"},
        {"authorise", R"("status_message":"let me in")",
         R"(images 1, at , features 000 texts 0, cr 0, key known, extra 9, "")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status + (" " + c.members));
        // Set again before each row because updates such as "online" and "busy" bring it to 0.
        // Without this, a later "offline" row could not show that the value is kept.
        m_bob->SetStatusExtra(9);
        Deliver(m_pushes.ContactStatus("bob", c.status, c.members));
        EXPECT_EQ(facts(), c.facts);
    }
}

TEST_F(PresenceTest, OnlyEchoAndVoicesAreAskedForAndAnUnknownItemStillSetsTheConnectionId) {
    // The controller makes a contact of these names when asked.
    const std::set<std::string> known = {"Echo"};
    // The item is added while the update is still being handled, so the same update can find it
    // and store its status. "voices" is asked for too but not known here, which leaves it without
    // an item.
    m_client.On("CheckUnknownContact", [&](const std::string& name, const bool&, const bool&) {
        if (known.count(name) != 0) {
            m_list->AddItem(m_list->NewBuddy(Utf8ToWide(name)));
        }
    });
    // Names are trimmed before they are used, so " Echo " is asked for as "Echo". "ECHO" then
    // finds that contact in any letter case and is not asked for again. "echoes" shows that the
    // whole name has to match, and the channel "voices" that the question is for contacts alone.
    const struct {
        bool channel;
        const char* name;
        const char* status;
        const char* asked;
        bool stored;
    } cases[] = {
        {false, "voices", "online", "voices", false},
        {false, " Echo ", "online", "Echo", true},
        {false, "ECHO", "away", "", true},
        {false, "echoes", "online", "", false},
        {false, "carol", "online", "", false},
        {true, "voices", "online", "", false},
        {true, "ghost", "online", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t asked = m_client.Calls("CheckUnknownContact");
        const std::size_t updates = m_client.Calls("OnContactUpdated");
        const std::string cid =
            Deliver(c.channel ? m_pushes.ChannelStatus(c.name, c.status, 4) : m_pushes.ContactStatus(c.name, c.status));
        EXPECT_EQ(std::get<0>(m_client.LastArgs<std::string>("SetLastConnectionId")), cid);
        // Asserted and not just expected, because the arguments of the last call are read next and
        // would otherwise belong to an earlier row.
        ASSERT_EQ(m_client.Calls("CheckUnknownContact") - asked, *c.asked ? 1u : 0u);
        if (*c.asked) {
            const auto arguments = m_client.LastArgs<std::string, bool, bool>("CheckUnknownContact");
            EXPECT_EQ(arguments, std::make_tuple(std::string(c.asked), false, false));
        }
        const std::wstring name = TrimSpaces(Utf8ToWide(c.name));
        const auto item = c.channel ? m_list->FindMultiUserItem(name) : m_list->FindBuddy(name);
        // Stops the test on a difference, since the item is used below whenever the row expects
        // one.
        ASSERT_EQ(item != nullptr, c.stored);
        EXPECT_EQ(m_client.Calls("OnContactUpdated") - updates, c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(std::static_pointer_cast<BUDDY_::CBuddy>(item)->GetStatusCode(), StatusCodeFromText(c.status));
        }
    }
}

TEST_F(PresenceTest, TheEmergencyButtonChannelComingOnlineFetchesItsEmergencies) {
    bool manager = false;
    ASSERT_TRUE(m_list->ApplyServerList(
        R"({"contact_list":[{"name":"news","channel":true}],"settings":{"emergencyButtonChannelName":"news"}})",
        manager));
    // Looked up again after the list was applied, so that the test does not rely on m_news still
    // being the object in the list.
    const auto news = std::dynamic_pointer_cast<BUDDY_::CChannel>(m_list->FindMultiUserItem(L"news"));
    ASSERT_NE(news, nullptr);
    Deliver(m_pushes.ChannelStatus("news", "online", 1));
    // The channel is online already, so this update must not fetch the emergencies a second time.
    Deliver(m_pushes.ChannelStatus("news", "online", 2));
    EXPECT_EQ(NeighbourCalls("emergencies:news"), 1u);
}

}  // namespace
