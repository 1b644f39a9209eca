#include <gtest/gtest.h>

#include "foundation/CLogger.h"
#include "foundation/OpenUrl.h"
#include "platform/Process.h"
#include "tests/support/LogSink.h"

namespace {

using Started = std::vector<std::vector<std::string>>;

class OpenUrlTest : public testing::Test {
protected:
    OpenUrlTest() { m_logger.AddDevice(m_sink); }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
    plat::ScopedProcessRecorder m_recorder;
};

TEST_F(OpenUrlTest, AWebLinkIsHandedToXdgOpenAsExactlyOneArgument) {
    OpenUrl(L"https://example.com/a b?q=1;rm -rf ~&x=$(id)");
    // Blanks make no link; the same link percent-encoded is opened as it stands.
    OpenUrl(L"https://example.com/a%20b?q=1;x=$(id)&y='z'");
    OpenUrl(L"HTTP://Example.com/Grüße");
    OpenUrl(L"mailto:support@example.com?subject=Hi");
    EXPECT_EQ(m_recorder.Started(), (Started{{"xdg-open", "https://example.com/a%20b?q=1;x=$(id)&y='z'"},
                                             {"xdg-open",
                                              "HTTP://Example.com/Gr\xC3\xBC\xC3\x9F"
                                              "e"},
                                             {"xdg-open", "mailto:support@example.com?subject=Hi"}}));
}

TEST_F(OpenUrlTest, OtherSchemesAreRefusedAndLoggedWithoutTheLink) {
    const wchar_t* refused[] = {
        L"file:///etc/passwd",
        L"javascript:alert(1)",
        L"FILE:///home",
        L"-–help",
        L"--help https://example.com",
        L"/usr/bin/xterm",
        L"ftp://example.com",
        L"https:",
        L"http:/one-slash",
        L"https://x.com/\nsecond",
        L"https://x.com/\tt",
        L"data:text/html,hi",
    };
    for (const wchar_t* url : refused) {
        OpenUrl(url);
    }
    EXPECT_TRUE(m_recorder.Started().empty());
    EXPECT_EQ(m_sink->Count(L"OpenUrl: refused a link with scheme"), std::size(refused));
    EXPECT_EQ(m_sink->Count(L"'javascript'"), 1u);
    EXPECT_EQ(m_sink->Count(L"passwd"), 0u);
}

TEST_F(OpenUrlTest, AnEmptyTextDoesNothing) {
    OpenUrl(L"");
    EXPECT_TRUE(m_recorder.Started().empty());
    EXPECT_TRUE(m_sink->Entries().empty());
}

TEST_F(OpenUrlTest, AFailedStartIsLogged) {
    m_recorder.SetResult(false);
    OpenUrl(L"https://example.com/");
    EXPECT_EQ(m_recorder.Started().size(), 1u);
    EXPECT_EQ(m_sink->Count(L"OpenUrl: could not start xdg-open"), 1u);
}

}  // namespace
