/*
 * Checks the wrapper that runs a WinINet call and turns an exception into a null or false result
 * plus a log line naming the call. Results of calls that do not throw pass through unchanged,
 * failures included. The fixture's logger writes to a recording sink, which the tests read
 * afterwards.
 */
#include "net/GuardedWinInet.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>

#include "platform/kernel/Thread.h"
#include "tests/support/LogSink.h"

namespace {

class GuardedWinInetTest : public ::testing::Test {
protected:
    GuardedWinInetTest() { m_log.AddDevice(m_sink); }

    CLogger m_log;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
};

TEST_F(GuardedWinInetTest, ExceptionBecomesANullResultAndTheLogLineOfTheCall) {
    // The lambdas state their return type because a body that only throws would be deduced as
    // void. The three calls throw a standard exception, a bad_alloc and a plain int, and the int
    // is caught only by a handler for everything.
    const plat::HINTERNET handle = net::GuardWinInet(
        &m_log, L"InternetOpenUrl", []() -> plat::HINTERNET { throw std::runtime_error("inside the library"); });
    const bool sent = net::GuardWinInet(&m_log, L"HttpSendRequest", []() -> bool { throw std::bad_alloc(); });
    const bool read = net::GuardWinInet(&m_log, L"InternetReadFile", []() -> bool { throw 42; });

    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(sent);
    EXPECT_FALSE(read);
    const auto entries = m_sink->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, 2);
    EXPECT_NE(entries[0].line.find(L"(WININET) Exception in InternetOpenUrl"), std::wstring::npos);
    EXPECT_NE(entries[1].line.find(L"(WININET) Exception in HttpSendRequest"), std::wstring::npos);
    EXPECT_NE(entries[2].line.find(L"(WININET) Exception in InternetReadFile"), std::wstring::npos);
}

TEST_F(GuardedWinInetTest, ExceptionWithoutALogOnlyFails) {
    EXPECT_FALSE(net::GuardWinInet(nullptr, L"HttpEndRequest", []() -> bool { throw std::logic_error("x"); }));
}

TEST_F(GuardedWinInetTest, CallsWithoutExceptionGiveTheirResultAndLogNothing) {
    const plat::HINTERNET session = GuardedInternetOpen(L"agent", plat::INTERNET_OPEN_TYPE_PRECONFIG, L"", L"", &m_log);
    ASSERT_NE(session, nullptr);
    // An empty host name is an ordinary failure: null comes back, the last error stays readable,
    // and nothing is logged. The same holds for closing the handle a second time.
    EXPECT_EQ(GuardedInternetConnect(session, L"", 80, &m_log), nullptr);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(GuardedInternetCloseHandle(session, &m_log));
    EXPECT_FALSE(GuardedInternetCloseHandle(session, &m_log));
    EXPECT_TRUE(m_sink->Entries().empty());
}

}  // namespace
