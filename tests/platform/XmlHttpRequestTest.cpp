/*
 * Takes the request object through Open, Send and the reading of status and text, against a
 * loopback server or an address where none is expected to listen. Refusals and failures are told
 * by the return values of Open and Send, and what the getters hold afterwards is checked too.
 */
#include "platform/inet/XmlHttpRequest.h"

#include <gtest/gtest.h>

#include "tests/platform/InternetTestHelpers.h"
#include "tests/support/LoopbackHttpServer.h"

using plat::CreateXmlHttpRequest;
using test::HttpRequestRecord;
using test::LoopbackHttpServer;

namespace {

class XmlHttpRequestTest : public test::InternetTest {};

TEST_F(XmlHttpRequestTest, OnlyItsProgrammaticIdentifierCreatesTheObject) {
    EXPECT_NE(CreateXmlHttpRequest("Msxml2.XMLHTTP"), nullptr);
    EXPECT_NE(CreateXmlHttpRequest("MSXML2.xmlhttp"), nullptr);
    EXPECT_EQ(CreateXmlHttpRequest("Msxml2.DOMDocument"), nullptr);
}

// One object serves both requests, so the second must replace the status and text of the first. A
// 404 still counts as a successful Send.
TEST_F(XmlHttpRequestTest, SynchronousGetReadsTheWholeResponseWhateverItsStatus) {
    LoopbackHttpServer server([](const HttpRequestRecord& request) {
        return request.target == "/page" ? test::TextReply("page text") : test::TextReply("no such page", 404);
    });
    auto object = CreateXmlHttpRequest("Msxml2.XMLHTTP");

    ASSERT_TRUE(object->Open("GET", server.Url("/page"), false));
    ASSERT_TRUE(object->Send());
    EXPECT_EQ(object->GetStatus(), 200);
    EXPECT_EQ(object->GetResponseText(), "page text");

    ASSERT_TRUE(object->Open("GET", server.Url("/other"), false));
    ASSERT_TRUE(object->Send());
    EXPECT_EQ(object->GetStatus(), 404);
    EXPECT_EQ(object->GetResponseText(), "no such page");
}

// With both calls to Open refused, Send has no request to make and must fail too.
TEST_F(XmlHttpRequestTest, AsynchronousOrOtherMethodsAreRefused) {
    auto object = CreateXmlHttpRequest("Msxml2.XMLHTTP");
    EXPECT_FALSE(object->Open("GET", "http://127.0.0.1:1/", true));
    EXPECT_FALSE(object->Open("POST", "http://127.0.0.1:1/", false));
    EXPECT_FALSE(object->Send());
}

// Open succeeds because it does not connect; the failure shows in Send, and leaves status 0 and no
// text.
TEST_F(XmlHttpRequestTest, UnreachableServerFailsTheSend) {
    auto object = CreateXmlHttpRequest("Msxml2.XMLHTTP");
    ASSERT_TRUE(object->Open("GET", "http://127.0.0.1:1/", false));
    EXPECT_FALSE(object->Send());
    EXPECT_EQ(object->GetStatus(), 0);
    EXPECT_TRUE(object->GetResponseText().empty());
}

}  // namespace
