/*
 * Pins down the text formats between web pages and the program: resource addresses, the addresses
 * a page may go to, script method names, and the JSON of a call from a page. The functions take
 * and return plain values, so the cases need neither a web view nor a display. The key placed in a
 * view's script is the one a call carries back in its "key" member.
 */
#include <gtest/gtest.h>

#include "platform/webview/PageProtocol.h"

namespace {

using plat::webview::ResourceAddress;
using Kind = plat::webview::ResourceAddress::Kind;

// An address is the scheme, a known kind and a decimal id that fills the rest of the text. The id
// may have a "#" before it, plain or as %23, so "PNG/%23901" gives 901. It ends at 65535: 65536 is
// refused and does not wrap to 0. A sign, trailing letters or a query make the whole address
// invalid.
TEST(ResourceUri, NamesThePngsAndDocumentsOfTheProgramOnly) {
    struct Case {
        const char* uri;
        std::optional<ResourceAddress> address;
    };
    const Case cases[] = {
        {"talvik-res:///PNG/900", ResourceAddress{Kind::kPng, 900}},
        {"talvik-res:///PNG/#904", ResourceAddress{Kind::kPng, 904}},
        {"talvik-res:///PNG/%23901", ResourceAddress{Kind::kPng, 901}},
        {"talvik-res:///PNG/65535", ResourceAddress{Kind::kPng, 65535}},
        {"talvik-res:///PNG/65536", std::nullopt},
        {"talvik-res:///PNG/", std::nullopt},
        {"talvik-res:///PNG/9x", std::nullopt},
        {"talvik-res:///PNG/-1", std::nullopt},
        {"talvik-res:///PNG/../../etc/passwd", std::nullopt},
        {"talvik-res:///document/7", ResourceAddress{Kind::kDocument, 7}},
        {"talvik-res:///document/7?x", std::nullopt},
        {"talvik-res:///ICON/5", std::nullopt},
        {"file:///PNG/900", std::nullopt},
        {"https://example.com/PNG/900", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::webview::ParseResourceUri(c.uri), c.address) << c.uri;
    }
    EXPECT_EQ(plat::webview::DocumentUri(12), "talvik-res:///document/12");
}

// Of the about: addresses only "about:blank" itself passes, as "about:srcdoc" shows; matching the
// scheme alone would not be enough.
TEST(ResourceUri, PagesStayOnTheProgramsAddressesAndAboutBlank) {
    EXPECT_TRUE(plat::webview::IsOwnUri("about:blank"));
    EXPECT_TRUE(plat::webview::IsOwnUri("talvik-res:///document/1"));
    EXPECT_FALSE(plat::webview::IsOwnUri("about:srcdoc"));
    EXPECT_FALSE(plat::webview::IsOwnUri("http://127.0.0.1/"));
    EXPECT_FALSE(plat::webview::IsOwnUri("javascript:alert(1)"));
    EXPECT_FALSE(plat::webview::IsOwnUri("data:text/html,x"));
}

// Letters, digits, "_" and "$" may appear, but a digit may not come first, and an empty name is
// refused.
TEST(PageScript, MethodNamesAreScriptIdentifiers) {
    EXPECT_TRUE(plat::webview::IsScriptIdentifier("StartPlayback"));
    EXPECT_TRUE(plat::webview::IsScriptIdentifier("_a1$"));
    EXPECT_FALSE(plat::webview::IsScriptIdentifier(""));
    EXPECT_FALSE(plat::webview::IsScriptIdentifier("1a"));
    EXPECT_FALSE(plat::webview::IsScriptIdentifier("a\"];alert(1);//"));
    EXPECT_FALSE(plat::webview::IsScriptIdentifier("a b"));
}

TEST(PageScript, EachViewsChannelKeyIsItsOwnAndGoesWithItsMainFramesMessages) {
    const std::string key = plat::webview::MakeChannelKey();
    EXPECT_EQ(key.size(), 32u);
    // Finding nothing outside the set means that all 32 characters are lower-case hex digits.
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(plat::webview::MakeChannelKey(), key);
    // The key must stand quoted in the object that the script sends, beside the method's name,
    // since ParseExternalCall refuses a message without one.
    EXPECT_NE(plat::webview::ExternalObjectScript({{"Echo", 1}}, key).find("{key: '" + key + "', method: name"),
              std::string::npos);
}

TEST(ExternalCall, IsAnObjectWithTheMethodsNameAndAnArrayOfArguments) {
    // In the raw string \" and \n are still JSON escapes; the parser turns them into a quote and a
    // line break, which the C++ literal below spells out.
    const auto call =
        plat::webview::ParseExternalCall(R"({"key":"k1","method":"Echo","arguments":["a\"</script>\n",2,{"x":[]}]})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->key, "k1");
    EXPECT_EQ(call->method, "Echo");
    ASSERT_EQ(call->arguments.size(), 3u);
    EXPECT_EQ(call->arguments[0].asString(), "a\"</script>\n");
    EXPECT_EQ(call->arguments[1].asInt(), 2);
    EXPECT_TRUE(call->arguments[2]["x"].isArray());
    // One fault is enough for an empty result: a member missing or of the wrong type, a top level
    // that is not an object, text after the closing brace, or input that breaks off. A number is
    // not converted to a string for "key" or "method".
    for (const char* wrong : {"", "[]", "{}", R"({"key":"k","method":1,"arguments":[]})",
                              R"({"key":"k","method":"a","arguments":{}})", R"({"key":"k","method":"a"})",
                              R"({"key":"k","method":"a","arguments":[]} x)", "{\"key\":\"k\",\"method\":\"a\",",
                              R"({"method":"a","arguments":[]})", R"({"key":1,"method":"a","arguments":[]})"}) {
        EXPECT_FALSE(plat::webview::ParseExternalCall(wrong)) << wrong;
    }
}

}  // namespace
