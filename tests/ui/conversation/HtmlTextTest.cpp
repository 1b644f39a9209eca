/*
 * Checks the two text steps of the chat markup: EscapeHtml, which appends escaped text to a
 * string, and LinkifyUrls, which wraps addresses in links in place. A table fixes the linking
 * cases by hand; a regular expression applied line by line then serves as a second implementation
 * to compare with on random texts. Very long addresses are tested without the expression, whose
 * running time would explode on them.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "ui/conversation/chat/HtmlText.h"

namespace {

using conversation::EscapeHtml;
using conversation::LinkifyUrls;

struct EscapeCase {
    std::wstring text;
    std::wstring escaped;
};

TEST(EscapeHtmlTest, TheFourMarkupCharactersBecomeEntitiesAndTheTextEndsAtANull) {
    // An ampersand is escaped even where it already begins an entity, so escaping twice shows:
    // "&amp;" becomes "&amp;amp;". Apostrophes, tabs and control characters pass unchanged. The
    // text with a null is built with its length of 8, as the literal alone would already stop at
    // "cut".
    const EscapeCase cases[] = {
        {L"plain", L"plain"},
        {L"<b>bold</b>", L"&lt;b&gt;bold&lt;/b&gt;"},
        {L"a & b", L"a &amp; b"},
        {L"&amp;", L"&amp;amp;"},
        {L"say \"hi\"", L"say &quot;hi&quot;"},
        {L"it's\t\x01", L"it's\t\x01"},
        {std::wstring(L"cut\0here", 8), L"cut"},
        {L"", L""},
    };
    for (const EscapeCase& c : cases) {
        // The function appends; what the string held before has to survive.
        std::wstring out = L"kept:";
        EscapeHtml(c.text, out);
        EXPECT_EQ(out, L"kept:" + c.escaped) << WideToUtf8(c.text);
    }
}

// The same markup stands in the replacement of LinkifyByExpression; the two have to change
// together.
constexpr wchar_t kLink[] = L"<a href=\"#\" onclick=\"openEmbeddedLink(this)\">";

std::wstring Linked(const std::wstring& address) {
    return kLink + address + L"</a>";
}

std::wstring Linkify(std::wstring text) {
    LinkifyUrls(text);
    return text;
}

struct LinkCase {
    const char* name;
    std::wstring text;
    std::wstring linked;
};

TEST(LinkifyUrlsTest, OnlyAnAddressThatEndsItsLineIsLinked) {
    const LinkCase cases[] = {
        {"last word https", L"see https://example.com/a?b=1", L"see " + Linked(L"https://example.com/a?b=1")},
        {"followed by words", L"see https://example.com now", L"see https://example.com now"},
        {"no scheme", L"see www.example.com", L"see www.example.com"},
        {"two lines", L"one http://a.example\ntwo https://b.example/x",
         L"one " + Linked(L"http://a.example") + L"\ntwo " + Linked(L"https://b.example/x")},
        {"CR LF lines", L"one http://a.example\r\ntwo http://b.example\r\n",
         L"one " + Linked(L"http://a.example") + L"\r\ntwo " + Linked(L"http://b.example") + L"\r\n"},
        {"whole text", L"http://a", Linked(L"http://a")},
        {"host with a dash", L"http://my-host.example", L"http://my-host.example"},
        {"ftp", L"get ftp://files.example/f.zip", L"get " + Linked(L"ftp://files.example/f.zip")},
        {"other scheme", L"mailto://a.example", L"mailto://a.example"},
        {"leading -.", L"http://-.a.example", Linked(L"http://-.a.example")},
        {"two dots", L"http://a..example", L"http://a..example"},
        {"trailing dot", L"http://a.example.", Linked(L"http://a.example.")},
        {"query without path", L"http://aaa?", L"http://aaa?"},
        {"fragment without path", L"http://aaa#top", L"http://aaa#top"},
        {"escaped ampersand in the path", L"http://a.example/?x=1&amp;y=2", Linked(L"http://a.example/?x=1&amp;y=2")},
        {"glued to a word", L"xhttp://a.example", L"x" + Linked(L"http://a.example")},
        {"nested", L"http://http://a", Linked(L"http://http://a")},
        {"blank after the path", L"http://a.example/x y", L"http://a.example/x y"},
        {"tab before", L"a\thttp://b", L"a\t" + Linked(L"http://b")},
        {"empty", L"", L""},
    };
    for (const LinkCase& c : cases) {
        EXPECT_EQ(Linkify(c.text), c.linked) << c.name;
    }
}

// The rule as a regular expression, applied to each line on its own.
std::wstring LinkifyByExpression(const std::wstring& text) {
    // Static, so that it is compiled once for the 20000 rounds. The "$" stands for the end of a
    // line because it is given one line at a time.
    static const std::wregex expression(L"(https?|ftp)://(-\\.)?([^\\s/?\\.#-]+\\.?)+(/[^\\s]*)?$");
    std::wstring out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // CR and LF each end a piece and are copied through, so CR LF yields an empty piece
        // between them. The round with i equal to the size handles the last piece, which has no
        // line end.
        if (i == text.size() || text[i] == L'\n' || text[i] == L'\r') {
            out += std::regex_replace(text.substr(start, i - start), expression,
                                      L"<a href=\"#\" onclick=\"openEmbeddedLink(this)\">$&</a>");
            if (i < text.size()) {
                out += text[i];
            }
            start = i + 1;
        }
    }
    return out;
}

TEST(LinkifyUrlsTest, TheScanAgreesWithTheExpressionOnRandomTexts) {
    const std::wstring alphabet = L"htpsf:/.?#-a1 \t\n\r";
    const std::wstring pieces[] = {L"http://", L"https://", L"ftp://", L"-.", L".."};
    // The fixed seed gives the same texts on every run. One draw in four takes a whole piece,
    // since single letters would hardly ever spell a scheme. Lengths below 24, plus what a last
    // piece adds, keep the expression's backtracking short.
    std::mt19937 random(86);
    for (int round = 0; round < 20000; ++round) {
        std::wstring text;
        const int length = static_cast<int>(random() % 24);
        while (static_cast<int>(text.size()) < length) {
            if (random() % 4 == 0) {
                text += pieces[random() % std::size(pieces)];
            } else {
                text += alphabet[random() % alphabet.size()];
            }
        }
        ASSERT_EQ(Linkify(text), LinkifyByExpression(text)) << WideToUtf8(text);
    }
}

// The expression's nested repetition backtracks without end on such a text; the scan reads it once.
TEST(LinkifyUrlsTest, ALongAddressThatFailsAtItsEndStaysPlain) {
    // The "?" directly after the host rules the link out, but that shows after 200000 characters.
    // Without it the same address is linked.
    const std::wstring text = L"http://" + std::wstring(200000, L'a') + L"?";
    EXPECT_EQ(Linkify(text), text);
    const std::wstring linked = L"http://" + std::wstring(200000, L'a');
    EXPECT_EQ(Linkify(linked), Linked(linked));
}

}  // namespace
