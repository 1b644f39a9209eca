/*
 * Runs the synchronous and the asynchronous downloader through the same cases against loopback
 * HTTP servers, covering size limits, cut-off bodies, error statuses, resuming, proxies,
 * cancelling and time-outs. A test makes a downloader with the fixture, steps it until it is done
 * and compares the collected data, status, too-large flag and number of callbacks. The callbacks
 * go to a counter in the fixture that all downloads of one test share. Time-out tests step on a
 * second thread while the test's own thread moves a virtual clock. The tests at the end fix what
 * each single step of the asynchronous downloader does.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "foundation/CUserSettingsWin32.h"
#include "net/BrowserProxy.h"
#include "net/CAsyncDataDownloader.h"
#include "net/CSyncDataDownloader.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/net/TestProxySettings.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ProxyProcess.h"
#include "tests/support/TempFolder.h"

using test::HttpReply;
using test::HttpRequestRecord;
using test::LoopbackHttpServer;
using test::TextReply;

namespace {

// What a finished download left.
struct Outcome {
    std::string data;
    bool tooLarge = false;
    // Stays 0 when no answer came, as for an unreachable server.
    int status = 0;
    // The fixture's running total, not the count of this download alone; a test that downloads in
    // a loop has to reset the counter first.
    int callbacks = 0;
};

HttpReply Reply(HttpReply::Mode mode, std::size_t size, std::size_t announced = 0) {
    HttpReply reply = TextReply(std::string(size, 'd'));
    reply.mode = mode;
    reply.announcedLength = announced;
    return reply;
}

// The pointer is touched only when the size is not 0, so a download that left no buffer gives an
// empty string. The reported size bounds the copy, not the buffer's own length.
std::string DataOf(const CDataDownloader& downloader) {
    std::size_t size = 0;
    const SharedBytes bytes = downloader.GetBuffer(size);
    return size == 0 ? std::string() : std::string(bytes->begin(), bytes->begin() + static_cast<long>(size));
}

// Both data downloaders, run the same way: stepped on this thread until done.
template <class Downloader>
class DataDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override { test::ClearProxyEnvironment(); }

    // The URL is widened character by character, which holds for ASCII only. The callback captures
    // the fixture, so no downloader may call back after its test has ended.
    std::shared_ptr<Downloader> Make(const std::string& url, std::uint64_t limit,
                                     std::shared_ptr<CUserSettings> settings = nullptr) {
        return std::make_shared<Downloader>(
            std::move(settings), nullptr, std::wstring(url.begin(), url.end()),
            [this](CDataDownloader*) { ++m_callbacks; }, limit);
    }

    Outcome Run(Downloader& downloader) {
        // The cap turns a downloader that never gets done into a failed expectation instead of an
        // endless loop. It doesn't help against a single step that blocks.
        for (int steps = 0; !downloader.IsDone() && steps < 10000; ++steps) {
            downloader.Step();
        }
        EXPECT_TRUE(downloader.IsDone());
        return {DataOf(downloader), downloader.IsTooLarge(), downloader.GetStatus(), m_callbacks.load()};
    }

    Outcome Download(const std::string& url, std::uint64_t limit, std::shared_ptr<CUserSettings> settings = nullptr) {
        // The temporary shared pointer lives until the end of the full expression, so the
        // reference stays valid for the whole run.
        return Run(*Make(url, limit, std::move(settings)));
    }

    // Downloads through a proxy that stays silent for `silentMs` of virtual time after the request and then, when
    // `answer` is set, answers "held"; otherwise the download is left to end by itself first.
    Outcome DownloadAfterSilence(std::uint64_t silentMs, bool answer) {
        // Declared first so that the virtual clock is in place before the proxy and the downloader
        // exist, and goes away after both.
        plat::ScopedVirtualClock clock;
        HttpReply hold = TextReply("held");
        hold.mode = HttpReply::Mode::Hold;
        LoopbackHttpServer proxy([hold](const HttpRequestRecord&) { return hold; });
        const auto downloader = Make("http://files.example/a", 0, test::ProxySettings(proxy.Authority(), false));
        Outcome outcome;
        // A step blocks while the proxy holds its answer, so the stepping needs its own thread and
        // this one stays free to move the clock.
        std::thread stepper([&] { outcome = Run(*downloader); });
        // The clock may move only once the request is in, or part of the silence would pass before
        // it. An early return here would destroy a joinable thread and end the process, so this is
        // an expectation, not an assertion.
        EXPECT_TRUE(proxy.WaitForRequests(1));
        clock->Advance(silentMs);
        if (answer) {
            proxy.ReleaseStalls();
        }
        // Joining before any release on the silent path makes the download end by its own
        // time-out. It also makes the outcome safe to read here, since the other thread wrote it.
        stepper.join();
        proxy.ReleaseStalls();
        // A second request would mean that the download was tried again after the silence.
        EXPECT_EQ(proxy.RequestCount(), 1u);
        return outcome;
    }

    // Where the private and the test's settings stores and the browser's values live.
    test::IsolatedRoot m_root;
    // Atomic because some tests step, and so call back, on a second thread.
    std::atomic<int> m_callbacks{0};
};

using DownloaderTypes = ::testing::Types<CSyncDataDownloader, CAsyncDataDownloader>;
TYPED_TEST_SUITE(DataDownloaderTest, DownloaderTypes);

TYPED_TEST(DataDownloaderTest, SizeLimitsAgainstAnnouncedAndUnannouncedLengths) {
    using Mode = HttpReply::Mode;
    // A limit of 0 means none, and a limit is inclusive: 1000 bytes pass at 1000 and fail at 999.
    // Too large leaves no data at all, even where bytes within the limit were read before the
    // excess showed. Without an announced length only the close tells the end, so a body of
    // exactly 65536 bytes must not count as over the limit before that.
    const struct {
        const char* name;
        HttpReply reply;
        std::uint64_t limit;
        std::size_t size;
        bool tooLarge;
    } cases[] = {
        {"announced, no limit", Reply(Mode::Normal, 100000), 0, 100000, false},
        {"announced, at the limit", Reply(Mode::Normal, 1000), 1000, 1000, false},
        {"announced over the limit", Reply(Mode::Normal, 1000), 999, 0, true},
        {"read to close, no limit", Reply(Mode::ToClose, 200000), 0, 200000, false},
        {"read to close, exactly the limit", Reply(Mode::ToClose, 65536), 65536, 65536, false},
        {"read to close over the limit", Reply(Mode::ToClose, 200000), 100000, 0, true},
        {"read to close, one byte over", Reply(Mode::ToClose, 1001), 1000, 0, true},
        {"empty", Reply(Mode::Normal, 0), 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server([&](const HttpRequestRecord&) { return c.reply; });
        this->m_callbacks = 0;

        const Outcome outcome = this->Download(server.Url("/file"), c.limit);

        EXPECT_EQ(outcome.data.size(), c.size);
        EXPECT_EQ(outcome.data, c.reply.body.substr(0, c.size));
        EXPECT_EQ(outcome.tooLarge, c.tooLarge);
        EXPECT_EQ(outcome.status, 200);
        EXPECT_EQ(outcome.callbacks, 1);
    }
}

TYPED_TEST(DataDownloaderTest, BodyCutShortIsAFailureWithoutData) {
    // Each body has 70000 bytes, fewer than announced. In the last case these would fit the limit
    // of 1000000, so only the announced length can make the download too large.
    const struct {
        const char* name;
        std::size_t announced;
        std::uint64_t limit;
        bool tooLarge;
    } cases[] = {
        {"cut short", 100000, 0, false},
        // Nothing is set aside for an announced length before it arrives.
        {"a terabyte announced, no limit", 1000000000000, 0, false},
        {"a terabyte announced, a limit", 1000000000000, 1000000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(
            [&](const HttpRequestRecord&) { return Reply(HttpReply::Mode::ShortBody, 70000, c.announced); });
        this->m_callbacks = 0;

        const Outcome outcome = this->Download(server.Url("/file"), c.limit);

        EXPECT_TRUE(outcome.data.empty());
        EXPECT_EQ(outcome.tooLarge, c.tooLarge);
        EXPECT_EQ(outcome.callbacks, 1);
    }
}

TYPED_TEST(DataDownloaderTest, ErrorStatusIsReadableAndItsBodyIsTheData) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply("not here", 404); });

    const Outcome outcome = this->Download(server.Url("/missing"), 0);

    EXPECT_EQ(outcome.status, 404);
    EXPECT_EQ(outcome.data, "not here");
}

TYPED_TEST(DataDownloaderTest, UnreachableServerEndsWithoutDataAndCallsBack) {
    const Outcome outcome = this->Download("http://127.0.0.1:1/file", 0);

    EXPECT_TRUE(outcome.data.empty());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.callbacks, 1);
}

TYPED_TEST(DataDownloaderTest, ResumeOffsetAsksForTheRestOfTheResource) {
    // Only the exact range header gets the partial answer. A missing or different one gets the
    // whole resource with status 200, which fails both expectations.
    LoopbackHttpServer server([](const HttpRequestRecord& request) {
        return request.Header("Range") == "Bytes=4-" ? TextReply("456789", 206) : TextReply("0123456789");
    });
    const auto downloader = this->Make(server.Url("/file"), 0);
    downloader->SetResumeOffset(4);

    const Outcome outcome = this->Run(*downloader);

    EXPECT_EQ(outcome.status, 206);
    EXPECT_EQ(outcome.data, "456789");
}

TYPED_TEST(DataDownloaderTest, ConfiguredProxyIsUsedWithoutAuthentication) {
    LoopbackHttpServer proxy([](const HttpRequestRecord&) { return TextReply("proxied"); });

    const Outcome outcome =
        this->Download("http://files.example/logo.png", 0, test::ProxySettings(proxy.Authority(), false));

    EXPECT_EQ(outcome.data, "proxied");
    // A client sends a proxy the absolute URL as its target, so this shows that the request was
    // made for a proxy and not for the host itself.
    EXPECT_EQ(proxy.Requests().at(0).target, "http://files.example/logo.png");
}

TYPED_TEST(DataDownloaderTest, WithoutSettingsTheBrowsersHttpsProxyIsUsed) {
    LoopbackHttpServer proxy([](const HttpRequestRecord&) { return TextReply("via the browser's proxy"); });
    // The URL is plain http, yet the https entry has to serve it. The socks entry names another
    // port, so using it would not bring this proxy's answer.
    test::SetBrowserProxyValues(1, "https=" + proxy.Authority() + ";socks=127.0.0.1:1");

    const Outcome outcome = this->Download("http://files.example/a", 0);

    EXPECT_EQ(outcome.data, "via the browser's proxy");
    EXPECT_EQ(proxy.Requests().at(0).target, "http://files.example/a");
}

TYPED_TEST(DataDownloaderTest, CancelledBeforeItsFirstStepItDoesNothingAndNeverCallsBack) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply("x"); });
    const auto downloader = this->Make(server.Url("/file"), 0);

    downloader->Cancel();
    const Outcome outcome = this->Run(*downloader);
    // Run stops as soon as the download is done, so this call makes sure that at least one step
    // follows the cancel. The connection count below is read after it.
    downloader->Step();

    EXPECT_EQ(outcome.callbacks, 0);
    EXPECT_TRUE(outcome.data.empty());
    EXPECT_EQ(server.ConnectionCount(), 0u);
}

TYPED_TEST(DataDownloaderTest, CancelFromAnotherThreadAbortsTheWaitingStep) {
    HttpReply stall;
    stall.mode = HttpReply::Mode::Stall;
    LoopbackHttpServer server([stall](const HttpRequestRecord&) { return stall; });
    const auto downloader = this->Make(server.Url("/file"), 0);
    std::thread stepper([&] { this->Run(*downloader); });
    // Waiting for the request makes sure that the cancel meets a download already under way, not
    // one that has yet to start.
    ASSERT_TRUE(server.WaitForRequests(1));

    downloader->Cancel();
    // Nothing releases the stalled answer, so the step has to return because of the cancel. A
    // download that merely failed would have called back and made the count 1.
    stepper.join();

    EXPECT_TRUE(downloader->IsDone());
    EXPECT_EQ(this->m_callbacks, 0);
    EXPECT_TRUE(DataOf(*downloader).empty());
}

// The downloaders' own time-outs are 5000 ms. A configured proxy, which answers once released, makes them open the
// request the way that sets them.
TYPED_TEST(DataDownloaderTest, AnswerWithinFiveSecondsArrives) {
    const Outcome outcome = this->DownloadAfterSilence(4999, true);
    EXPECT_EQ(outcome.data, "held");
}

TYPED_TEST(DataDownloaderTest, ServerSilentForFiveSecondsFailsTheDownload) {
    // Well short of the system's default time-outs, well past the downloaders' own.
    const Outcome outcome = this->DownloadAfterSilence(29999, false);
    EXPECT_TRUE(outcome.data.empty());
    EXPECT_EQ(outcome.callbacks, 1);
}

// Fixing the type gives a plain fixture for TEST_F, whose members can be named without "this->".
class AsyncDataDownloaderTest : public DataDownloaderTest<CAsyncDataDownloader> {};

TEST_F(AsyncDataDownloaderTest, EachStepDoesOnePieceOfWorkAndTheCallbackComesOnce) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply(std::string(100000, 'p')); });
    const auto downloader = Make(server.Url("/file"), 0);

    // The first step sends the request and leaves the status at 0; the second takes the status,
    // and reading starts with the third.
    downloader->Step();
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(downloader->GetStatus(), 0);
    downloader->Step();
    EXPECT_EQ(downloader->GetStatus(), 200);
    // At most 65536 bytes a step: at least two pieces, then the step that finds the end.
    int readingSteps = 0;
    while (!downloader->IsDone()) {
        EXPECT_EQ(m_callbacks, 0);
        downloader->Step();
        ++readingSteps;
    }
    // 100000 bytes are 65536 and 34464 at best, plus the step that finds the end, which makes 3.
    // Smaller reads only add steps.
    EXPECT_GE(readingSteps, 3);
    // One step beyond the end must not call back again.
    downloader->Step();

    EXPECT_EQ(m_callbacks, 1);
    EXPECT_EQ(DataOf(*downloader), std::string(100000, 'p'));
}

TEST_F(AsyncDataDownloaderTest, AnnouncedLengthOverTheLimitEndsAtTheStatusStep) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply(std::string(5000, 'x')); });
    const auto downloader = Make(server.Url("/file"), 4096);

    downloader->Step();
    // 5000 announced bytes exceed 4096, so the download ends with this step, before any step that
    // reads the body.
    downloader->Step();

    EXPECT_TRUE(downloader->IsDone());
    EXPECT_TRUE(downloader->IsTooLarge());
    EXPECT_TRUE(DataOf(*downloader).empty());
    EXPECT_EQ(m_callbacks, 1);
}

TEST_F(AsyncDataDownloaderTest, CancelledJobDoesNoMoreWorkEndsAndNeverCallsBack) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply(std::string(100000, 'c')); });
    const auto downloader = Make(server.Url("/file"), 0);
    downloader->Step();
    // Two steps bring the download past its status, so the cancel falls just before the first
    // read.
    downloader->Step();

    downloader->Cancel();
    downloader->Step();
    downloader->Step();

    EXPECT_TRUE(downloader->IsDone());
    EXPECT_EQ(m_callbacks, 0);
    EXPECT_TRUE(DataOf(*downloader).empty());
    EXPECT_EQ(server.RequestCount(), 1u);
}

}  // namespace
