/*
 * Feeds JSON texts to CRemoteCommand::Parse and checks the command that comes back. Parse returns
 * an object even for broken input, so the tests read the valid flag rather than look for a null
 * pointer. A name with content makes a send command; without content, a status or a status message
 * makes a status command. Failures are also seen through the log, whose lines the fixture collects
 * in a sink and counts.
 */
#include "app/remote/CRemoteCommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>

#include "foundation/CLogger.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"

namespace {

class RemoteCommandParse : public ::testing::Test {
protected:
    // m_sink is declared after m_log, yet it already exists here, because member initialisers run
    // before the constructor body.
    RemoteCommandParse() { m_log.AddDevice(m_sink); }

    // The bytes are passed with their length, so an empty string arrives as zero bytes.
    std::shared_ptr<CRemoteCommand> Parse(const std::string& json) {
        return CRemoteCommand::Parse({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()}, &m_log);
    }

    // The mode is set by chmod after the write because the umask would strip bits at creation:
    // with a umask of 022, 0666 would become 0644. The temporary stream closes at the end of its
    // statement, so the content is in the file before the path is returned.
    std::string WriteFile(const std::string& name, const std::string& content, mode_t mode = 0600) {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }

    CLogger m_log;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
    test::TempFolder m_folder;
};

struct ValidityCase {
    const char* json;
    bool valid;
    const char* why;
};

TEST_F(RemoteCommandParse, ValidWithANameAndContentOrElseWithAStatus) {
    // Coordinates count only as texts and only as a pair. Content needs a name beside it, while a
    // status message is valid without one.
    const ValidityCase cases[] = {
        {R"({"name":"bob","apath":"/a.wav"})", true, "a voice message"},
        {R"({"name":"bob","message":"hi"})", true, "an alert"},
        {R"({"name":"bob","image":"/p.png"})", true, "an image"},
        {R"({"name":"bob","text_message":"hi"})", true, "a text"},
        {R"({"name":"bob","lat":"1.5","lon":"2.5"})", true, "a location"},
        {R"({"name":"bob","lat":"1.5"})", false, "half a location"},
        {R"({"name":"bob","lat":1.5,"lon":2.5})", false, "a location in numbers"},
        {R"({"apath":"/a.wav"})", false, "content without a name"},
        {R"({"name":"bob","text_message":""})", false, "an empty text"},
        {R"({"name":"bob"})", false, "a name alone"},
        {R"({"name":"bob","status":"away"})", true, "a status command"},
        {R"({"status_message":"lunch"})", true, "a status message alone"},
        {R"({"use_def_text":true})", false, "the default text without a status"},
        {R"({"name":"bob","status":7})", false, "a status that is no text"},
    };
    for (const ValidityCase& c : cases) {
        EXPECT_EQ(Parse(c.json)->valid, c.valid) << c.why << ": " << c.json;
    }
}

TEST_F(RemoteCommandParse, ASendCommandIgnoresItsStatusAndAStatusCommandTakesIt) {
    // Name and audio path already make this a send command, so its status is dropped and
    // statusName stays empty.
    const auto send = Parse(R"({"name":"bob","apath":"/a.wav","status":"away"})");
    EXPECT_TRUE(send->valid);
    EXPECT_EQ(send->audioPath, L"/a.wav");
    EXPECT_EQ(send->statusName, "");

    // The same status without any content is now what the command is about, and the default text
    // flag is kept with it.
    const auto status = Parse(R"({"name":"bob","status":"away","use_def_text":true})");
    EXPECT_TRUE(status->valid);
    EXPECT_EQ(status->statusName, "away");
    EXPECT_TRUE(status->useDefaultText);

    const auto withMessage = Parse(R"({"status":"away","status_message":"out","use_def_text":true})");
    EXPECT_EQ(withMessage->statusMessage, L"out");
    EXPECT_FALSE(withMessage->useDefaultText) << "a message of its own wins over the default text";
}

struct ChannelCase {
    const char* value;
    bool isChannel;
};

TEST_F(RemoteCommandParse, ChannelIsTrueUnlessFalseOrZero) {
    // A missing key leaves the default of true. The number 0, the literal false and the text
    // "false" in any letter case turn it off; "no" and the empty text do not.
    const ChannelCase cases[] = {{"", true},
                                 {R"(,"channel":true)", true},
                                 {R"(,"channel":false)", false},
                                 {R"(,"channel":"no")", true},
                                 {R"(,"channel":"FALSE")", false},
                                 {R"(,"channel":0)", false},
                                 {R"(,"channel":2)", true},
                                 {R"(,"channel":"")", true}};
    for (const ChannelCase& c : cases) {
        // Each value is a fragment that brings its own leading comma, so an empty fragment leaves
        // the key out of a still well-formed object.
        const std::string json = std::string(R"({"name":"bob","message":"x")") + c.value + "}";
        EXPECT_EQ(Parse(json)->isChannel, c.isChannel) << json;
    }
}

struct TimeoutCase {
    const char* value;
    unsigned timeout;
};

TEST_F(RemoteCommandParse, TimeoutReadsUnsignedNumbersAndDecimalTexts) {
    // A negative number is not taken and leaves the default of 30, but a text that is no number
    // reads as 0, not as the default.
    const TimeoutCase cases[] = {{"", 30},
                                 {R"(,"timeout":45)", 45},
                                 {R"(,"timeout":-5)", 30},
                                 {R"(,"timeout":"12")", 12},
                                 {R"(,"timeout":"abc")", 0},
                                 {R"(,"timeout":"0")", 0},
                                 {R"(,"timeout":0)", 0}};
    for (const TimeoutCase& c : cases) {
        const std::string json = std::string(R"({"name":"bob","message":"x")") + c.value + "}";
        EXPECT_EQ(Parse(json)->timeout, c.timeout) << json;
    }
}

TEST_F(RemoteCommandParse, TextsArriveAsUtf16AndTheLocationAsNumbers) {
    const auto command =
        Parse(R"({"name":"Zo\u00eb","text_message":"a \"b\" \\ c\r\nd","lat":"59.437","lon":"24.7536","acc":"12.5",)"
              R"("desc":"Tallinn","statistics_log":"/r.log"})");
    EXPECT_EQ(command->name, L"Zo\u00eb");
    EXPECT_EQ(command->text, L"a \"b\" \\ c\r\nd");
    ASSERT_TRUE(command->hasLocation);
    EXPECT_DOUBLE_EQ(command->latitude, 59.437);
    EXPECT_DOUBLE_EQ(command->longitude, 24.7536);
    EXPECT_DOUBLE_EQ(command->accuracy, 12.5);
    EXPECT_EQ(command->locationDescription, L"Tallinn");
    EXPECT_EQ(command->statisticsLogPath, L"/r.log");
}

