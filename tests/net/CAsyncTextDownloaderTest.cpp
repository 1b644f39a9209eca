/*
 * Runs the text downloader as a job, stepping it by hand against a loopback server and reading its
 * result code, its text and the completions it reports. Result 0 goes with a decoded, non-empty
 * text; an empty body, an error status or a failed connection gives 1 and no text.
 */
#include "net/CAsyncTextDownloader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/net/JobRecorders.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"

using test::HttpReply;
using test::HttpRequestRecord;
using test::LoopbackHttpServer;

namespace {

class CAsyncTextDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearProxyEnvironment(); }
};

TEST_F(CAsyncTextDownloaderTest, OneStepFetchesTheTextAndReportsOnce) {
    const struct {
        const char* name;
        HttpReply reply;
        int result;
        std::wstring text;
    } cases[] = {
        {"text", test::TextReply("#MBMB#w1-2-3-4:5#MBMB#"), 0, L"#MBMB#w1-2-3-4:5#MBMB#"},
        {"UTF-8", test::TextReply("caf\xC3\xA9"), 0, L"caf\u00E9"},
        {"empty text", test::TextReply(""), 1, L""},
        {"error page", test::TextReply("<html>not found</html>", 404), 1, L""},
        {"server error", test::TextReply("oops", 500), 1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([&](const HttpRequestRecord&) { return c.reply; });
        const auto recorder = std::make_shared<test::CompletionRecorder>();
        const std::string url = server.Url("/page");
        // Copying char by char into a wide string is enough because the url is plain ASCII.
        const auto job =
            std::make_shared<CAsyncTextDownloader>(std::wstring(url.begin(), url.end()), test::ReportTo(recorder));

        job->Step();
        // A step after the end must do nothing: the counts below still expect one request and one
        // completion.
        job->Step();

        EXPECT_TRUE(job->IsDone());
        EXPECT_EQ(job->GetResult(), c.result);
        EXPECT_EQ(job->GetText(), c.text);
        ASSERT_EQ(recorder->Count(), 1u);
        EXPECT_EQ(recorder->Completions()[0].code, c.result);
        EXPECT_EQ(server.RequestCount(), 1u);
    }
}

TEST_F(CAsyncTextDownloaderTest, UnreachableServerFinishesWithOne) {
    // Nothing is expected to listen on port 1, so the connection fails. The null callback shows
    // that a job can finish without anyone to report to.
    const auto job = std::make_shared<CAsyncTextDownloader>(L"http://127.0.0.1:1/page", nullptr);
    job->Step();
    EXPECT_EQ(job->GetResult(), 1);
    EXPECT_TRUE(job->GetText().empty());
}

}  // namespace
