/*
 * Drives the plain HTTP calls from session to connection to request and checks both ends of each
 * exchange. A loopback server runs a handler that shapes the reply, and it records the requests so
 * that a test can compare what was sent with what was asked for. The tests cover whole, unbounded
 * and truncated bodies, posted and streamed uploads, header editing, and the errors for bad
 * handles, options and URLs. A failed call leaves its reason in the thread's last error, so the
 * tests read it before making another call.
 */
#include "platform/inet/WinInet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/Thread.h"
#include "tests/platform/InternetTestHelpers.h"
#include "tests/support/LoopbackHttpServer.h"

using namespace plat;
using test::HttpReply;
using test::HttpRequestRecord;
using test::InternetHandle;
using test::LoopbackHttpServer;
using test::QueryText;
using test::ReadBody;
using test::TextReply;

namespace {

class WinInetTest : public test::InternetTest {};

TEST_F(WinInetTest, StatusHeadersAndBodyOfTheResponse) {
    LoopbackHttpServer server([](const HttpRequestRecord&) {
        HttpReply reply = TextReply("gone!", 404);
        reply.headers.emplace_back("X-Extra", "1");
        return reply;
    });
    InternetHandle session(test::OpenTestSession());
    // A 404 is still an answer: the open succeeds, and the caller learns of the status only by
    // querying it.
    InternetHandle request(InternetOpenUrl(session.get(), server.Url("/missing?x=1"), "", 0));
    ASSERT_TRUE(request);

    EXPECT_EQ(QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "404");
    EXPECT_EQ(QueryText(request.get(), HTTP_QUERY_CONTENT_LENGTH), "5");
    std::string body;
    ASSERT_TRUE(ReadBody(request.get(), &body));
    EXPECT_EQ(body, "gone!");
    // An assertion and not an expectation, because indexing an empty list below would be
    // undefined.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Requests()[0].target, "/missing?x=1");
    EXPECT_EQ(server.Requests()[0].Header("User-Agent"), "talvik-test");
}

TEST_F(WinInetTest, BodyWithoutContentLengthIsReadUntilTheConnectionCloses) {
    // Larger than what the stand-in buffers, so that receiving pauses and resumes while the test reads.
    const std::string large(1500 * 1000, 'x');
    LoopbackHttpServer server([&](const HttpRequestRecord&) {
        HttpReply reply = TextReply(large);
        // The reply has no Content-Length here, so the closing of the connection is the only mark
        // of the body's end.
        reply.mode = HttpReply::Mode::ToClose;
        return reply;
    });
    InternetHandle session(test::OpenTestSession());
    InternetHandle request(InternetOpenUrl(session.get(), server.Url(), "", 0));
    ASSERT_TRUE(request);

    std::string length;
    // A missing header is an error of its own, not an empty or zero length.
    EXPECT_FALSE(HttpQueryInfo(request.get(), HTTP_QUERY_CONTENT_LENGTH, &length));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    std::string body;
    ASSERT_TRUE(ReadBody(request.get(), &body));
    EXPECT_EQ(body.size(), large.size());
    EXPECT_EQ(body, large);
}

TEST_F(WinInetTest, BodyCutShortOfItsLengthFailsAfterTheBytesThatCame) {
    LoopbackHttpServer server([](const HttpRequestRecord&) {
        HttpReply reply = TextReply("half");
        reply.mode = HttpReply::Mode::ShortBody;
        // Four bytes come out of the 100 announced, so the close that follows is a failure and not
        // the end of the body.
        reply.announcedLength = 100;
        return reply;
    });
    InternetHandle session(test::OpenTestSession());
    InternetHandle request(InternetOpenUrl(session.get(), server.Url(), "", 0));
    ASSERT_TRUE(request);

    std::string body;
    DWORD error = 0;
    // The read fails as a whole, yet the bytes that came before the failure stay in `body`.
    EXPECT_FALSE(ReadBody(request.get(), &body, &error));
    EXPECT_EQ(error, ERROR_INTERNET_CONNECTION_RESET);
    EXPECT_EQ(body, "half");
}

TEST_F(WinInetTest, ConnectionClosedWithoutAnswerFailsTheSend) {
    LoopbackHttpServer server([](const HttpRequestRecord&) {
        HttpReply reply;
        reply.mode = HttpReply::Mode::Drop;
        return reply;
    });
    InternetHandle session(test::OpenTestSession());
    // With no response at all the open itself fails, so there is no request handle to query or to
    // close.
    EXPECT_EQ(InternetOpenUrl(session.get(), server.Url(), "", 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
}

TEST_F(WinInetTest, RangedRequestGetsThePartialContent) {
    const std::string resource = "0123456789";
    LoopbackHttpServer server([&](const HttpRequestRecord& request) {
        const std::string range = request.Header("Range");
        if (range.empty()) {
            return TextReply(resource);
        }
        // For "Bytes=4-" the text after '=' is "4-". The conversion stops at the dash and gives 4,
        // so the reply holds "456789", six bytes.
        HttpReply reply = TextReply(resource.substr(std::stoul(range.substr(range.find('=') + 1))), 206);
        // Fixed text that fits only a range starting at 4 of these ten bytes; a test with another
        // offset would have to compute it.
        reply.headers.emplace_back("Content-Range", "bytes 4-9/10");
        return reply;
    });
    InternetHandle session(test::OpenTestSession());
    InternetHandle request(InternetOpenUrl(session.get(), server.Url(), "Range: Bytes=4-\r\n", 0));
    ASSERT_TRUE(request);

    EXPECT_EQ(QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "206");
    EXPECT_EQ(QueryText(request.get(), HTTP_QUERY_CONTENT_LENGTH), "6");
    std::string body;
    ASSERT_TRUE(ReadBody(request.get(), &body));
    EXPECT_EQ(body, "456789");
    // The caller's header goes out as written, with its capital B.
    EXPECT_EQ(server.Requests().at(0).Header("Range"), "Bytes=4-");
}

TEST_F(WinInetTest, PostCarriesItsVersionHeadersAndBody) {
    LoopbackHttpServer server([](const HttpRequestRecord& request) { return TextReply("got " + request.body); });
    InternetHandle session(test::OpenTestSession());
    InternetHandle connection(InternetConnect(session.get(), "127.0.0.1", server.Port()));
    // The path is given without a leading slash, and the server sees "/form" as its target.
    InternetHandle request(HttpOpenRequest(connection.get(), "POST", "form", "HTTP/1.0", {"*/*"}, 0));
    ASSERT_TRUE(request);

    ASSERT_TRUE(HttpAddRequestHeaders(request.get(), "Content-Type: text/plain\r\n", HTTP_ADDREQ_FLAG_ADD));
    // The body decides the length header: "a=1&b=2" is seven bytes, and the test sets no
    // Content-Length itself.
    ASSERT_TRUE(HttpSendRequest(request.get(), "", "a=1&b=2"));

    std::string body;
    ASSERT_TRUE(ReadBody(request.get(), &body));
    EXPECT_EQ(body, "got a=1&b=2");
    const HttpRequestRecord seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/form");
    EXPECT_EQ(seen.Header("Accept"), "*/*");
    EXPECT_EQ(seen.Header("Content-Type"), "text/plain");
    EXPECT_EQ(seen.Header("Content-Length"), "7");
    // An Expect header would make the client wait for an interim answer before sending the body.
    EXPECT_FALSE(seen.HasHeader("Expect"));
}

TEST_F(WinInetTest, HeaderModifiersAddReplaceAndRefuse) {
    LoopbackHttpServer server([](const HttpRequestRecord&) { return TextReply("ok"); });
    InternetHandle session(test::OpenTestSession());
    InternetHandle connection(InternetConnect(session.get(), "127.0.0.1", server.Port()));
    InternetHandle request(HttpOpenRequest(connection.get(), "GET", "/", "", {}, 0));
    ASSERT_TRUE(request);

    // One call to HttpAddRequestHeaders. The expected error also gives the expected result:
    // ERROR_SUCCESS stands for a call that returns true.
    struct Step {
        const char* headers;
        DWORD modifiers;
        DWORD error;
    };
    // The steps build on each other, so their order matters. X-One keeps "1" because the second
    // step is refused, and X-Two goes from "2" to "two". X-Three is added and then removed, since
    // replacing a header with an empty value deletes it. Replacing X-Absent fails because there is
    // nothing to replace, while X-Four is just as new but passes, because its step also allows
    // adding.
    const Step steps[] = {
        {"X-One: 1\r\nX-Two: 2\r\n", HTTP_ADDREQ_FLAG_ADD, ERROR_SUCCESS},
        {"X-One: again", HTTP_ADDREQ_FLAG_ADD_IF_NEW, ERROR_HTTP_HEADER_ALREADY_EXISTS},
        {"X-Three: 3", HTTP_ADDREQ_FLAG_ADD_IF_NEW, ERROR_SUCCESS},
        {"X-Two: two", HTTP_ADDREQ_FLAG_REPLACE, ERROR_SUCCESS},
        {"X-Absent: a", HTTP_ADDREQ_FLAG_REPLACE, ERROR_HTTP_HEADER_NOT_FOUND},
        {"X-Four: 4", HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE, ERROR_SUCCESS},
        {"X-Three:", HTTP_ADDREQ_FLAG_REPLACE, ERROR_SUCCESS},
        {"no colon here", HTTP_ADDREQ_FLAG_ADD, ERROR_INVALID_PARAMETER},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.headers);
        // Clears what an earlier step left, so that a stale code cannot pass for this step's
        // error.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(HttpAddRequestHeaders(request.get(), step.headers, step.modifiers), step.error == ERROR_SUCCESS);
        if (step.error != ERROR_SUCCESS) {
            EXPECT_EQ(GetLastError(), step.error);
        }
    }
    // Headers given with the send join those added before, and a single one needs no line ending.
    ASSERT_TRUE(HttpSendRequest(request.get(), "X-Five: 5", ""));

    const HttpRequestRecord seen = server.Requests().at(0);
    EXPECT_EQ(seen.Header("X-One"), "1");
    EXPECT_EQ(seen.Header("X-Two"), "two");
    EXPECT_FALSE(seen.HasHeader("X-Three"));
    EXPECT_FALSE(seen.HasHeader("X-Absent"));
    EXPECT_EQ(seen.Header("X-Four"), "4");
    EXPECT_EQ(seen.Header("X-Five"), "5");
}

TEST_F(WinInetTest, StreamedUploadSendsEveryPieceBeforeTheResponse) {
    LoopbackHttpServer server(
        [](const HttpRequestRecord& request) { return TextReply(std::to_string(request.body.size())); });
    InternetHandle session(test::OpenTestSession());
    InternetHandle connection(InternetConnect(session.get(), "127.0.0.1", server.Port()));
    InternetHandle request(HttpOpenRequest(connection.get(), "POST", "/upload", "HTTP/1.0", {}, 0));
    ASSERT_TRUE(request);
    const std::string body(3000, 'b');

    // The total size is announced before any piece is written; the pieces below have to add up to
    // it.
    ASSERT_TRUE(HttpSendRequestEx(request.get(), body.size()));
    // Writes 1024, 1024 and 952 bytes: substr cuts the last piece at the end of the body.
    for (std::size_t offset = 0; offset < body.size(); offset += 1024) {
        const std::string piece = body.substr(offset, 1024);
        DWORD written = 0;
        ASSERT_TRUE(InternetWriteFile(request.get(), piece.data(), static_cast<DWORD>(piece.size()), &written));
        EXPECT_EQ(written, piece.size());
    }
    // Ends the upload. The status and the answer are read only after this call.
    ASSERT_TRUE(HttpEndRequest(request.get()));

    EXPECT_EQ(QueryText(request.get(), HTTP_QUERY_STATUS_CODE), "200");
    std::string answer;
    ASSERT_TRUE(ReadBody(request.get(), &answer));
    EXPECT_EQ(answer, "3000");
    EXPECT_EQ(server.Requests().at(0).body, body);
}

TEST_F(WinInetTest, HandlesAreCheckedForValidityAndKind) {
    InternetHandle session(test::OpenTestSession());
    // Nothing needs to listen on port 1, because a connection handle is made without contacting
    // the host. It is kept as a bare handle, since the test closes it itself.
    const HINTERNET connection = InternetConnect(session.get(), "127.0.0.1", 1);
    ASSERT_NE(connection, nullptr);

    DWORD read = 0;
    char buffer[8];
    // The handle is valid but of the wrong kind: reading needs a request, and connecting needs a
    // session.
    EXPECT_FALSE(InternetReadFile(connection, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(InternetConnect(connection, "127.0.0.1", 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);

    ASSERT_TRUE(InternetCloseHandle(connection));
    // Once closed, the value is no handle at all, so the error changes from a wrong kind to an
    // invalid handle.
    EXPECT_FALSE(InternetCloseHandle(connection));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(HttpOpenRequest(connection, "GET", "/", "", {}, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinInetTest, TimeOutOptionsAreInheritedAndOthersRefused) {
    InternetHandle session(test::OpenTestSession());
    // Set before the connection is opened, which is how the connection comes to start with 1234.
    ASSERT_TRUE(InternetSetOption(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, 1234));
    InternetHandle connection(InternetConnect(session.get(), "127.0.0.1", 1));
    ASSERT_TRUE(InternetSetOption(connection.get(), INTERNET_OPTION_CONNECT_TIMEOUT, 5000));

    DWORD value = 0;
    ASSERT_TRUE(InternetQueryOption(connection.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &value));
    EXPECT_EQ(value, 1234u);
    ASSERT_TRUE(InternetQueryOption(connection.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value));
    EXPECT_EQ(value, 5000u);
    ASSERT_TRUE(InternetQueryOption(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value));
    // Inheritance runs downwards only: the value set on the connection leaves its session as it
    // was.
    EXPECT_NE(value, 5000u);

    EXPECT_FALSE(InternetSetOption(session.get(), 9999, 1));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
    // The option is known, but its value has to be a number.
    EXPECT_FALSE(InternetSetOption(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, "text"));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
}

TEST_F(WinInetTest, OnlyHttpUrlsAreOpened) {
    InternetHandle session(test::OpenTestSession());
    // A well-formed URL with another scheme and a text that is no URL at all fail with different
    // errors.
    const struct {
        const char* url;
        DWORD error;
    } cases[] = {
        {"ftp://127.0.0.1/file", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"not a url", ERROR_INTERNET_INVALID_URL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(InternetOpenUrl(session.get(), c.url, "", 0), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

}  // namespace
