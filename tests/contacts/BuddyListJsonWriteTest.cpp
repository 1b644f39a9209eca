/*
 * Checks the JSON text the contact list writes for its local cache and how that text reads back.
 * The usual path is to read a service list or build items by hand, write the cache, read it into
 * the list again, and compare either the items or the bytes of a second writing. Since an
 * unchanged list has to give the same bytes each time, a golden file fixes the member order, the
 * escaping and the normalised values. The last tests cover the channel password, which is stored
 * protected in the cache but sent to the service in the clear.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CCrosslinkManager.h"
#include "contacts/CHiddenGroup.h"
#include "contacts/CrosslinkInfo.h"
#include "platform/system/Json.h"
#include "tests/contacts/BuddyListFixture.h"
#include "tests/support/TempFolder.h"

namespace {

// A list as the service sends it: other member order, white space, plain ignore entries, values to be normalised.
const char kServiceList[] = R"({
  "listhash": "h", "clts": 42, "settings": {"a": 1}, "manager": true, "gateway": true, "map_viewer": 1,
  "full_name": "Me", "job_title": "Boss", "company_profile": {"company_name": "Acme"}, "crosslinks": [],
  "channels_settings": [{"channel": "team", "settings": {"no_disconnect": false}}],
  "##disconnected_groups##": ["Team"], "v": 2,
  "contact_list": [
    {"name": "anna", "full_name": "Anna A", "job_title": "Lead", "profile_ts": 5, "tags": ["team"]},
    {"name": "bert", "awaiting_auth": true},
    {"name": "ops", "channel": "true", "connected": "false", "images": false, "passhash": "h1", "mcu": ["Cleo"]}
  ],
  "ignore_list": ["spam"]
})";

// Opened in binary mode so that no line ends are converted before the byte comparison. A file that
// cannot be opened gives an empty text, which then shows up as a mismatch with the golden text.
std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(TALVIK_CONTACTS_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class BuddyListJsonWrite : public test::BuddyListFixture {
protected:
    // The base comes first, as it makes the list. The protocol version is set because it decides
    // whether the written list carries a version, and so how its passwords are read back.
    void SetUp() override {
        BuddyListFixture::SetUp();
        m_client.SetResult("GetUsername", std::string("me"));
        m_client.SetResult("GetProtocolVersion", 2);
    }

    bool Read(const std::string& text) {
        bool manager = false;
        return m_list->ApplyServerList(text, manager);
    }

    // With both flags true this is the text for the local cache; the list for the service is
    // written with both false.
    std::string WriteCache() {
        std::string text;
        EXPECT_TRUE(m_list->WriteCacheJson(text, true, true));
        return text;
    }

    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name) {
        return std::dynamic_pointer_cast<BUDDY_::CChannel>(m_list->FindMultiUserItem(name));
    }

    test::IsolatedRoot m_root;
};

TEST_F(BuddyListJsonWrite, TheCacheTextIsTheGoldenText) {
    ASSERT_TRUE(Read(kServiceList));
    // Gains, favourites and local mutes are missing from the service's text, so they are set by
    // hand to bring them into the golden text too.
    m_list->SetAmplification(L"anna", 3);
    m_list->GetFavourites()->AddMember(m_list->FindBuddy(L"anna"));
    m_list->SetMuted(true, L"dave", false, true);
    m_list->SetMuted(true, L"ops", true, true);
    EXPECT_EQ(WriteCache(), ReadFixture("cache-list.json"));
}

TEST_F(BuddyListJsonWrite, TheFavouritesAreWrittenInTheUsersOrderAndReadBackInIt) {
    ASSERT_TRUE(Read(kServiceList));
    const auto favourites = m_list->GetFavourites();
    favourites->AddMember(m_list->FindBuddy(L"anna"));
    favourites->AddMember(m_list->FindBuddy(L"bert"));
    // Moves bert to the front. The order bert, anna differs from the order of the entries, so it
    // cannot come out right by chance.
    favourites->AddMembersAndResort({m_list->FindBuddy(L"bert")}, 0);
    const std::string text = WriteCache();
    // Clears the list first, so that the order found afterwards can only come from the text.
    m_list->Reset(true);
    ASSERT_TRUE(Read(text));
    std::vector<std::wstring> names;
    for (const auto& member : m_list->GetFavourites()->GetMembers()) {
        names.push_back(member->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"bert", L"anna"}));
}

// The golden text must survive being read and written, and then once more, so repeated starts from
// the cache do not change it bit by bit.
TEST_F(BuddyListJsonWrite, WriteReadWriteGivesTheSameBytes) {
    const std::string golden = ReadFixture("cache-list.json");
    ASSERT_TRUE(Read(golden));
    const std::string written = WriteCache();
    EXPECT_EQ(written, golden);
    ASSERT_TRUE(Read(written));
    EXPECT_EQ(WriteCache(), golden);
}

// A second entry of one name is left out, but its tag has already made a group; the kept entry has no tag. The
// cache must not name that group among the disconnected ones, or reading the cache back would write another text.
TEST_F(BuddyListJsonWrite, AGroupMadeOnlyByALeftOutEntryIsNotNamedDisconnected) {
    ASSERT_TRUE(Read(R"({"contact_list":[{"name":"anna"},{"name":"anna","tags":["team"]},
        {"name":"bert","tags":["crew"]}],"settings":{},"##disconnected_groups##":["team","crew"],
        "channels_settings":[{"channel":"team","settings":{"no_disconnect":false}},
                             {"channel":"crew","settings":{"no_disconnect":false}}]})"));
    const std::string first = WriteCache();
    Json::Value written;
    ASSERT_TRUE(plat::ParseJson(first, written, nullptr, plat::JsonSyntax::kStrict)) << first;
    // Both groups were named as disconnected in the text, but "team" has no member among the kept
    // entries, which leaves "crew" alone.
    ASSERT_EQ(written["##disconnected_groups##"].size(), 1u) << first;
    EXPECT_EQ(written["##disconnected_groups##"][0].asString(), "crew");
    ASSERT_TRUE(Read(first));
    EXPECT_EQ(WriteCache(), first);
}

TEST_F(BuddyListJsonWrite, TextsWithQuotesBackslashesSlashesAndLineFeedsReadBackUnchanged) {
    // Holds a backslash followed by the letter n as well as a real line feed, so an escape that
    // confuses the two changes the id. The JSON below spells the same id with escapes.
    const std::string linkId = "l\"i\\n/k\n";
    ASSERT_TRUE(
        Read(R"({"contact_list":[],"settings":{},"channels_settings":[],"crosslinks":[{"id":"l\"i\\n/k\n"}]})"));
    const auto link = m_list->GetCrosslinkManager()->FindById(linkId);
    ASSERT_NE(link, nullptr);
    const std::wstring name = L"o\"p\\s/x\n";
    const auto channel = m_list->AddChannel(name, 1, "h\"a\\s/h\n", "");
    channel->SetCrosslink(link);
    channel->SetSharedWith({link});
    channel->AddUserMutedLocally(L"m\\\"u\\/t\n");
    const auto contact = AddContact(L"a\"n\\n/a\n");
    contact->SetFullName(L"F\"u\\l/l\n");
    contact->SetTags({L"t\"a\\g/\n"});

    const std::string text = WriteCache();
    Json::Value written;
    ASSERT_TRUE(plat::ParseJson(text, written, nullptr, plat::JsonSyntax::kStrict)) << text;
    // The channel and the contact; the contact's tag adds no entry for its group.
    ASSERT_EQ(written["contact_list"].size(), 2u) << text;
    ASSERT_TRUE(Read(text));

    // Looked up anew, because the pointers from before the read would show the old objects and not
    // what the text carried.
    const auto readContact = m_list->FindBuddy(L"a\"n\\n/a\n");
    ASSERT_NE(readContact, nullptr) << text;
    EXPECT_EQ(readContact->GetFullName(), L"F\"u\\l/l\n");
    EXPECT_EQ(readContact->GetTags(), BUDDY_::CBuddy::Tags{L"t\"a\\g/\n"});
    EXPECT_NE(m_list->FindGroup(L"t\"a\\g/\n"), nullptr);
    const auto readChannel = Channel(name);
    ASSERT_NE(readChannel, nullptr) << text;
    EXPECT_EQ(readChannel->GetPasswordHash(), "h\"a\\s/h\n");
    ASSERT_NE(readChannel->GetCrosslink(), nullptr) << text;
    EXPECT_EQ(readChannel->GetCrosslink()->id, linkId);
    EXPECT_TRUE(readChannel->IsSharedWith(linkId));
    EXPECT_TRUE(readChannel->IsUserMutedLocally(L"m\\\"u\\/t\n"));
    EXPECT_EQ(WriteCache(), text);
}

// Runs once with a version in the text and once without. Under protocol 1 no "v" is written, so
// the reader treats the list as unversioned: the secured password still comes back, but the hash
// "hash" does not and reads as empty.
TEST_F(BuddyListJsonWrite, TheSecuredPasswordIsStoredProtectedAndReadsBackEqual) {
    const std::string secret = "cl3ar-s3cret";
    for (const int version : {2, 1}) {
        m_client.SetResult("GetProtocolVersion", version);
        m_list->AddChannel(L"ops", 1, "hash", secret);
        const std::string text = WriteCache();
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
        ASSERT_TRUE(Read(text));
        EXPECT_EQ(Channel(L"ops")->GetSecuredPassword(), secret) << version;
        EXPECT_EQ(Channel(L"ops")->GetPasswordHash(), version == 1 ? "" : "hash");
        EXPECT_EQ(text.find("\"v\":") != std::string::npos, version != 1) << text;

        // The service's list carries it in the clear; the list sent to it too.
        std::string sent;
        m_list->WriteCacheJson(sent, false, false);
        EXPECT_NE(sent.find(secret), std::string::npos) << sent;
        // Takes the channel away, so that the second round starts with an empty list and adds its
        // own.
        m_list->Reset(true);
    }
}

// The protected form is bound to the channel's name: under another name the list still reads and
// the channel is made, but its password comes out empty.
TEST_F(BuddyListJsonWrite, AProtectedPasswordOpensOnlyInTheChannelItWasWrittenFor) {
    m_list->AddChannel(L"ops", 1, "", "s3cret");
    std::string text = WriteCache();
    const auto at = text.find(R"("name":"ops")");
    ASSERT_NE(at, std::string::npos);
    // The 12 characters are exactly "name":"ops" with its quotes, and the new name is as long, so
    // the rest of the text, the protected password included, stays as written.
    text.replace(at, 12, R"("name":"eng")");
    ASSERT_TRUE(Read(text));
    EXPECT_EQ(Channel(L"eng")->GetSecuredPassword(), "");
}

}  // namespace
