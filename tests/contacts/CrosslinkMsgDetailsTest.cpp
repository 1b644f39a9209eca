/*
 * Checks the crosslink details that belong to a message: reading them from the message, writing
 * and rereading them under short keys, formatting the sender and matching text against the
 * company. Describe turns details into JSON text, so a table row can compare all four values at
 * once. The message reader takes the link's id and sender from the message, and with a manager it
 * fills in a missing company name or logo from the link of that id.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/CCrosslinkManager.h"
#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CrosslinkMsgDetailsReaders.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "platform/system/Json.h"

namespace {

Json::Value CrosslinkMsgDetailsParse(const std::string& text) {
    Json::Value value;
    // Strict syntax and a non-fatal check make a mistyped table row report its own text while the
    // other rows still run.
    EXPECT_TRUE(plat::ParseJson(text, value, nullptr, plat::JsonSyntax::kStrict)) << text;
    return value;
}

// The four values of details, or "none".
std::string Describe(const std::shared_ptr<CCrosslinkMsgDetails>& details) {
    if (!details) {
        return "none";
    }
    foundation::JsonObjectWriter writer;
    details->WriteJson(writer);
    return writer.Text();
}

TEST(CrosslinkMsgDetails, AreReadFromMessagesWithTheLinksCompanyFillingWhatTheyLack) {
    CCrosslinkManager manager(nullptr);
    manager.ReadJson(
        CrosslinkMsgDetailsParse(R"([{"id":"L1","params":{"company_name":"Acme","company_logo":"https://x/a.png"}}])"));
    // Name and logo fall back separately: a message with only its own name still gets the link's
    // logo. A value of the wrong type counts as missing, so the sender 5 becomes empty and the
    // name true becomes Acme. The unknown id L9 still gives details, with an empty company,
    // whereas an id that is empty, not text or absent gives none.
    const struct {
        const char* message;
        bool withManager;
        // The expected text depends on the writer's key order and on its escaping of slashes.
        const char* details;
    } cases[] = {
        {R"({"crosslink":"L1","original_sender":"ann","company_name":"Own","company_logo":"https://o/l.png"})", true,
         R"({"csid":"L1","csos":"ann","cscl":"https:\/\/o\/l.png","cscn":"Own"})"},
        {R"({"crosslink":"L1","original_sender":"ann"})", true,
         R"({"csid":"L1","csos":"ann","cscl":"https:\/\/x\/a.png","cscn":"Acme"})"},
        {R"({"crosslink":"L1","company_name":"Own"})", true,
         R"({"csid":"L1","csos":"","cscl":"https:\/\/x\/a.png","cscn":"Own"})"},
        {R"({"crosslink":"L1","company_logo":"https://o/l.png"})", true,
         R"({"csid":"L1","csos":"","cscl":"https:\/\/o\/l.png","cscn":"Acme"})"},
        {R"({"crosslink":"L1","original_sender":5,"company_name":true})", true,
         R"({"csid":"L1","csos":"","cscl":"https:\/\/x\/a.png","cscn":"Acme"})"},
        {R"({"crosslink":"L1","original_sender":"ann"})", false, R"({"csid":"L1","csos":"ann","cscl":"","cscn":""})"},
        {R"({"crosslink":"L9","original_sender":"ann"})", true, R"({"csid":"L9","csos":"ann","cscl":"","cscn":""})"},
        {R"({"crosslink":"","company_name":"Acme"})", true, "none"},
        {R"({"crosslink":7,"company_name":"Acme"})", true, "none"},
        {R"({"company_name":"Acme"})", true, "none"},
        {R"(["crosslink"])", true, "none"},
    };
    for (const auto& c : cases) {
        const auto details =
            CrosslinkMsgDetailsFromMessage(CrosslinkMsgDetailsParse(c.message), c.withManager ? &manager : nullptr);
        EXPECT_EQ(Describe(details), c.details) << c.message;
    }
}

TEST(CrosslinkMsgDetails, WrittenShortKeysReadBackTheSame) {
    // The accented letter and the quotes test both conversions: wide text to UTF-8, and JSON
    // escaping.
    const CCrosslinkMsgDetails details(L"o'neil \u00e9", "L1", L"Acme \"Q\"", "https://x/a.png");
    const std::string text = Describe(std::make_shared<CCrosslinkMsgDetails>(details));
    // Raw literals do not process escapes, so the two UTF-8 bytes of the accented letter stand in
    // an ordinary literal between them.
    EXPECT_EQ(text, R"({"csid":"L1","csos":"o'neil )"
                    "\xC3\xA9"
                    R"(","cscl":"https:\/\/x\/a.png","cscn":"Acme \"Q\""})");
    const auto read = CrosslinkMsgDetailsFromShortKeys(CrosslinkMsgDetailsParse(text));
    EXPECT_EQ(Describe(read), text);
    EXPECT_EQ(read->GetOriginalSender(), details.GetOriginalSender());
    EXPECT_EQ(read->GetCompanyName(), details.GetCompanyName());
    // The id alone decides whether there are details; a company name without one is not enough.
    EXPECT_EQ(CrosslinkMsgDetailsFromShortKeys(CrosslinkMsgDetailsParse(R"({"csid":"","cscn":"Acme"})")), nullptr);
}

TEST(CrosslinkMsgDetails, FormatTheSenderWithTheCompany) {
    // A given name replaces the sender, and the company follows after " @ " unless it is empty. An
    // empty sender is not treated specially, hence " @ Acme".
    const struct {
        const wchar_t* sender;
        const wchar_t* company;
        const wchar_t* name;
        const wchar_t* shown;
    } cases[] = {
        {L"ann", L"Acme", L"", L"ann @ Acme"},
        {L"ann", L"Acme", L"Ann Bell", L"Ann Bell @ Acme"},
        {L"ann", L"", L"", L"ann"},
        {L"ann", L"", L"Ann Bell", L"Ann Bell"},
        {L"", L"Acme", L"", L" @ Acme"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCrosslinkMsgDetails(c.sender, "L1", c.company, "").FormatSender(c.name), c.shown) << c.shown;
    }
}

TEST(CrosslinkMsgDetails, MatchTextsAgainstTheUpperCasedCompanyName) {
    // Only the company is upper-cased, so callers must pass text that already is: ACME matches
    // Acme, but acme does not. The upper-casing reaches beyond ASCII, as the accented rows show.
    // Empty text matches a company that has a name, but a company without a name matches nothing,
    // not even empty text.
    const struct {
        const wchar_t* company;
        const wchar_t* text;
        bool matches;
    } cases[] = {
        {L"Acme \u00c9tude", L"ACME", true},
        {L"Acme \u00c9tude", L"\u00c9TU", true},
        {L"Acme \u00e9tude", L"\u00c9TUDE", true},
        {L"Acme", L"acme", false},
        {L"Acme", L"", true},
        {L"", L"", false},
        {L"", L"ACME", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCrosslinkMsgDetails(L"ann", "L1", c.company, "").MatchesText(c.text), c.matches)
            << c.company << " / " << c.text;
    }
}

}  // namespace
