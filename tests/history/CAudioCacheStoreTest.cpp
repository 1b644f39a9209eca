/*
 * Checks the two-level store for audio payloads: a bounded memory part that drops its oldest put,
 * and one file per key in a private folder. The tests tell the levels apart by deleting a
 * payload's file and asking again: what still answers came from memory. Others plant folders,
 * links and odd ids to check what the store refuses, reading the outcome from the disk and from a
 * log sink.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLogger.h"
#include "history/CAudioCacheStore.h"
#include "platform/system/VolumeInfo.h"
#include "tests/support/LogSink.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace {

// The 28 fixed characters and the four digits of 1000 + n make 32, within the 8 to 64 letters or
// digits an id may have.
std::string Key(int n) {
    return "0123456789abcdef0123456789ab" + std::to_string(1000 + n);
}

AudioPayload PayloadOf(std::uint8_t fill, std::size_t size) {
    return AudioPayload{MakeSharedBytes(std::vector<std::uint8_t>(size, fill)), static_cast<std::uint32_t>(size)};
}

// The lambda keeps the pointer and not the text, so the name must outlive the query; string
// literals do.
FileSystemQuery Answer(const char* name) {
    return [name](const std::filesystem::path&, std::string* answer) {
        *answer = name;
        return true;
    };
}

// The order of the members matters: m_store is built from Folder(), which needs m_root, and from
// the address of m_logger, so both come before it and are destroyed after it. The payload folder
// is not created here; the store makes it when it first writes.
class CAudioCacheStoreTest : public ::testing::Test {
protected:
    CAudioCacheStoreTest() { m_logger.AddDevice(m_log); }

    std::filesystem::path Folder() const { return m_root / "alice_adata"; }
    std::filesystem::path FileOf(const std::string& key) const { return Folder() / (key + ".aud"); }
    std::uintmax_t FileSize(const std::string& key) const { return std::filesystem::file_size(FileOf(key)); }

    test::TempFolder m_root;
    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    CAudioCacheStore m_store{CAudioCacheStore::kDefaultCapacity, Folder(), true, &m_logger,
                             plat::GetVolumeFileSystemName};
};

// The oldest of 101 puts leaves memory: with its file gone it is gone, while a recent payload still comes from memory.
TEST_F(CAudioCacheStoreTest, AfterOneHundredAndOnePutsTheFirstIsReadFromItsFile) {
    // Sizes run from 10 to 110, so a size alone tells which payload came back.
    for (int n = 0; n <= 100; ++n) {
        m_store.Put(Key(n), PayloadOf(static_cast<std::uint8_t>(n), 10 + n), false);
    }
    const AudioPayload first = m_store.Get(Key(0));
    ASSERT_EQ(first.size, 10u);
    EXPECT_EQ(*first.bytes, std::vector<std::uint8_t>(10, 0));

    for (int n : {0, 1, 100}) {
        // Deleting removes the file but not the copy in memory, which is why keys 1 and 100 still
        // answer below, while key 0 had already been pushed out.
        m_store.DeletePayloadFile(Key(n));
        EXPECT_FALSE(std::filesystem::exists(FileOf(Key(n))));
    }
    EXPECT_EQ(m_store.Get(Key(0)).size, 0u);
    EXPECT_EQ(m_store.Get(Key(1)).size, 11u);
    EXPECT_EQ(m_store.Get(Key(100)).size, 110u);
    // A read from a file is not kept in memory.
    EXPECT_EQ(m_store.Get(Key(0)).size, 0u);
}

// Each put takes a place of its own, so a key put twice leaves memory with its first put.
TEST_F(CAudioCacheStoreTest, AKeyPutTwiceLeavesMemoryWithItsFirstPut) {
    // With room for two puts and file writing off, an answer from Get can come from memory alone.
    CAudioCacheStore store(2, Folder(), false, &m_logger, Answer("ext4"));
    store.Put(Key(1), PayloadOf(1, 4), false);
    store.Put(Key(1), PayloadOf(2, 5), false);
    EXPECT_EQ(store.Get(Key(1)).size, 5u);
    store.Put(Key(2), PayloadOf(3, 6), false);
    // The places held key 1 twice; the third put drops the older of them and takes the newer
    // payload of key 1 along.
    EXPECT_EQ(store.Get(Key(1)).size, 0u);
    EXPECT_EQ(store.Get(Key(2)).size, 6u);
}

TEST_F(CAudioCacheStoreTest, WithWritingOffAPutStaysInMemoryAndAForcedPutStillWrites) {
    m_store.SetWriteFiles(false);
    m_store.Put(Key(1), PayloadOf(1, 8), false);
    EXPECT_EQ(m_store.Get(Key(1)).size, 8u);
    EXPECT_FALSE(std::filesystem::exists(FileOf(Key(1))));

    m_store.Put(Key(2), PayloadOf(2, 9), true);
    EXPECT_EQ(FileSize(Key(2)), 9u);
    EXPECT_EQ(m_store.Get(Key(2)).size, 9u);
    m_store.DeletePayloadFile(Key(2));
    // A forced put is not kept in memory, so once its file is deleted nothing is left to answer.
    EXPECT_EQ(m_store.Get(Key(2)).size, 0u);

    m_store.SetWriteFiles(true);
    m_store.Put(Key(3), PayloadOf(3, 3), false);
    EXPECT_EQ(FileSize(Key(3)), 3u);
}

TEST_F(CAudioCacheStoreTest, AMissingKeyGivesAnEmptyPayloadAndDeletingItIsNoFailure) {
    const AudioPayload missing = m_store.Get(Key(5));
    EXPECT_EQ(missing.size, 0u);
    // The bytes are null for a missing key, so a caller has to check the size before dereferencing
    // them.
    EXPECT_EQ(missing.bytes, nullptr);
    m_store.DeletePayloadFile(Key(5));
    // The payload folder does not even exist at this point, and that is not worth a log line
    // either.
    EXPECT_EQ(m_log->Entries().size(), 0u);
}

// The folder and its files are private, and a payload replaces the older file whole.
TEST_F(CAudioCacheStoreTest, AShorterPayloadOverALongerFileLeavesTheShorterSize) {
    m_store.Put(Key(1), PayloadOf(7, 100), true);
    m_store.Put(Key(1), PayloadOf(8, 30), true);
    EXPECT_EQ(FileSize(Key(1)), 30u);
    struct stat status {};
    ASSERT_EQ(stat(FileOf(Key(1)).c_str(), &status), 0);
    // The mask drops the file type bits that stat returns along with the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(Folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // A single entry also shows that replacing the payload left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

// An id names a file only as 8 to 64 letters or digits; any other id touches no file and is logged.
TEST_F(CAudioCacheStoreTest, AnIdThatCouldNameAnotherFileIsRefused) {
    std::ofstream(m_root / "victim.aud") << "keep";
    for (const std::string& id : {std::string("../victim"), std::string("..%2fvictim"), std::string("a/b/c/d/e"),
                                  std::string("abcdefgh\n"), std::string("short"), std::string(".abcdefghij")}) {
        m_store.Put(id, PayloadOf(1, 4), true);
        EXPECT_EQ(m_store.Get(id).size, 0u) << id;
        m_store.DeletePayloadFile(id);
        EXPECT_TRUE(m_store.PayloadFilePath(id).empty()) << id;
    }
    // Six ids with one put, one read and one deletion each, so every refusal must be logged
    // exactly once.
    EXPECT_EQ(m_log->Count(L"refused to write"), 6u);
    EXPECT_EQ(m_log->Count(L"refused to read"), 6u);
    EXPECT_EQ(m_log->Count(L"refused to delete"), 6u);
    // The id is checked before the folder is created, so a refused put leaves no trace on disk.
    EXPECT_FALSE(std::filesystem::exists(Folder()));
    EXPECT_TRUE(std::filesystem::exists(m_root / "victim.aud"));
}

// Only FAT volumes get the two-character name prefix; on Linux every other file system copes with the one folder.
TEST_F(CAudioCacheStoreTest, OnlyAFatVolumeGivesTheTwoCharacterPrefix) {
    const std::pair<const char*, bool> cases[] = {{"FAT", true},    {"ext4", false},  {"btrfs", false},
                                                  {"tmpfs", false}, {"exFAT", false}, {"NTFS", false}};
    for (const auto& [name, prefix] : cases) {
        EXPECT_EQ(NeedsPayloadSubfolders(Folder(), Answer(name)), prefix) << name;
        const CAudioCacheStore store(100, Folder(), true, &m_logger, Answer(name));
        // The prefix is the seventh and eighth characters of the id, GH here, and is set before
        // the whole id in the same folder.
        EXPECT_EQ(store.PayloadFilePath("ABCDEFGHIJ"), Folder() / (prefix ? "GHABCDEFGHIJ.aud" : "ABCDEFGHIJ.aud"))
            << name;
    }
    // A volume whose file system cannot be found out is treated as one that needs no prefix.
    const FileSystemQuery failing = [](const std::filesystem::path&, std::string*) { return false; };
    EXPECT_FALSE(NeedsPayloadSubfolders(Folder(), failing));
    // This asks the real system about the temporary folder, so it expects that folder not to be on
    // a FAT volume.
    EXPECT_FALSE(NeedsPayloadSubfolders(m_root.Path(), plat::GetVolumeFileSystemName));
}

TEST_F(CAudioCacheStoreTest, APlainFileOfThePrefixNameLeavesThePrefixOut) {
    ASSERT_EQ(mkdir(Folder().c_str(), 0700), 0);
    const CAudioCacheStore store(100, Folder(), true, &m_logger, Answer("FAT"));
    // The file appears after the store was built and still counts, so the check is made for each
    // path. GH is taken and its prefix is dropped; XY is free and keeps its prefix.
    std::ofstream(Folder() / "GH") << "x";
    EXPECT_EQ(store.PayloadFilePath("ABCDEFGHIJ"), Folder() / "ABCDEFGHIJ.aud");
    EXPECT_EQ(store.PayloadFilePath("ABCDEFXYIJ"), Folder() / "XYABCDEFXYIJ.aud");
}

// A payload folder that is not this user's alone is neither used nor repaired: nothing is written to it or read
// from it, and one line says why.
TEST_F(CAudioCacheStoreTest, AnExistingFolderThatIsNotPrivateIsRefusedWithALogLine) {
    // Each mode gives the group or others at least one bit; 0701 shows that the right to pass
    // through is already too much.
    for (const mode_t mode : {0755, 0750, 0707, 0701, 0777}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        const test::TempFolder root;
        const std::filesystem::path folder = root / "bob_adata";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        // The umask can take bits away from the mode given to mkdir, so the exact mode is set
        // separately.
        ASSERT_EQ(chmod(folder.c_str(), mode), 0);
        std::ofstream(folder / (Key(1) + ".aud")) << "theirs";
        // The planted file has a valid name and a private mode, so the folder's mode is the one
        // reason left for refusing it.
        ASSERT_EQ(chmod((folder / (Key(1) + ".aud")).c_str(), 0600), 0);
        const auto log = std::make_shared<test::LogSink>();
        CLogger logger;
        logger.AddDevice(log);
        CAudioCacheStore store(CAudioCacheStore::kDefaultCapacity, folder, true, &logger, Answer("ext4"));

        EXPECT_EQ(store.Get(Key(1)).size, 0u);
        store.Put(Key(2), PayloadOf(2, 4), true);
        store.DeletePayloadFile(Key(1));
        EXPECT_FALSE(std::filesystem::exists(folder / (Key(2) + ".aud")));
        EXPECT_TRUE(std::filesystem::exists(folder / (Key(1) + ".aud")));
        // A read, a write and a deletion were all refused, yet the reason is logged once per
        // store.
        EXPECT_EQ(log->Count(L"is not this user's alone"), 1u);
        struct stat status {};
        ASSERT_EQ(stat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, mode);
    }
}

TEST_F(CAudioCacheStoreTest, AFolderThatIsALinkOrAnotherUsersIsRefused) {
    const test::TempFolder elsewhere;
    // The target is private itself, so the refusal below is due to the link and not to the mode.
    ASSERT_EQ(chmod(elsewhere.Path().c_str(), 0700), 0);
    std::filesystem::create_directory_symlink(elsewhere.Path(), Folder());
    m_store.Put(Key(1), PayloadOf(1, 4), true);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
    EXPECT_EQ(m_log->Count(L"is not this user's alone"), 1u);

    // Changing the owner needs root. The link part has already run by now, so skipping loses just
    // the second half.
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "only root can make a folder of another user";
    }
    const test::TempFolder root;
    const std::filesystem::path theirs = root / "eve_adata";
    ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(chown(theirs.c_str(), test::kOtherUser, test::kOtherUser), 0);
    CAudioCacheStore store(CAudioCacheStore::kDefaultCapacity, theirs, true, &m_logger, Answer("ext4"));
    store.Put(Key(1), PayloadOf(1, 4), true);
    EXPECT_TRUE(std::filesystem::is_empty(theirs));
    // This store logs to the same sink as m_store, so its one line brings the count from 1 to 2.
    EXPECT_EQ(m_log->Count(L"is not this user's alone"), 2u);
}

}  // namespace
