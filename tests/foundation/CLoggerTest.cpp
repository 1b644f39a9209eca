/*
 * Checks the text of the lines a logger hands to its devices and the choice of the logger that
 * global calls reach. The fixture attaches a sink that records each line with its level, and the
 * tests compare those records. The default logger is state shared by the whole process, so the
 * tests of it create and destroy their own loggers in a set order.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "foundation/CLogger.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/LogSink.h"

namespace {

class LoggerTest : public ::testing::Test {
protected:
    LoggerTest() { m_logger.AddDevice(m_sink); }

    // Uses EXPECT because the fatal ASSERT macros need a function returning void. With no entry it
    // returns an empty string, since front() on an empty vector is undefined.
    std::wstring OnlyLine() const {
        const auto entries = m_sink->Entries();
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? std::wstring() : entries.front().line;
    }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
};

TEST_F(LoggerTest, LinesCarryMarkTimeTagAndCrLf) {
    LogTag(&m_logger, L"NETWORK", 0, L"connected to %s:%u", std::wstring(L"host"), 443u);
    const std::wregex info(
        LR"(\[i\] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \(NETWORK\) connected to host:443\r\n)");
    EXPECT_TRUE(std::regex_match(OnlyLine(), info)) << std::string(OnlyLine().begin(), OnlyLine().end());
}

TEST_F(LoggerTest, FailuresAreMarkedAndLinesWithoutTagHaveNoParentheses) {
    Log(&m_logger, 2, L"failed: %d", -5);
    const std::wregex failure(LR"(\[e\] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} failed: -5\r\n)");
    EXPECT_TRUE(std::regex_match(OnlyLine(), failure));
}

TEST_F(LoggerTest, LongMessagesAreCutAt512Characters) {
    Log(&m_logger, 0, L"%s", std::wstring(600, L'x'));
    const std::wstring line = OnlyLine();
    // Starts behind the prefix, which does not count towards the 512 characters; neither does the
    // CRLF.
    const auto text = line.substr(line.find(L'x'));
    EXPECT_EQ(text, std::wstring(512, L'x') + L"\r\n");
}

// The cut counts UTF-16 units, as the file and the window receive the line: a character beyond the BMP takes two,
// and a pair that would straddle the cut is left out whole.
TEST_F(LoggerTest, TheCutCountsUtf16UnitsAndKeepsPairsWhole) {
    struct Case {
        std::wstring message;
        std::wstring kept;
    };
    // In the first case 1 + 255 * 2 = 511 units are used and the next pair would straddle 512, so
    // it is left out. The second fills 2 + 510 = 512 exactly, and the third fits whole with 256 *
    // 2.
    const Case cases[] = {
        {L"a" + std::wstring(300, L'\U0001D11E'), L"a" + std::wstring(255, L'\U0001D11E')},
        {L"ab" + std::wstring(300, L'\U0001D11E'), L"ab" + std::wstring(255, L'\U0001D11E')},
        {std::wstring(256, L'\U0001D11E'), std::wstring(256, L'\U0001D11E')},
    };
    for (const auto& c : cases) {
        Log(&m_logger, 0, L"%s", c.message);
        const std::wstring line = m_sink->Entries().back().line;
        // The space in front ties the comparison to the start of the message, right behind the
        // prefix.
        EXPECT_TRUE(line.ends_with(L" " + c.kept + L"\r\n")) << c.kept.size();
    }
}

TEST_F(LoggerTest, APrefixCountsUtf16UnitsToo) {
    // Counted in wchar_t the prefix would have 91 characters and fit; counted in UTF-16 units it
    // has 151, so it is dropped whole and the message stands alone.
    const std::wstring wide(60, L'\U0001D11E');
    LogTag(&m_logger, wide.c_str(), 0, L"text");
    EXPECT_EQ(OnlyLine(), L"text\r\n") << "a tag of 60 pairs makes the prefix longer than 124 units";
}

TEST_F(LoggerTest, AFormatThatDoesNotFitItsArgumentsLogsTheFormat) {
    // A mismatch must not throw into the caller or lose the message; the raw format is logged in
    // its place.
    Log(&m_logger, 0, L"count %d", std::wstring(L"not a number"));
    EXPECT_NE(OnlyLine().find(L"count %d"), std::wstring::npos);
}

TEST_F(LoggerTest, ANullLoggerWritesNothingEvenWithADefaultLogger) {
    // Makes sure a default exists, so the silence below comes from the null logger.
    ASSERT_EQ(CLogger::Default(), &m_logger);
    Log(nullptr, kLogError, L"lost %d", 1);
    LogTag(nullptr, kLogTagNetwork, kLogInfo, L"lost %d", 2);
    EXPECT_TRUE(m_sink->Entries().empty());
}

TEST(LoggerDefault, IsTheNewestLiveLoggerAndIsForgottenWithIt) {
    auto first = std::make_unique<CLogger>();
    EXPECT_EQ(CLogger::Default(), first.get());
    {
        CLogger second;
        EXPECT_EQ(CLogger::Default(), &second);
    }
    // The default does not fall back to the first logger, although that one is still alive.
    EXPECT_EQ(CLogger::Default(), nullptr);
    first.reset();
    EXPECT_EQ(CLogger::Default(), nullptr);
}

TEST(LoggerDefault, GlobalLoggingReachesTheDefaultAndDoesNothingWithout) {
    LogGlobal(2, L"nobody hears %d", 1);
    auto sink = std::make_shared<test::LogSink>();
    {
        CLogger logger;
        logger.AddDevice(sink);
        LogGlobal(2, L"heard %d", 2);
    }
    LogGlobal(2, L"nobody hears %d", 3);
    // A count of one shows that the calls before and after the logger's lifetime left nothing
    // behind.
    ASSERT_EQ(sink->Entries().size(), 1u);
    EXPECT_NE(sink->Entries()[0].line.find(L"heard 2"), std::wstring::npos);
}

}  // namespace
