/*
 * Covers the list of login servers that CLSManager keeps in memory and in a JSON file, and the
 * CLSIterator that walks a copy of it. The manager starts from the login address in its source,
 * adds the entries of a usable file, and then changes through downloads, resets and reported
 * results. Downloads, resets and SaveConfig write the file, whereas loading and results leave it
 * alone. The file's path follows the display name, and a change of path is what triggers a reload.
 * Tests therefore set the source first and then read the list through snapshots, the file and the
 * log.
 */
#include "net/CLSManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/CLSIterator.h"
#include "net/LoadServerSource.h"
#include "platform/system/Json.h"
#include "tests/net/LoadServerFixture.h"
#include "tests/support/FileBytes.h"

namespace {

using AddressList = std::vector<std::string>;

const std::wstring kDisplayName = L"talvik Acme Cloud";

class CLSManagerTest : public test::LoadServerFixture {
protected:
    // The source is filled before a manager exists, because the manager resolves the login address
    // while it is being constructed.
    CLSManagerTest() {
        m_source->loginAddress.Set("login.test:5222");
        m_source->displayName.Set(kDisplayName);
    }

    // The manager shares the source with the fixture, so a test can change the login address or
    // display name later and the manager sees it. It is held by shared_ptr because CLSIterator
    // takes it that way.
    std::shared_ptr<CLSManager> MakeManager() { return std::make_shared<CLSManager>(m_source, &m_log); }

    // The resolvable entries of the manager's list, in order, as an iterator sees them.
    static AddressList Listed(CLSManager& manager) {
        std::vector<CNetworkLocation> snapshot;
        manager.Snapshot(snapshot);
        return Addresses(snapshot);
    }

    // Writes the list file of the settings folder `displayName`, making the folder first.
    void WriteList(std::string_view bytes, const std::wstring& displayName = kDisplayName) {
        // Succeeds as well when the folder exists already, which lets one test write the file many
        // times.
        std::filesystem::create_directories(ListFile(displayName).parent_path());
        test::WriteFileBytes(ListFile(displayName), bytes);
    }
    std::string ReadList() const { return test::ReadFileBytes(ListFile(kDisplayName)); }

    // Counts the entries that contain the text and have exactly this level. A shorter text matches
    // more entries: "New downloaded ls " finds four where the full line finds one.
    std::size_t Logged(const std::wstring& line, int level) const {
        std::size_t count = 0;
        for (const auto& entry : m_sink->Entries()) {
            count += entry.line.find(line) != std::wstring::npos && entry.level == level ? 1 : 0;
        }
        return count;
    }

