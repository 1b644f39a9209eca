/*
 * Checks how a chat page is put together from its template, the link to older messages and the
 * rendered items, and which script calls change it later. Expected pages are built with the same
 * BuildMessageDiv that renders single messages, so these tests pin the order and the frame around
 * the messages, not the markup within them.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/conversation/ChatItems.h"
#include "ui/conversation/chat/ChatPage.h"
#include "ui/conversation/chat/MessageRendering.h"

namespace {

using conversation::ComposeOlder;
using conversation::ComposePage;
using conversation::MakeScriptCall;
using conversation::PrepareTemplate;
using conversation::ScriptCall;

// The label is given as "Older & more" and has to come out escaped. The id get_some is what the
// later script call uses to remove the link.
constexpr wchar_t kLink[] =
    L"<div class=\"centering-view\" id=\"get_some\"><a href=\"#\" onclick=\"window.external.LoadNextPage();\">"
    L"Older &amp; more</a></div>";

class ChatPageTest : public ::testing::Test, protected conversation_test::ChatItems {
protected:
    conversation::ChatItems Texts(int count) {
        conversation::ChatItems items;
        for (int i = 0; i < count; ++i) {
            items.push_back(Received(L"text " + std::to_wstring(i)));
        }
        return items;
    }
    std::wstring Html(const conversation::ChatItems& items) {
        std::wstring html;
        for (const auto& item : items) {
            conversation::BuildMessageDiv(m_context, html, item);
        }
        return html;
    }
};

TEST_F(ChatPageTest, TheTemplateNamesTheSchemeAndEndsWithTheBodyTag) {
    const std::wstring& page = PrepareTemplate();
    // The same address twice shows that the prepared template is kept and not built anew for each
    // call.
    EXPECT_EQ(&page, &PrepareTemplate());
    EXPECT_EQ(page.find(L"%RES%"), std::wstring::npos);
    EXPECT_NE(page.find(L"url(\"talvik-res:///chat/900.png\")"), std::wstring::npos);
    EXPECT_NE(page.find(L"url(\"talvik-res:///chat/904.png\")"), std::wstring::npos);
    EXPECT_NE(page.find(L"<meta charset=\"utf-8\">"), std::wstring::npos);
    // The body tag is left open on purpose: ComposePage puts the messages after it and adds the
    // closing tags itself.
    EXPECT_TRUE(page.ends_with(L"<body onload=\"setTimeout(callHeartBeat,5000)\">\n"));
    EXPECT_EQ(page.find(L"</body>"), std::wstring::npos);
}

// The counts stand on both sides of the page size: 24 items get no link, 25 and 26 do. The link
// depends on the number of items alone, so a conversation of exactly 25 also offers one.
TEST_F(ChatPageTest, AFullPageOffersTheOlderMessages) {
    for (const int count : {0, 1, 24, 25, 26}) {
        const auto items = Texts(count);
        const std::wstring link = count >= 25 ? std::wstring(kLink) : std::wstring();
        EXPECT_EQ(ComposePage(L"<head>", items, L"Older & more", m_context),
                  L"<head>" + link + Html(items) + L"</body></html>")
            << count;
    }
}

// The second argument tells the page whether the link should go: 24 items are a short page and
// give "true", 25 a full one and give "false". With no items there is nothing to insert, so the
// call only removes the link.
TEST_F(ChatPageTest, OlderMessagesGoAfterTheLinkWhichGoesWithTheLastOfThem) {
    EXPECT_EQ(ComposeOlder({}, m_context), (ScriptCall{"removeElementById", {L"get_some"}}));
    for (const int count : {1, 24, 25}) {
        const auto items = Texts(count);
        EXPECT_EQ(ComposeOlder(items, m_context),
                  (ScriptCall{"insertOlderMsgs", {Html(items), count < 25 ? L"true" : L"false"}}))
            << count;
    }
}

TEST_F(ChatPageTest, AnEmptySecondTextIsNotPassed) {
    EXPECT_EQ(MakeScriptCall("activateMap", L"id"), (ScriptCall{"activateMap", {L"id"}}));
    EXPECT_EQ(MakeScriptCall("activateMap", L"id", L""), (ScriptCall{"activateMap", {L"id"}}));
    EXPECT_EQ(MakeScriptCall("setMsgReceipt", L"id", L"ts_out_icon"),
              (ScriptCall{"setMsgReceipt", {L"id", L"ts_out_icon"}}));
    // Only the second text is dropped when empty; an empty first one is still passed, which keeps
    // the arguments in their places.
    EXPECT_EQ(MakeScriptCall("setMsgReceipt", L"", L"ts_out_icon"),
              (ScriptCall{"setMsgReceipt", {L"", L"ts_out_icon"}}));
}

}  // namespace
