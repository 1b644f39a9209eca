#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "history/CTextMessageHistoryItem.h"
#include "tests/history/ItemDatabaseFixture.h"
#include "tests/history/SqliteRows.h"
#include "tests/ui/conversation/ChatItems.h"
#include "ui/conversation/chat/MessageRendering.h"

namespace {

// Items read back from a database row whose history id was changed to one that would break out of the page's
// attributes and script strings.
class UnsafeIdTest : public history_test::ItemDatabaseFixture {
protected:
    static constexpr char kUnsafeId[] = "x\" onclick=\"alert(1)');alert('";

    // `empty` is an empty item of the kind to read the row into. Each item gets its own such id.
    template <class Item>
    std::shared_ptr<Item> WithUnsafeId(const std::shared_ptr<Item>& item, std::unique_ptr<Item> empty) {
        Insert(*item);
        const std::string id = kUnsafeId + std::to_string(++m_count);
        std::string quoted;
        for (const char c : id) {
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        }
        // The row's other tables refer to it by its id; a damaged file need not hold them.
        history_test::Exec(Handle(), "PRAGMA foreign_keys=0;");
        history_test::Exec(
            Handle(), "UPDATE Entries SET HistoryId='" + quoted + "' WHERE HistoryId='" + item->GetHistoryId() + "'");
        auto loaded = Load(std::move(empty), id);
        EXPECT_EQ(loaded->GetHistoryId(), id);
        return std::shared_ptr<Item>(std::move(loaded));
    }

    std::wstring Div(const std::shared_ptr<CHistoryItem>& item) {
        conversation::ChatRenderContext context = m_chat.m_context;
        context.log = &m_logger;
        std::wstring out;
        conversation::BuildMessageDiv(context, out, item);
        return out;
    }

    conversation_test::ChatItems m_chat;
    int m_count = 0;
};

TEST_F(UnsafeIdTest, AnIdThatIsNotLettersDigitsAndDashesLeavesThePageWithoutItsIdParts) {
    EXPECT_FALSE(conversation::IsPageSafeId(kUnsafeId));
    EXPECT_FALSE(conversation::IsPageSafeId(""));
    EXPECT_FALSE(conversation::IsPageSafeId("a.b"));
    EXPECT_TRUE(conversation::IsPageSafeId("Az09_-"));
    const std::shared_ptr<CHistoryItem> items[] = {
        WithUnsafeId(m_chat.Received(L"hello"), std::make_unique<CTextMessageHistoryItem>()),
        WithUnsafeId(m_chat.Voice(1000), std::make_unique<CAudioOutHistoryItem>(&m_chat.m_itemLock)),
        WithUnsafeId(m_chat.Image(), std::make_unique<CHistoryItemImage>()),
        WithUnsafeId(m_chat.Location(L"Harbour"), std::make_unique<CLocationHistoryItem>()),
    };
    for (const auto& item : items) {
        const std::wstring div = Div(item);
        EXPECT_TRUE(div.starts_with(L"<div class=\"message")) << div.size();
        for (const wchar_t* part : {L"alert", L" id=", L"onclick", L"href", L"<img", L"<button"}) {
            EXPECT_EQ(div.find(part), std::wstring::npos) << part;
        }
    }
    EXPECT_NE(Div(items[0]).find(L"<p>hello</p>"), std::wstring::npos);
    EXPECT_NE(Div(items[1]).find(L"<span class=\"message-duration\">(0:01.000)</span>"), std::wstring::npos);
    EXPECT_NE(Div(items[3]).find(L"<div class=\"content\"><p>Harbour</p></div>"), std::wstring::npos);
    EXPECT_EQ(Logged(L"Chat page: a message whose history id the page cannot hold is shown without it"), 7u);
}

}  // namespace