    // Shared with each manager a test makes, so a value set here reaches managers that already
    // exist.
    std::shared_ptr<LoadServerSource> m_source = std::make_shared<LoadServerSource>();
};

TEST_F(CLSManagerTest, ADownloadedListIsWrittenAsOneLineWithTheLoginAddressFirst) {
    auto manager = MakeManager();
    CNetworkLocation unnamed = Location("10.0.0.4:7000");
    unnamed.text.clear();

    manager->SetDownloaded(Location("login.test:5222"),
                           {Location("10.0.0.2:5222"), Location("10.0.0.1:5222"), Location("10.0.0.3:6000"), unnamed},
                           false);

    EXPECT_EQ(ReadList(),
              "{\"primary\":\"login.test:5222\",\"secondary\":[\"login.test:5222\",\"10.0.0.2:5222\","
              "\"10.0.0.3:6000\",\"10.0.0.4:7000\"]}");
    // Only the owner may read or write the file.
    EXPECT_EQ(test::FileMode(ListFile(kDisplayName)), 0600u);
    EXPECT_EQ(manager->GetCurrentAddress(), "10.0.0.1:5222");
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.1:5222", "10.0.0.2:5222", "10.0.0.3:6000", "10.0.0.4:7000"}));
    EXPECT_EQ(Logged(L"SetDownloaded for login.test:5222(10.0.0.1:5222)", 0), 1u);
    EXPECT_EQ(Logged(L"New downloaded ls 10.0.0.2:5222(10.0.0.2:5222)", 0), 1u);
    EXPECT_EQ(Logged(L"New downloaded ls ", 0), 4u);
    EXPECT_EQ(Logged(L"#2 ls list already contains addr 10.0.0.1:5222(10.0.0.1:5222)", 0), 1u);
    EXPECT_EQ(Logged(L"SetDownloaded ls list: 1+4 => 4", 0), 1u);
}

// The last argument marks the server as discovered. Such a list is used for as long as the manager
// lives but not saved: the empty object has no primary, so a later manager starts from the login
// address alone.
TEST_F(CLSManagerTest, ADownloadWhileDiscoveredWritesAnEmptyObjectAndKeepsTheListInMemory) {
    auto manager = MakeManager();
    manager->SetDownloaded(Location("login.test:5222"), {Location("10.0.0.2:5222")}, true);

    EXPECT_EQ(ReadList(), "{}");
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.1:5222", "10.0.0.2:5222"}));
    // A new manager reads nothing from it.
    EXPECT_EQ(Listed(*MakeManager()), (AddressList{"10.0.0.1:5222"}));
}

TEST_F(CLSManagerTest, AddressTextsAreEscapedSoTheFileStaysJson) {
    // Written without escaping, the quotes and brackets in this text would end the string early
    // and add a member "x" to the file. The parsed file must have exactly the two expected members
    // and give the text back unchanged.
    m_source->loginAddress.Set("login\"],\"x\":[\"\\:1");
    auto manager = MakeManager();
    manager->SaveConfig();

    Json::Value root;
    ASSERT_TRUE(plat::ParseJson(ReadList(), root)) << ReadList();
    EXPECT_EQ(root.getMemberNames(), (std::vector<std::string>{"primary", "secondary"}));
    EXPECT_EQ(root["primary"].asString(), "login\"],\"x\":[\"\\:1");
    ASSERT_EQ(root["secondary"].size(), 1u);
    EXPECT_EQ(root["secondary"][0].asString(), "login\"],\"x\":[\"\\:1");
}

TEST_F(CLSManagerTest, ASavedListFollowsTheLoginAddressAndSkipsWhatDoesNotResolve) {
    const std::string saved =
        "{\"primary\":\"login.test:5222\",\"secondary\":[\"login.test:5222\",\"10.0.0.2:5222\",7,"
        "\"nowhere.test:5222\",\"10.0.0.3\",\"TCP 10.0.0.1:5222\",\"10.0.0.3:6000\",\"10.0.0.2:5222\"]}";
    WriteList(saved);
    auto manager = MakeManager();

    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.1:5222", "10.0.0.2:5222", "10.0.0.3:6000"}));
    EXPECT_EQ(Logged(L"ls list already contains addr login.test:5222", 2), 1u);
    EXPECT_EQ(Logged(L"ls list already contains addr TCP 10.0.0.1:5222", 2), 1u);
    EXPECT_EQ(Logged(L"ls list already contains addr 10.0.0.2:5222", 2), 1u);
    EXPECT_EQ(Logged(L"failed to resolve loaded ls nowhere.test:5222", 2), 1u);
    // Resolved, but to port 0.
    EXPECT_EQ(Logged(L"failed to resolve loaded ls 10.0.0.3", 2), 1u);
    // Loading writes nothing.
    EXPECT_EQ(ReadList(), saved);
}

// A file is used as a whole or not at all: it has to be at most 65535 bytes of valid JSON, an
// object whose primary is this login's address regardless of case, and whose secondary is an
// array. The size cases pad a usable file with trailing spaces, which JSON allows, so that size
// alone decides. The "not JSON" case just loses its closing brace.
TEST_F(CLSManagerTest, OnlyAFileOfTheRightSizeAndShapeForThisLoginIsRead) {
    const std::string list = ",\"secondary\":[\"10.0.0.2:5222\"]}";
    const std::string usable = "{\"primary\":\"login.test:5222\"" + list;
    const struct {
        const char* name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"usable", usable, true},
        {"byte-order mark", "\xEF\xBB\xBF" + usable, true},
        {"primary in other case", "{\"primary\":\"LOGIN.Test:5222\"" + list, true},
        {"largest readable", usable + std::string(65535 - usable.size(), ' '), true},
        {"one byte too large", usable + std::string(65536 - usable.size(), ' '), false},
        {"another server", "{\"primary\":\"second.test:5222\"" + list, false},
        {"primary not a string", "{\"primary\":5" + list, false},
        {"no primary", "{\"other\":\"login.test:5222\"" + list, false},
        {"secondary not an array", "{\"primary\":\"login.test:5222\",\"secondary\":\"10.0.0.2:5222\"}", false},
        {"no secondary", "{\"primary\":\"login.test:5222\",\"second\":[\"10.0.0.2:5222\"]}", false},
        {"an array", "[\"login.test:5222\",\"10.0.0.2:5222\"]", false},
        {"not JSON", usable.substr(0, usable.size() - 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteList(c.bytes);
        // A rejected file is no error for the caller; the list then holds the login address alone.
        const AddressList expected =
            c.read ? AddressList{"10.0.0.1:5222", "10.0.0.2:5222"} : AddressList{"10.0.0.1:5222"};
        // Each case needs a new manager, since an existing one would not read the same path again.
        EXPECT_EQ(Listed(*MakeManager()), expected);
    }
}

TEST_F(CLSManagerTest, TheListIsReloadedOnlyWhenTheFilesPathChanges) {
    auto manager = MakeManager();
    // This first look finds no file but settles the path, so the file written next goes unnoticed.
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.1:5222"}));
    WriteList("{\"primary\":\"login.test:5222\",\"secondary\":[\"10.0.0.2:5222\"]}");
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.1:5222"})) << "same path, no reload";

    WriteList("{\"primary\":\"login.test:5222\",\"secondary\":[\"10.0.0.3:5222\"]}", L"OrvanTeam Acme");
    // The new name leads to another path, and the next access loads the file there. It has to be
    // written before that access, or the manager would settle on a missing file as above.
    m_source->displayName.Set(L"OrvanTeam Acme");
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.1:5222", "10.0.0.3:5222"}));
    EXPECT_EQ(manager->GetConfigPath(), ListFile(L"OrvanTeam Acme").wstring());
}

// The flag tells whether the connection failed: false moves the address to the front, so it is
// tried first next time, and true moves it to the back. The other entries keep their order.
TEST_F(CLSManagerTest, ResultsMoveAnAddressToTheFrontOrTheBackWithoutWriting) {
    auto manager = MakeManager();
    manager->SetDownloaded(Location("login.test:5222"), {Location("10.0.0.2:5222"), Location("10.0.0.3:5222")}, false);
    // Kept for the comparison at the end, which shows that none of the results touched the file.
    const std::string written = ReadList();

    manager->OnResult(Location("10.0.0.3:5222"), false);
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.3:5222", "10.0.0.1:5222", "10.0.0.2:5222"}));
    manager->OnResult(Location("10.0.0.3:5222"), true);
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.1:5222", "10.0.0.2:5222", "10.0.0.3:5222"}));
    EXPECT_EQ(Logged(L"ls 10.0.0.3:5222 has failed, move back", 2), 1u);
    // An address not in the list is added where the result puts it.
    manager->OnResult(Location("10.0.0.4:5222"), false);
    EXPECT_EQ(manager->GetCurrentAddress(), "10.0.0.4:5222");
    // Equality is by address, port and TCP flag: a UDP location is another entry.
    CNetworkLocation udp = Location("10.0.0.1:5222");
    udp.tcp = false;
    manager->OnResult(udp, true);
    EXPECT_EQ(Listed(*manager),
              (AddressList{"10.0.0.4:5222", "10.0.0.1:5222", "10.0.0.2:5222", "10.0.0.3:5222", "10.0.0.1:5222"}));
    EXPECT_EQ(ReadList(), written);
}

// With one entry, front and back are the same place, so the list does not change, but the failure
// is still logged. The log line gives the resolved address although the result was reported for
// login.test.
TEST_F(CLSManagerTest, AFailureOfTheOnlyEntryLeavesTheListAsItWas) {
    auto manager = MakeManager();
    manager->OnResult(Location("login.test:5222"), true);
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.1:5222"}));
    EXPECT_EQ(Logged(L"ls 10.0.0.1:5222 has failed, move back", 2), 1u);
}

TEST_F(CLSManagerTest, ResetToLoginReplacesTheListAndAnUnresolvableLoginIsKeptUnresolved) {
    auto manager = MakeManager();
    manager->SetDownloaded(Location("login.test:5222"), {Location("10.0.0.2:5222")}, false);

    m_source->loginAddress.Set("second.test:443");
    manager->ResetToLogin(true);
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.2:443"}));
    EXPECT_EQ(ReadList(), "{}");

    m_source->loginAddress.Set("nowhere.test:443");
    manager->ResetToLogin(true);
    EXPECT_EQ(Logged(L"Failed to resolve changed server nowhere.test:443 (nowhere.test:443) from new config, "
                     L"get ready to 0.0",
                     2),
              1u);
    EXPECT_EQ(manager->GetCurrentAddress(), "0.0.0.0:0");
    EXPECT_TRUE(Listed(*manager).empty());
    // The discovered flag fell back with the failure, so the file names the address.
    EXPECT_EQ(ReadList(), "{\"primary\":\"nowhere.test:443\",\"secondary\":[\"nowhere.test:443\"]}");
}

TEST_F(CLSManagerTest, AnUnresolvableLoginIsSkippedUntilItResolves) {
    m_source->loginAddress.Set("late.test:5222");
    auto manager = MakeManager();
    EXPECT_EQ(Logged(L"failed to resolve config server late.test:5222, get ready to 0.0", 2), 1u);
    EXPECT_EQ(manager->GetCurrentAddress(), "0.0.0.0:0");
    EXPECT_TRUE(Listed(*manager).empty());

    // The name becomes known only after the manager was built. Taking a snapshot resolves the
    // pending entry again, so the address turns up without a reset or a new manager.
    m_resolver.Add("late.test", "10.0.0.5");
    std::vector<CNetworkLocation> snapshot;
    manager->Snapshot(snapshot);
    ASSERT_EQ(Addresses(snapshot), (AddressList{"10.0.0.5:5222"}));
    EXPECT_TRUE(snapshot[0].tcp);
    // The list itself keeps the entry as it was.
    EXPECT_EQ(manager->GetCurrentAddress(), "0.0.0.0:0");
}

TEST_F(CLSManagerTest, AnIteratorWalksItsSnapshotAndLogsOnlyAroundFailures) {
    auto manager = MakeManager();
    manager->SetDownloaded(Location("login.test:5222"), {Location("10.0.0.2:5222"), Location("10.0.0.3:5222")}, false);
    CLSIterator iterator(manager, &m_log);
    // Replaces the manager's list after the iterator took its copy, so the walk below must still
    // yield the three old addresses.
    manager->SetDownloaded(Location("10.0.0.4:5222"), {}, false);

    AddressList walked;
    while (!iterator.AtEnd()) {
        walked.push_back(Addresses({iterator.Next()})[0]);
    }
    EXPECT_EQ(walked, (AddressList{"10.0.0.1:5222", "10.0.0.2:5222", "10.0.0.3:5222"})) << "its own snapshot";
    // Stepping past the end is allowed and yields a blank location, so a caller has to ask AtEnd
    // to tell it from a real entry.
    const CNetworkLocation past = iterator.Next();
    EXPECT_TRUE(past.text.empty());
    EXPECT_EQ(Addresses({past}), (AddressList{"0.0.0.0:0"}));

    // Making the manager and the downloads have logged already, so only growth from here on
    // counts.
    const std::size_t before = m_sink->Entries().size();
    iterator.ReportResult(Location("10.0.0.1:5222"), false);
    EXPECT_EQ(m_sink->Entries().size(), before) << "a first success logs nothing";
    iterator.ReportResult(Location("10.0.0.1:5222"), true);
    EXPECT_EQ(Logged(L"ls 10.0.0.1:5222 result FAILED", 2), 1u);
    // A success is worth a log line only when it follows a failure, as here; repeating it stays
    // silent.
    iterator.ReportResult(Location("10.0.0.2:5222"), false);
    EXPECT_EQ(Logged(L"ls 10.0.0.2:5222 result ok", 0), 1u);
    iterator.ReportResult(Location("10.0.0.2:5222"), false);
    EXPECT_EQ(Logged(L"ls 10.0.0.2:5222 result ok", 0), 1u) << "a success after a success logs nothing";
    EXPECT_EQ(Listed(*manager), (AddressList{"10.0.0.2:5222", "10.0.0.4:5222", "10.0.0.1:5222"}));
}

// A loop that asks AtEnd first never enters its body here, and a caller that steps anyway gets the
// same blank location as at the end of a walk.
TEST_F(CLSManagerTest, AnIteratorOverAnEmptySnapshotIsAtItsEndBeforeTheFirstStep) {
    m_source->loginAddress.Set("");
    CLSIterator iterator(MakeManager(), &m_log);
    EXPECT_TRUE(iterator.AtEnd());
    EXPECT_EQ(Addresses({iterator.Next()}), (AddressList{"0.0.0.0:0"}));
}

}  // namespace
