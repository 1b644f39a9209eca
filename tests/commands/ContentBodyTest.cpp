/*
 * Checks the JSON bodies of text, location and alert messages, and the decimal text used for their
 * coordinates. The body functions take an address made by To, which fixes the time and the ids,
 * and WithoutId masks the random id so that whole bodies can be compared as text, member order
 * included. The fixture switches on the business edition, a flag of the whole process, and
 * switches it off again when it is destroyed.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "commands/ContentBodies.h"
#include "commands/CoordinateText.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/ProcessFlags.h"
#include "tests/commands/CommandTest.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"

namespace {

using commands::ContentAddress;

// The body with its random "id" replaced by ID, which must be a whole number of 1 to 32766.
std::string WithoutId(const std::string& body) {
    static const std::regex id(R"("id":([0-9]+))");
    std::smatch found;
    // A body without an id passes through unchanged and unchecked, as a channel alert does.
    if (std::regex_search(body, found, id)) {
        const long value = std::stol(found[1].str());
        EXPECT_TRUE(value >= 1 && value <= 32766) << body;
    }
    return std::regex_replace(body, id, R"("id":ID)");
}

// The number of decimals follows from the digits before the point: 51.5 has two and gets ten
// decimals, 0.05 has no significant one and gets thirteen. Rounding comes first, so
// 0.99999999999996 becomes 1 with eleven decimals, not twelve. Beyond twelve digits the rest turns
// to zeros, 1234567890123 giving 1234567890120, and 1e-7 is written out without an exponent.
TEST(CoordinateText, TwelveSignificantDigitsInPlainDecimal) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {51.5, "51.5000000000"},
        {-0.5, "-0.500000000000"},
        {0.05, "0.0500000000000"},
        {0, "0.000000000000"},
        {1, "1.00000000000"},
        {180, "180.000000000"},
        {-179.99999999999997, "-180.000000000"},
        {0.99999999999996, "1.00000000000"},
        {12.3456789012345, "12.3456789012"},
        {1e-7, "0.000000100000000000"},
        {123456789012.0, "123456789012"},
        {1234567890123.0, "1234567890120"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(commands::CoordinateText(c.value), c.text) << c.value;
    }
}

// A locale with a decimal comma changes nothing.
TEST(CoordinateText, IndependentOfTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    bool changed = false;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            changed = true;
            break;
        }
    }
    EXPECT_EQ(commands::CoordinateText(-33.8688197), "-33.8688197000");
    EXPECT_EQ(commands::CoordinateText(0.05), "0.0500000000000");
    // The locale belongs to the process, so it is put back before the test can end by skipping.
    std::setlocale(LC_NUMERIC, before.c_str());
    if (!changed) {
        GTEST_SKIP() << "no other locale to try";
    }
}

// The bodies of every kind to a contact and to a channel, in the business edition, where the channel bodies name the
// user's own item.
class ContentBodyTest : public ::testing::Test {
protected:
    ContentBodyTest() {
        SetBusinessEdition(true);
        m_client.SetResult("GetUsername", std::string("alice"));
        m_client.SetResult("GetBuddyList", m_list);
        // The user name is set before this call, and the own item has to exist before the next
        // line gives it the full name that channel bodies carry as author_full_name.
        m_list->UpdateOwnItem();
        m_list->GetOwnItem()->SetFullName(L"Alice A");
    }
    ~ContentBodyTest() override { SetBusinessEdition(false); }

    ContentAddress To(const std::shared_ptr<BUDDY_::CItem>& recipient, bool viaAlternate, std::string eid = {},
                      std::string uid = "u1") {
        // The fixed time lets the expected bodies spell out their sts or timestamp member.
        return {recipient, std::move(eid), std::move(uid), 1700000000, viaAlternate};
    }

    test::RecordingClient m_client;
    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<BUDDY_::CChannel> m_news = m_list->NewChannel(L"news");
};

// An empty eid is left out of all the bodies. An empty uid is written as an empty text in a text
// message but left out of a location or an alert. The alternate way renames sts to timestamp,
// except in a text to a channel, which keeps sts. A channel alert has neither id nor time but a
// level, and an alert to a contact puts eid after to, where a text puts it before.
TEST_F(ContentBodyTest, EachKindAndRecipientHasItsMembersInOrder) {
    // The three numbers appear in the bodies with twelve significant digits, so 0.05 is expected
    // as 0.0500000000000.
    const commands::LocationContent place{51.5, -0.5, 0.05, L"Here"};
    const struct {
        const char* what;
        std::string body;
        const char* expected;
    } cases[] = {
        {"text to a contact", commands::TextBody(&m_client, To(m_bob, false), L"hi"),
         R"({"command":"text_message","to":"bob","message":"hi","uid":"u1","id":ID,"sts":1700000000})"},
        {"retried text to a contact", commands::TextBody(&m_client, To(m_bob, true, "e1"), L"hi"),
         R"({"command":"text_message","eid":"e1","to":"bob","message":"hi","uid":"u1","id":ID,)"
         R"("timestamp":1700000000})"},
        {"text without uid", commands::TextBody(&m_client, To(m_bob, false, "", ""), L"hi"),
         R"({"command":"text_message","to":"bob","message":"hi","uid":"","id":ID,"sts":1700000000})"},
        {"retried text to a channel", commands::TextBody(&m_client, To(m_news, true), L"hi"),
         R"({"command":"channel_text_message","author_full_name":"Alice A","message":"hi","uid":"u1","id":ID,)"
         R"("sts":1700000000})"},
        {"location to a contact", commands::LocationBody(&m_client, To(m_bob, false), place),
         R"({"command":"send_location","uid":"u1","to":"bob","rgl":"Here","latitude":51.5000000000,)"
         R"("longitude":-0.500000000000,"acc":0.0500000000000,"id":ID,"sts":1700000000})"},
        {"retried location to a channel", commands::LocationBody(&m_client, To(m_news, true, "e1", ""), place),
         R"({"command":"send_location","eid":"e1","author_full_name":"Alice A","rgl":"Here",)"
         R"("latitude":51.5000000000,"longitude":-0.500000000000,"acc":0.0500000000000,"id":ID,)"
         R"("timestamp":1700000000})"},
        {"alert to a contact", commands::AlertBody(To(m_bob, false, "e1"), L"Call me"),
         R"({"command":"alert","to":"bob","eid":"e1","message":"Call me","uid":"u1","id":ID,"sts":1700000000})"},
        {"retried alert without uid", commands::AlertBody(To(m_bob, true, "", ""), L"Call me"),
         R"({"command":"alert","to":"bob","message":"Call me","id":ID,"timestamp":1700000000})"},
        {"alert to a channel", commands::ChannelAlertBody(&m_client, To(m_news, true, "e1"), L"Call me", 0),
         R"({"command":"channel_alert","eid":"e1","author_full_name":"Alice A","message":"Call me","uid":"u1",)"
         R"("level":0})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutId(c.body), c.expected) << c.what;
    }
}

// The author_full_name member is missing altogether, not empty. The alert is compared without
// WithoutId, as it has no id to mask.
TEST_F(ContentBodyTest, OutsideTheBusinessEditionAChannelBodyNamesNoAuthor) {
    SetBusinessEdition(false);
    EXPECT_EQ(WithoutId(commands::TextBody(&m_client, To(m_news, false), L"hi")),
              R"({"command":"channel_text_message","message":"hi","uid":"u1","id":ID,"sts":1700000000})");
    EXPECT_EQ(commands::ChannelAlertBody(&m_client, To(m_news, false), L"x", 0),
              R"({"command":"channel_alert","message":"x","uid":"u1","level":0})");
}

// Every text of a body goes through the escaping: quotes, back-slashes and control characters cannot end a text
// or add a member.
TEST_F(ContentBodyTest, EveryTextIsEscaped) {
    // Unescaped, the quote and comma after the line break would end the message and add a second
    // "to" member.
    const std::wstring hostile = L"a\"b\\c\n\",\"to\":\"mallory";
    const std::string eid = "e\",\"x\":\"1";
    // Ends in a back-slash and a quote: if the quote alone were escaped, the two back-slashes
    // would pair up and the quote would still end the text.
    const std::string uid = "u\\\"";
    const ContentAddress address = To(m_bob, false, eid, uid);
    const std::string bodies[] = {
        commands::TextBody(&m_client, address, hostile),
        commands::LocationBody(&m_client, address, {1, 2, 3, hostile}),
        commands::AlertBody(address, hostile),
        commands::ChannelAlertBody(&m_client, To(m_news, false, eid, uid), hostile, 0),
    };
    for (const std::string& body : bodies) {
        // The strict parse fails on a raw line break or a text that ended early; the comparisons
        // then show that each value came back as it went in.
        const Json::Value parsed = test::ParsedJson(body);
        EXPECT_EQ(parsed["eid"].asString(), eid) << body;
        EXPECT_EQ(parsed["uid"].asString(), uid) << body;
        // A location carries its text in rgl, the other kinds in message.
        const std::string text = parsed.isMember("rgl") ? parsed["rgl"].asString() : parsed["message"].asString();
        EXPECT_EQ(text, "a\"b\\c\n\",\"to\":\"mallory") << body;
        // The eid would have added this member if its quotes had not been escaped.
        EXPECT_FALSE(parsed.isMember("x")) << body;
    }
}

// A new "id" at every body.
TEST_F(ContentBodyTest, EveryBodyDrawsANewId) {
    std::set<std::string> ids;
    for (int round = 0; round < 20; ++round) {
        ids.insert(test::ParsedJson(commands::TextBody(&m_client, To(m_bob, false), L"hi"))["id"].toStyledString());
    }
    // Ids are drawn at random from 1 to 32766 and may repeat, so twenty different ones cannot be
    // demanded. An id that stayed the same would leave a single entry.
    EXPECT_GT(ids.size(), 10u);
}

}  // namespace
