/*
 * Tests how blocked internet calls end: by an answer, by a time-out or by the closing of a handle
 * above them. The blocking call runs on a second thread while the test's own thread moves a
 * virtual clock, releases the server or closes a handle. The tests wait until the server has seen
 * the request before they act, where the call has to be in progress. The result and the last error
 * come back together through a future.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "platform/inet/WinInet.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/platform/InternetTestHelpers.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/VirtualTime.h"

using namespace plat;
using test::HttpReply;
using test::HttpRequestRecord;
using test::InternetHandle;
using test::LoopbackHttpServer;

namespace {

// Time-outs run on the clock seam, and closing a handle cancels the call blocked on it.
class WinInetWaitTest : public test::InternetTest {
protected:
    // A request on `server` whose three time-outs are 5000 ms, not yet sent.
    HINTERNET OpenRequest(const LoopbackHttpServer& server) {
        // Both handles are kept in the fixture so that TearDown can close them; the returned
        // request belongs to the caller.
        m_session = test::OpenTestSession();
        m_connection = InternetConnect(m_session, "127.0.0.1", server.Port());
        // The options are set before the request is opened, so that the request inherits them from
        // its connection.
        for (const DWORD option :
             {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
            InternetSetOption(m_connection, option, 5000);
        }
        return HttpOpenRequest(m_connection, "GET", "/", "", {}, 0);
    }

    // Runs `call` on its own thread; the future gives its result and the thread's last error.
    template <class Call>
    std::future<std::pair<bool, DWORD>> Start(Call call) {
        // The last error belongs to a thread, so it has to be fetched on the one that made the
        // call. The callable is copied, but whatever it captured by reference has to live until
        // the future is ready.
        return std::async(std::launch::async, [call] {
            const bool ok = call();
            return std::make_pair(ok, GetLastError());
        });
    }

    // Advances the virtual clock in small steps until `result` is ready; the time advanced.
    static std::uint64_t AdvanceUntilReady(VirtualClock& clock, std::future<std::pair<bool, DWORD>>& result) {
        const std::uint64_t start = clock.TickMs();
        // A zero wait only polls. The woken thread needs some real time to finish, during which
        // the clock may advance further, so callers can rely on a lower bound for the result but
        // not on an exact value.
        EXPECT_TRUE(test::Eventually([&] {
            clock.Advance(100);
            return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        return clock.TickMs() - start;
    }

    // The results are ignored, since a handle may still be null or have been closed and cleared by
    // the test.
    void TearDown() override {
        InternetCloseHandle(m_connection);
        InternetCloseHandle(m_session);
    }

    HINTERNET m_session = nullptr;
    HINTERNET m_connection = nullptr;
};

TEST_F(WinInetWaitTest, AnswerWithinTheReceiveTimeOutArrives) {
    ScopedVirtualClock clock;
    HttpReply hold = test::TextReply("late but fine");
    hold.mode = HttpReply::Mode::Hold;
    LoopbackHttpServer server([hold](const HttpRequestRecord&) { return hold; });
    InternetHandle request(OpenRequest(server));
    auto sent = Start([&] { return HttpSendRequest(request.get(), "", ""); });
    ASSERT_TRUE(server.WaitForRequests(1));

    // One millisecond short of the 5000 ms time-out, so the call must still be waiting when the
    // reply is released.
    clock->Advance(4999);
    server.ReleaseStalls();

    const auto [ok, error] = sent.get();
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(test::QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "200");
}

TEST_F(WinInetWaitTest, SilentServerTimesTheSendOut) {
    ScopedVirtualClock clock;
    HttpReply stall;
    stall.mode = HttpReply::Mode::Stall;
    LoopbackHttpServer server([stall](const HttpRequestRecord&) { return stall; });
    InternetHandle request(OpenRequest(server));
    auto sent = Start([&] { return HttpSendRequest(request.get(), "", ""); });
    ASSERT_TRUE(server.WaitForRequests(1));

    const std::uint64_t waited = AdvanceUntilReady(*clock, sent);

    const auto [ok, error] = sent.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
    // A smaller figure would mean that the call gave up before its time-out had passed.
    EXPECT_GE(waited, 5000u);
}

TEST_F(WinInetWaitTest, BodyThatStopsComingTimesTheReadOut) {
    ScopedVirtualClock clock;
    HttpReply stall = test::TextReply("");
    stall.mode = HttpReply::Mode::StallBody;
    // Ten bytes are announced and none are sent: the headers let the send succeed, and the read is
    // what blocks.
    stall.announcedLength = 10;
    LoopbackHttpServer server([stall](const HttpRequestRecord&) { return stall; });
    InternetHandle request(OpenRequest(server));
    ASSERT_TRUE(HttpSendRequest(request.get(), "", ""));

    auto read = Start([&] {
        char buffer[16];
        DWORD count = 0;
        return InternetReadFile(request.get(), buffer, sizeof buffer, &count);
    });
    const std::uint64_t waited = AdvanceUntilReady(*clock, read);

    const auto [ok, error] = read.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
    EXPECT_GE(waited, 5000u);
}

TEST_F(WinInetWaitTest, ClosingTheSessionCancelsAnOpenInProgress) {
    HttpReply stall;
    stall.mode = HttpReply::Mode::Stall;
    LoopbackHttpServer server([stall](const HttpRequestRecord&) { return stall; });
    const HINTERNET session = test::OpenTestSession();
    std::atomic<HINTERNET> opened{nullptr};
    auto result = Start([&] {
        opened = InternetOpenUrl(session, server.Url(), "", 0);
        return opened.load() != nullptr;
    });
    // From here on the open is waiting for the answer, so the close below meets a call in
    // progress.
    ASSERT_TRUE(server.WaitForRequests(1));

    // The caller has no request handle yet, so closing the session is its way to end the open.
    ASSERT_TRUE(InternetCloseHandle(session));

    const auto [ok, error] = result.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);
}

TEST_F(WinInetWaitTest, ClosingARequestCancelsItsReadAndLaterCalls) {
    HttpReply stall = test::TextReply("");
    stall.mode = HttpReply::Mode::StallBody;
    stall.announcedLength = 10;
    LoopbackHttpServer server([stall](const HttpRequestRecord&) { return stall; });
    const HINTERNET request = OpenRequest(server);
    ASSERT_TRUE(HttpSendRequest(request, "", ""));
    const HINTERNET connection = m_connection;

    auto read = Start([&] {
        char buffer[16];
        DWORD count = 0;
        return InternetReadFile(request, buffer, sizeof buffer, &count);
    });
    // The read is blocked on the stalled body, or about to be: closing cancels it either way.
    ASSERT_TRUE(InternetCloseHandle(connection));
    // Cleared so that TearDown does not close it a second time.
    m_connection = nullptr;

    const auto [ok, error] = read.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);
    // The request outlives its connection as a handle, but a cancelled one: calls on it fail as
    // cancelled and not as an invalid handle, and it still has to be closed.
    EXPECT_FALSE(HttpSendRequest(request, "", ""));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
    EXPECT_TRUE(InternetCloseHandle(request));
}

TEST_F(WinInetWaitTest, RequestOpenedUnderAClosedSessionIsCancelled) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return test::TextReply("never"); });
    const HINTERNET request = OpenRequest(server);
    ASSERT_TRUE(InternetCloseHandle(m_session));
    m_session = nullptr;
    // Opening under a closed session still gives a handle; the cancellation shows only when the
    // request is sent.
    const HINTERNET late = HttpOpenRequest(m_connection, "GET", "/", "", {}, 0);
    ASSERT_NE(late, nullptr);

    EXPECT_FALSE(HttpSendRequest(late, "", ""));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
    EXPECT_FALSE(HttpSendRequest(request, "", ""));
    // Neither the request opened before the close nor the one opened after it got as far as
    // connecting.
    EXPECT_EQ(server.ConnectionCount(), 0u);
    InternetCloseHandle(late);
    InternetCloseHandle(request);
}

}  // namespace
