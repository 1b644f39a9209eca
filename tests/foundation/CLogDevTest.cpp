/*
 * Exercises the log devices by writing lines and reading back what was stored. The file tests
 * write log.txt in an isolated folder, then read its raw bytes, skip the two-byte mark, decode
 * UTF-16LE and split at CRLF, so that encoding, banner and line count can be checked separately.
 * The cache tests read the kept lines back as UTF-8, and the data block tests read them from a
 * sink attached to the logger. Several tests put the device in an inner scope so that it is gone
 * before its output is examined.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "foundation/CLogDevCache.h"
#include "foundation/CLogDevFile.h"
#include "foundation/CLogger.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"

namespace {

// Binary mode keeps CRLF and the mark bytes as they are on disk. A file that cannot be opened
// yields an empty string, which the callers notice by size or line count.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Decodes UTF-16LE (BMP only, which is all these tests write).
std::wstring FromUtf16Le(const std::string& bytes) {
    std::wstring text;
    // Testing i + 1 against the size drops an odd last byte and also holds for empty input, where
    // size() - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Going through unsigned char prevents sign extension: the bytes AC 20 must give 0x20AC,
        // whereas a negative char would set the high bits of the result.
        text +=
            static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return text;
}

// Returns only the text closed by CRLF, without the CRLF. An unterminated tail is dropped, so
// "a\r\nb" gives one line, while empty lines are kept and counted.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The hour may be padded with a space instead of a zero, as in " 9:05:00.000".
const std::wregex kBanner(LR"(\*{10} Logging started on \d{4}-\d{2}-\d{2} [ \d]\d:\d{2}:\d{2}\.\d{3} \*{10})");
// The tag group is optional, so the pattern fits lines with and without a tag.
const std::wregex kLine(LR"(\[[ie]\] \d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} (\([A-Z]+\) )?.*)");

class LogFileTest : public ::testing::Test {
protected:
    std::filesystem::path LogPath() const { return m_root / "log.txt"; }

    test::IsolatedRoot m_root;
};

TEST_F(LogFileTest, ANewFileHasMarkBannerAndOneWellFormedLinePerMessage) {
    {
        // The test keeps no reference of its own to the device, so the end of this scope lets go
        // of logger and device before the file is read.
        CLogger logger;
        logger.AddDevice(std::make_shared<CLogDevFile>(LogPath()));
        LogTag(&logger, L"NETWORK", 0, L"first %d", 1);
        Log(&logger, 2, L"second");
        Log(&logger, 0, L"%s", std::wstring(600, L'y'));
    }
    const std::string bytes = ReadBytes(LogPath());
    // Fatal on purpose: substr(2) below throws when the file holds fewer than two bytes.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    const auto lines = Lines(FromUtf16Le(bytes.substr(2)));
    // One banner and three messages.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[0], kBanner));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], kLine)) << i;
    }
    // Level 0 gives the mark [i], level 2 the mark [e].
    EXPECT_EQ(lines[1].substr(0, 3), L"[i]");
    EXPECT_NE(lines[1].find(L" (NETWORK) first 1"), std::wstring::npos);
    EXPECT_EQ(lines[2].substr(0, 3), L"[e]");
    EXPECT_EQ(lines[2].find(L'('), std::wstring::npos);
    // The CRLF is already stripped, so the 600 characters written must have been cut to exactly
    // 512.
    EXPECT_EQ(lines[3].substr(lines[3].find(L'y')), std::wstring(512, L'y'));

    struct stat info {};
    ASSERT_EQ(::stat(LogPath().c_str(), &info), 0);
    // The mask leaves only the permission bits: read and write for the owner, nothing for group
    // and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, AFileOfExactly1MiBIsAppendedToAndOneByteMoreIsRotated) {
    // The two sizes bracket the limit: 1024 * 1024 bytes are still appended to, and one more byte
    // causes the rotation.
    for (std::uintmax_t size : {1048576u, 1048577u}) {
        // Clears what the previous round left. In the first round there is nothing to remove,
        // which is not an error.
        std::filesystem::remove(LogPath());
        std::filesystem::path old = LogPath();
        // The += operator appends to the name without a separator and gives log.txt.old, where /=
        // would name an entry below log.txt.
        old += ".old";
        // Both streams are temporaries, closed at the end of their statement, so the bytes are on
        // disk before the device opens the log.
        std::ofstream(old) << "older generation";
        std::ofstream(LogPath(), std::ios::binary) << std::string(size, 'a');
        // As the log device itself makes its files: a log open to others is not written to.
        std::filesystem::permissions(LogPath(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        {
            CLogDevFile device(LogPath());
            device.Write(0, L"x\r\n");
        }
        const std::string bytes = ReadBytes(LogPath());
        if (size == 1048576u) {
            EXPECT_EQ(bytes.substr(0, size), std::string(size, 'a'));
            // The first writer marks an appended session with four empty lines, then the banner.
            EXPECT_EQ(FromUtf16Le(bytes.substr(size, 8 * 2)), L"\r\n\r\n\r\n\r\n");
            EXPECT_EQ(ReadBytes(old), "older generation");
        } else {
            // After the rotation the log starts afresh with its mark, and the earlier .old file
            // has been replaced by the large one.
            EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
            EXPECT_EQ(ReadBytes(old), std::string(size, 'a'));
        }
        // Six bytes are the three UTF-16 units x, CR and LF.
        EXPECT_EQ(FromUtf16Le(bytes.substr(bytes.size() - 6)), L"x\r\n");
    }
}

TEST_F(LogFileTest, ASecondProcessWritesNeitherMarkNorBannerAndAppendsAfterTheFirst) {
    CLogDevFile first(LogPath());
    first.Write(0, L"from the first\r\n");
    const pid_t child = ::fork();
    // The inner scope runs the device's destructor in the child, which _exit would skip. _exit is
    // used so that the child does not go on to run the test framework's and the parent's exit
    // handlers.
    if (child == 0) {
        {
            CLogDevFile second(LogPath());
            second.Write(0, L"from the second\r\n");
        }
        ::_exit(0);
    }
    // Starts as a value that WIFEXITED rejects, so a failed waitpid fails the test. Waiting here
    // also fixes the order: the child's line is complete before the first device writes again.
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    first.Write(0, L"first again\r\n");
    const auto lines = Lines(FromUtf16Le(ReadBytes(LogPath()).substr(2)));
    // One banner and three messages; a second banner would raise the count.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[0], kBanner));
    EXPECT_EQ(lines[1], L"from the first");
    EXPECT_EQ(lines[2], L"from the second");
    EXPECT_EQ(lines[3], L"first again");
}

TEST_F(LogFileTest, AnUnopenableFileIgnoresEveryLine) {
    // The parent folder does not exist, and neither construction nor writing may create it or
    // throw.
    CLogDevFile device(m_root / "missing" / "log.txt");
    device.Write(0, L"nowhere\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_root / "missing"));
}

TEST(LogThreads, LinesOfSeveralThreadsNeverInterleave) {
    test::IsolatedRoot root;
    const auto path = root / "log.txt";
    {
        CLogger logger;
        logger.AddDevice(std::make_shared<CLogDevFile>(path));
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 200; ++i) {
                    // The letter follows from the thread number, 3 giving d, so a line assembled
                    // from two threads shows itself by the wrong letter.
                    Log(&logger, 0, L"thread %d line %d %s", t, i, std::wstring(100, static_cast<wchar_t>(L'a' + t)));
                }
            });
        }
        // The threads use the logger by reference, so they must end before this scope destroys it.
        for (auto& thread : threads) {
            thread.join();
        }
    }
    const auto lines = Lines(FromUtf16Le(ReadBytes(path).substr(2)));
    // The banner plus 8 * 200 messages makes 1601 lines; a lost or torn line changes the count.
    ASSERT_EQ(lines.size(), 1 + 8 * 200u);
    // The back reference demands 99 repeats of the captured letter, 100 in all, so one foreign
    // character breaks the match.
    const std::wregex whole(LR"(\[i\] .* thread (\d) line \d+ ([a-h])\2{99})");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::wsmatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, whole)) << i;
        EXPECT_EQ(match[2].str()[0], L'a' + std::stoi(match[1].str()));
    }
}

TEST(LogCache, KeepsTheNewestLinesUpToItsCapacityAndNeverLevel4) {
    CLogDevCache cache(3);
    for (const wchar_t* line : {L"A\r\n", L"B\r\n", L"C\r\n", L"D\r\n"}) {
        cache.Write(0, line);
    }
    // This line must neither appear in the text nor push B out of the three places.
    cache.Write(4, L"Performance counter: 5 ms\r\n");
    std::string text;
    cache.GetText(text);
    EXPECT_EQ(text, "B\r\nC\r\nD\r\n");

    CLogDevCache capped(10000);
    for (int i = 0; i < 5001; ++i) {
        capped.Write(1, std::to_wstring(i) + L"\r\n");
    }
    capped.GetText(text);
    EXPECT_EQ(text.substr(0, 3), "1\r\n");
}

TEST(LogCache, TheLoggerHandsOnTheFirstCacheAsUtf8) {
    CLogger logger;
    // Without a cache the call must empty the string rather than leave it untouched.
    std::string text = "stale";
    logger.GetCachedText(text);
    EXPECT_EQ(text, "");
    // The sink comes first, so the logger has to pass over a device that is not a cache.
    logger.AddDevice(std::make_shared<test::LogSink>());
    logger.AddDevice(std::make_shared<CLogDevCache>(10));
    logger.AddDevice(std::make_shared<CLogDevCache>(10));
    Log(&logger, 0, L"caf\u00e9 \u20ac");
    logger.GetCachedText(text);
    EXPECT_NE(text.find("caf\xC3\xA9 \xE2\x82\xAC\r\n"), std::string::npos);
    // Searches on from just behind the first hit; a second hit would mean that the texts of both
    // caches were joined.
    EXPECT_EQ(text.find("caf", text.find("caf") + 1), std::string::npos);
}

class DataLogTest : public ::testing::Test {
protected:
    DataLogTest() { m_logger.AddDevice(m_sink); }

    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const auto& entry : m_sink->Entries()) {
            // The tag with its parentheses and the following space is 10 characters long. The CRLF
            // stays in the text.
            texts.push_back(entry.line.substr(entry.line.find(L"(COMMAND) ") + 10));
        }
        return texts;
    }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
};

TEST_F(DataLogTest, ABlockIsCutInto220ByteLinesUnderOnePrefix) {
    // With a limit of 0 the whole block is written: 500 = 220 + 220 + 60.
    m_logger.WriteData(L"COMMAND", 0, std::string(500, 'z'), false, 0);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], std::wstring(220, L'z') + L"\r\n");
    EXPECT_EQ(texts[1], std::wstring(220, L'z') + L"\r\n");
    EXPECT_EQ(texts[2], std::wstring(60, L'z') + L"\r\n");
    const auto entries = m_sink->Entries();
    // The part before the tag holds the time, so equality shows that the lines of a block share
    // one time stamp.
    EXPECT_EQ(entries[0].line.substr(0, entries[0].line.find(L"(COMMAND)")),
              entries[2].line.substr(0, entries[2].line.find(L"(COMMAND)")));
}

TEST_F(DataLogTest, SanitisingLimitsAndUnconvertibleBytes) {
    m_logger.WriteData(L"COMMAND", 0, std::string("a\nb\tc"), true, 0);
    // 1000 bytes would need five lines; the limit of 2 stops after two.
    m_logger.WriteData(L"COMMAND", 0, std::string(1000, 'q'), false, 2);
    // Bytes that are not UTF-8 are replaced, never stall the loop; a sequence is never split between lines.
    m_logger.WriteData(L"COMMAND", 0, std::string("\xFF\xFE ok"), false, 0);
    // The two bytes of the last but one character would occupy places 220 and 221, so the first
    // line ends at 219 and the character moves to the next.
    m_logger.WriteData(L"COMMAND", 0, std::string(219, 'e') + "\xC3\xA9" + "f", false, 0);
    const auto texts = Texts();
    // The four calls give 1 + 2 + 1 + 2 lines.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], L"a b c\r\n");
    EXPECT_EQ(texts[1].size(), 222u);
    EXPECT_EQ(texts[3], L"\uFFFD\uFFFD ok\r\n");
    EXPECT_EQ(texts[4], std::wstring(219, L'e') + L"\r\n");
    EXPECT_EQ(texts[5], L"\u00e9f\r\n");
    // Reaches the fixture's sink because the newest live logger is the default one.
    LogDataGlobal(L"COMMAND", 0, "global", false, 0);
    EXPECT_EQ(Texts().back(), L"global\r\n");
}

}  // namespace