TEST_F(RemoteCommandParse, MalformedMessagesAreLoggedAndInvalid) {
    // The sink keeps its lines for the whole test, so the counts add up. The array parses well and
    // is refused only for its type, while the empty input is a second parser failure and raises
    // that count from 1 to 2.
    EXPECT_FALSE(Parse("{\"name\":")->valid);
    EXPECT_EQ(m_sink->Count(L"Failed to parse received command, json parser has failed ("), 1u);
    EXPECT_FALSE(Parse(R"(["name","bob"])")->valid);
    EXPECT_EQ(m_sink->Count(L"Received command is not an object <6>"), 1u);
    EXPECT_FALSE(Parse("")->valid);
    EXPECT_EQ(m_sink->Count(L"json parser has failed"), 2u);
}

TEST_F(RemoteCommandParse, ATextFileOfThisUserBecomesTheText) {
    // The bytes C3 A9 are é in UTF-8, so the file's two bytes become one character. The newline at
    // the end is kept.
    const std::string path = WriteFile("note.txt", "caf\xc3\xa9\n");
    const auto command = Parse(R"({"name":"bob","txtpath":")" + path + R"("})");
    EXPECT_TRUE(command->valid);
    EXPECT_EQ(command->text, L"caf\u00e9\n");
    // Widening the path character by character is right only while the path is plain ASCII.
    EXPECT_EQ(command->textFilePath, std::wstring(path.begin(), path.end()));
}

TEST_F(RemoteCommandParse, ATextFileThatCannotBeReadLeavesTheCommandWithoutText) {
    // The path is built but no file is made there. A name without other content is not valid, so
    // in the cases below valid is false exactly because the file gave no text.
    const std::string missing = (m_folder / "missing.txt").string();
    EXPECT_FALSE(Parse(R"({"name":"bob","txtpath":")" + missing + R"("})")->valid);
    EXPECT_EQ(m_sink->Count(L"Can't open text file <"), 1u);

    const std::string empty = WriteFile("empty.txt", "");
    EXPECT_FALSE(Parse(R"({"name":"bob","txtpath":")" + empty + R"("})")->valid);
    EXPECT_EQ(m_sink->Count(L"Can't read any text from <"), 1u);

    // The content is fine here, so the mode alone, writable by group and others, causes the
    // refusal.
    const std::string shared = WriteFile("shared.txt", "theirs", 0666);
    EXPECT_FALSE(Parse(R"({"name":"bob","txtpath":")" + shared + R"("})")->valid) << "others may write it";

    const std::string link = (m_folder / "link.txt").string();
    // The link's target would be accepted under its own name, which leaves the link as the only
    // reason for refusal.
    ASSERT_EQ(::symlink(WriteFile("real.txt", "text").c_str(), link.c_str()), 0);
    EXPECT_FALSE(Parse(R"({"name":"bob","txtpath":")" + link + R"("})")->valid) << "a link is not followed";

    // The file fails again, but the alert is content of its own, so the command stays valid with
    // an empty text.
    const auto withAlert = Parse(R"({"name":"bob","message":"x","txtpath":")" + missing + R"("})");
    EXPECT_TRUE(withAlert->valid) << "other content still counts";
    EXPECT_EQ(withAlert->text, L"");
}

}  // namespace
