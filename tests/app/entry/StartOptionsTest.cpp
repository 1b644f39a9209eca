/*
 * Checks how start options are gathered from the options file and the command line.
 * ParseStartOptions creates the file when it is missing, reads it together with the arguments and
 * returns the values without touching the process; ApplyStartOptions then stores them in
 * process-wide settings. Options not given stay empty, so a caller can tell them from those set to
 * a value.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/entry/StartOptionValues.h"
#include "app/entry/StartOptionsFile.h"
#include "foundation/StartOptions.h"
#include "tests/support/TempFolder.h"

namespace {

class StartOptions : public ::testing::Test {
protected:
    StartOptionValues Parse(const std::vector<std::string>& arguments) {
        // Emptied for each call, so the stream holds the messages of the latest parse alone.
        m_output.str("");
        return ParseStartOptions(arguments, Folder(), m_output);
    }

    std::string Folder() const { return m_folder.Path().string() + "/"; }
    std::filesystem::path File() const { return m_folder / kStartOptionsFileName; }

    // Binary mode on both sides keeps \r\n as it is, which the comparison of bytes relies on.
    void WriteFile(const std::string& content) { std::ofstream(File(), std::ios::binary) << content; }

    std::string ReadFile() const {
        std::ifstream file(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    test::TempFolder m_folder;
    std::ostringstream m_output;
};

TEST_F(StartOptions, AMissingFileIsCreatedWithItsDefaultBytesAndNeverRewritten) {
    const StartOptionValues values = Parse({});
    EXPECT_EQ(ReadFile(), std::string("instance=\r\nportable=0\r\n"));
    // "instance=" and "portable=0" with their line ends are 11 + 12 = 23 bytes.
    EXPECT_EQ(ReadFile().size(), 23u);
    EXPECT_FALSE(values.portable) << "the default line leaves portable mode off";
    EXPECT_EQ(values.instance, L"") << "the default line names the empty instance";

    // Plain \n serves as line end too, and the instance line may be absent without being added.
    WriteFile("portable=1\n");
    EnsureStartOptionsFile(Folder());
    EXPECT_EQ(ReadFile(), "portable=1\n");
    EXPECT_TRUE(Parse({}).portable) << "the file alone turns portable mode on";
    EXPECT_EQ(ReadFile(), "portable=1\n");
}

TEST_F(StartOptions, AFolderThatCannotHoldTheFileIsSkipped) {
    // The folder is not created for the file's sake, and the command line still counts.
    const StartOptionValues values = ParseStartOptions({"--instance=work"}, Folder() + "missing/", m_output);
    EXPECT_EQ(values.instance, L"work");
    EXPECT_FALSE(std::filesystem::exists(m_folder / "missing"));
}

TEST_F(StartOptions, SlashAndDashFormsOfTheLongOptionsAreTheSame) {
    // The neighbours "install" and "/contact=bob" are no start options; they are passed over
    // without making the parse fail.
    for (const char* argument : {"/instance=work", "--instance=work", "-Iwork"}) {
        EXPECT_EQ(Parse({"install", argument, "/contact=bob"}).instance, L"work") << argument;
    }
    EXPECT_EQ(Parse({"--tempdir=/var/cache/t"}).tempFolder, L"/var/cache/t");
    EXPECT_TRUE(Parse({"/portable"}).portable);
    EXPECT_TRUE(Parse({"--portable=1"}).portable);
    EXPECT_FALSE(Parse({"--portable=0"}).portable);
    EXPECT_EQ(Parse({"--mixer=1"}).mixer, 1);
    EXPECT_FALSE(Parse({}).mixer.has_value()) << "the mixer setting changes only when given";
}

TEST_F(StartOptions, NamesOf259CharactersOrMoreAreIgnored) {
    const std::string accepted(258, 'a');
    EXPECT_EQ(Parse({"--instance=" + accepted}).instance, std::wstring(258, L'a'));
    EXPECT_FALSE(Parse({"--instance=" + std::string(259, 'a')}).instance.has_value());
    // The leading slash counts: 1 + 258 = 259 characters, one more than the longest accepted name.
    EXPECT_FALSE(Parse({"--tempdir=/" + std::string(258, 'a')}).tempFolder.has_value());
}

TEST_F(StartOptions, TheCommandLineWinsOverTheFile) {
    // The file gives way option by option: instance comes from the command line, the other two
    // remain. The unknown line is skipped, as a failure would have left all values empty.
    WriteFile("instance=home\r\nportable=1\r\ntempdir=/t\r\nunknown=1\r\n");
    const StartOptionValues values = Parse({"/instance=work"});
    EXPECT_EQ(values.instance, L"work");
    EXPECT_EQ(values.tempFolder, L"/t");
    EXPECT_TRUE(values.portable);
}

TEST_F(StartOptions, AParseFailureIsToldAndAppliesNothing) {
    WriteFile("instance=home\r\n");
    // "loud" is no number. The failure also discards the valid --portable and the instance read
    // from the file.
    const StartOptionValues values = Parse({"--mixer=loud", "--portable"});
    EXPECT_FALSE(values.instance.has_value());
    EXPECT_FALSE(values.portable);
    EXPECT_FALSE(values.mixer.has_value());
    // Searching backwards from position 0 can match there alone, so this tests for the prefix.
    EXPECT_EQ(m_output.str().rfind("Error: can't parse command line; info : ", 0), 0u) << m_output.str();
}

TEST_F(StartOptions, AppliedOptionsReachTheProcess) {
    // These settings belong to the whole process, so the name is remembered here and put back
    // below for tests that run later.
    const std::wstring before = foundation::GetInstanceName();
    StartOptionValues values;
    values.instance = L"work";
    values.tempFolder = L"/var/cache/t";
    ApplyStartOptions(values);
    EXPECT_EQ(foundation::GetInstanceName(), L"work");
    EXPECT_EQ(foundation::GetTempFolderOption(), L"/var/cache/t");
    foundation::SetInstanceName(before);
    foundation::SetTempFolderOption(L"");
}

}  // namespace
