/*
 * Drives ReadStartCredentials with switch lists, a string stream in place of standard input and
 * password files in a temporary folder. A complete pair of user name and password source gives
 * Read with the hash, a missing partner gives None, and a source that is not accepted gives
 * Refused with a message. The file tests vary mode and file type one at a time, so a wrong answer
 * points at the rule that changed.
 */
#include "app/entry/PasswordSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/entry/SwitchList.h"
#include "tests/support/TempFolder.h"

namespace {

// The MD5 digest of "s3cret".
constexpr const wchar_t* kHash = L"33e1b232a4e6fa0028a6670753749a17";

class PasswordSource : public ::testing::Test {
protected:
    // The temporary folder is passed as the program's folder, with the slash at its end, so
    // relative password paths are looked up there.
    StartCredentials Read(const std::vector<std::string>& arguments, const std::string& input = "") {
        std::istringstream stream(input);
        return ReadStartCredentials(SwitchList(arguments, m_folder.Path().string() + "/"), stream);
    }

    std::string WriteFile(const std::string& name, const std::string& content, mode_t mode) {
        const std::string path = (m_folder / name).string();
        // The unnamed stream is closed at the end of this statement, so the content is on file
        // before the mode changes; setting the mode afterwards also makes it independent of the
        // umask.
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }

    test::TempFolder m_folder;
};

TEST_F(PasswordSource, StandardInputGivesOneLineHashedAtOnce) {
    const StartCredentials credentials = Read({"/username=ann", "/password=-"}, "s3cret\r\nmore\n");
    ASSERT_EQ(credentials.result, StartCredentials::Result::Read) << credentials.message;
    EXPECT_EQ(credentials.userName, L"ann");
    EXPECT_EQ(credentials.passwordHash, kHash);
    EXPECT_EQ(Read({"-username=ann", "-password=-"}, "s3cret").passwordHash, kHash) << "without a line end";
    // No input at all is refused instead of being hashed as an empty password.
    EXPECT_EQ(Read({"-username=ann", "-password=-"}, "").result, StartCredentials::Result::Refused);
}

TEST_F(PasswordSource, AFileOnlyThisUserCanReadGivesItsFirstLine) {
    const std::string path = WriteFile("pass", "s3cret\nignored\n", 0600);
    const StartCredentials credentials = Read({"--username=ann", "--password-file=" + path});
    ASSERT_EQ(credentials.result, StartCredentials::Result::Read) << credentials.message;
    EXPECT_EQ(credentials.passwordHash, kHash);
    EXPECT_EQ(Read({"--username=ann", "--password-file=" + WriteFile("ro", "s3cret", 0400)}).result,
              StartCredentials::Result::Read)
        << "stricter than 0600 is fine";
    WriteFile("beside", "s3cret", 0600);
    EXPECT_EQ(Read({"--username=ann", "--password-file=beside"}).result, StartCredentials::Result::Read)
        << "a relative path lies beside the program";
}

TEST_F(PasswordSource, LiteralValuesAndFilesOthersMayReadAreRefused) {
    const std::string link = (m_folder / "link").string();
    // The link's target has mode 0600 and would be accepted by itself, so the refusal is due to
    // the link.
    ASSERT_EQ(::symlink(WriteFile("target", "s3cret", 0600).c_str(), link.c_str()), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here: a plain
    // blocking open would hang this test.
    ASSERT_EQ(::mkfifo((m_folder / "fifo").c_str(), 0600), 0);
    const std::vector<std::string> refused[] = {
        {"/username=ann", "/password=s3cret"},
        {"/username=ann", "/password="},
        {"/username=ann", "--password-file=" + WriteFile("group", "s3cret", 0640)},
        {"/username=ann", "--password-file=" + WriteFile("world", "s3cret", 0604)},
        {"/username=ann", "--password-file=" + link},
        {"/username=ann", "--password-file=" + (m_folder / "fifo").string()},
        {"/username=ann", "--password-file=" + m_folder.Path().string()},
        {"/username=ann", "--password-file=" + (m_folder / "missing").string()},
        {"/username=ann", "/password=-", "--password-file=" + WriteFile("both", "s3cret", 0600)},
    };
    for (const auto& arguments : refused) {
        // Standard input offers a good password in every round, so falling back to it after a
        // refused switch would show up as a hash.
        const StartCredentials credentials = Read(arguments, "s3cret\n");
        EXPECT_EQ(credentials.result, StartCredentials::Result::Refused) << arguments.back();
        EXPECT_FALSE(credentials.message.empty());
        EXPECT_EQ(credentials.passwordHash, L"");
        EXPECT_EQ(credentials.message.find("s3cret"), std::string::npos) << "the message never shows the password";
    }
}

TEST_F(PasswordSource, WithoutBothSwitchesNeitherIsUsed) {
    EXPECT_EQ(Read({"/username=ann"}).result, StartCredentials::Result::None);
    EXPECT_EQ(Read({"/password=-"}, "s3cret\n").result, StartCredentials::Result::None);
    EXPECT_EQ(Read({"/password=s3cret"}).result, StartCredentials::Result::Refused)
        << "a literal password is refused even without its partner";
    EXPECT_EQ(Read({}).result, StartCredentials::Result::None);
}

}  // namespace
