/*
 * Keeps a real history for alice in a temporary folder behind the recording client, and lets tests
 * fill it, drive the window and read back what the window did. New items take their time from the
 * virtual clock, which is moved on before each is made, and reach the store either directly
 * through AddStored or through the history's queue with Store. Calls into the window and its view
 * go through m_ui so that they run on the UI thread, and Until ties that thread to the history's
 * own work. The window has to go before the history, which is why the destructor takes things down
 * in a fixed order.
 */
#include "tests/ui/conversation/ChatHistoryFixture.h"

#include "foundation/CCustomization.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/IncomingVoiceMessage.h"
#include "history/SharedItemLock.h"
#include "platform/kernel/Time.h"
#include "platform/ui/Window.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/VirtualTime.h"
#include "ui/kit/tabs/CTabViewTabItem.h"

namespace conversation_test {

using namespace plat;

namespace {

// Unix time in seconds; the clock is set in milliseconds, so each use multiplies the sum by 1000.
constexpr std::int64_t kStart = 1700000000;
constexpr std::uint64_t kLimitMs = 30000;

}  // namespace

ChatHistoryFixture::ChatHistoryFixture() : m_bob(Contact(L"bob")), m_carol(Contact(L"carol")) {
    m_ui.Clock().SetUnixMs(kStart * 1000);
    m_client.SetResult<&CClient::GetSettings>(m_settings);
    m_client.SetResult<&CClient::GetBuddyList>(m_list);
    m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
    m_settings->SetContactHistoryExclusiveDbAccess(false);
    // The history loads in the background. It is handed to the client only once IsLoading turns
    // false, so a window opened by a test doesn't meet a half-loaded history.
    m_history =
        std::make_shared<CHistoryManager>(&m_client, L"alice", m_root.Path() / "History", MESSAGING::Services{});
    EXPECT_TRUE(test::RunUntil(
        m_ui.Clock(), [&] { return !m_history->IsLoading(); }, kLimitMs));
    m_client.SetResult<&CClient::GetHistoryManager>(m_history);
}

ChatHistoryFixture::~ChatHistoryFixture() {
    // The window goes first, while the history it listens to still exists, and on the UI thread,
    // since a window can only be destroyed by the thread that created it.
    m_ui.OnUi([&] { m_dialog.reset(); });
    // An empty pointer replaces the one the client hands out, so that the client doesn't keep the
    // history alive past the reset below.
    m_client.SetResult<&CClient::GetHistoryManager>(std::shared_ptr<CHistoryManager>());
    m_history.reset();
}

// Only makes the item; the caller stores it with Store or AddStored. The counter is raised before
// use, so the first item is stamped kStart + 1. The clock is set ahead of both branches because
// the outgoing constructor is given no time, while the incoming one gets the clock's current time.
// For an outgoing text `from` is the recipient.
std::shared_ptr<CHistoryItem> ChatHistoryFixture::Text(const std::shared_ptr<BUDDY_::CItem>& from,
                                                       const std::wstring& text, bool incoming) {
    m_ui.Clock().SetUnixMs((kStart + ++m_second) * 1000);
    if (!incoming) {
        return std::make_shared<CTextMessageHistoryItem>(*from, text);
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return std::make_shared<CTextMessageHistoryItem>(from, L"", L"", text, now);
}

// Unlike Text, this also stores the item. It shares m_second with Text, so texts and voice
// messages made in turn keep the order in which they were made.
std::shared_ptr<CHistoryItem> ChatHistoryFixture::Voice(bool withPayload) {
    IncomingVoiceDetails details{};
    m_ui.Clock().SetUnixMs((kStart + ++m_second) * 1000);
    GetSystemTimeAsFileTime(&details.time);
    details.codecName = "opus";
    details.sender = m_bob;
    auto item = std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock(), details);
    if (withPayload) {
        IncomingVoicePackets packets{history_test::Packet(0x11, 8, 0), {}};
        for (int i = 0; i < 5; ++i) {
            packets.packets.push_back(history_test::Packet(0x22, 20, 20));
        }
        // The payload is added before AddStored, so the item is written with its packets.
        item->TakeFinalPackets(packets);
    }
    AddStored(item);
    // AddStored goes past the history's queue, so the contact's count of new messages is raised by
    // hand. The playback tests rely on it when they expect the count to fall back to 0.
    m_list->AddNewMessageRef(m_bob, item->GetHistoryId());
    return item;
}

// Gives item i the time kStart + i, except that the clock stands still from 961 to 989: those 29
// keep the time of item 960, which makes thirty items in one second, and item 990 moves on to
// kStart + 990. Paging by time alone would lose or repeat items there. m_second isn't advanced, so
// a Text made afterwards in a fresh fixture is stamped kStart + 1, older than most of these.
std::vector<std::string> ChatHistoryFixture::StoreThousandTexts() {
    constexpr int kMessages = 1000;
    constexpr int kSharedFrom = 960;
    constexpr int kSharedTo = 990;
    std::vector<std::string> ids;
    FILETIME time{};
    for (int i = 0; i < kMessages; ++i) {
        if (i <= kSharedFrom || i >= kSharedTo) {
            m_ui.Clock().SetUnixMs((kStart + i) * 1000);
            GetSystemTimeAsFileTime(&time);
        }
        auto item = std::make_shared<CTextMessageHistoryItem>(m_bob, L"", L"", L"text " + std::to_wstring(i), time);
        // Marked before it is added, so the store receives it as read and the thousand texts don't
        // count as unread.
        item->SetRead(true);
        m_history->GetStorage()->AddItem(item);
        ids.push_back(item->GetHistoryId());
    }
    return ids;
}

// The item is added and then updated in place; an update that reports failure fails the test but
// lets it go on.
void ChatHistoryFixture::AddStored(const std::shared_ptr<CHistoryItem>& item) {
    m_history->GetStorage()->AddItem(item);
    EXPECT_TRUE(m_history->GetStorage()->UpdateItem(item, nullptr));
}

// Queues everything first and then waits until each id can be found, so the items may be written
// in any grouping. An empty list passes at the first check.
void ChatHistoryFixture::Store(const std::vector<std::shared_ptr<CHistoryItem>>& items) {
    for (const auto& item : items) {
        m_history->QueueItem(item);
    }
    EXPECT_TRUE(Until([&] {
        for (const auto& item : items) {
            if (!m_history->FindItem(item->GetHistoryId())) {
                return false;
            }
        }
        return true;
    }));
    // Finding the last item doesn't mean the window has heard of it; this runs the notices still
    // waiting on the UI thread.
    m_ui.RunUntilIdle();
}

// Each round empties the UI thread's work before it asks `done`, so the condition sees the effects
// of whatever the history has posted so far. The result is false when the limit runs out first,
// and callers have to check it.
bool ChatHistoryFixture::Until(const std::function<bool()>& done) {
    return test::RunUntil(
        m_ui.Clock(),
        [&] {
            m_ui.RunUntilIdle();
            return m_ui.OnUi(done);
        },
        kLimitMs);
}

// To see only what one action caused, take PageCallCount() before it and pass that as `from`. A
// `from` at or past the end gives an empty list, and a call without arguments is listed by its
// name alone.
std::vector<std::string> ChatHistoryFixture::PageCalls(std::size_t from) {
    return m_ui.OnUi([&] {
        std::vector<std::string> calls;
        const auto all = View().CallsOf("CallFunction");
        for (std::size_t i = from; i < all.size(); ++i) {
            const auto& arguments = all[i].arguments;
            std::string call = all[i].text;
            if (!arguments.empty()) {
                call.append(" ").append(arguments[0].asString());
            }
            calls.push_back(std::move(call));
        }
        return calls;
    });
}

std::size_t ChatHistoryFixture::PageCallCount() {
    return m_ui.OnUi([&] { return View().CallsOf("CallFunction").size(); });
}

// Arguments are compared as text: asString turns a JSON boolean into "true" or "false".
std::vector<std::vector<std::string>> ChatHistoryFixture::ArgumentsOf(const std::string& name) {
    return m_ui.OnUi([&] {
        std::vector<std::vector<std::string>> found;
        for (const auto& call : View().CallsOf("CallFunction")) {
            if (call.text != name) {
                continue;
            }
            std::vector<std::string> arguments;
            for (const auto& argument : call.arguments) {
                arguments.push_back(argument.asString());
            }
            found.push_back(std::move(arguments));
        }
        return found;
    });
}

// Counts loads, not different documents, so the same page given twice counts as two.
std::size_t ChatHistoryFixture::Documents() {
    return m_ui.OnUi([&] { return View().CallsOf("LoadDocument").size(); });
}

std::wstring ChatHistoryFixture::Title() {
    return m_ui.Text(m_window);
}

std::wstring ChatHistoryFixture::Draft() {
    return m_ui.OnUi([&] { return plat::GetWindowText(Dialog().GetInputBox()); });
}

bool ChatHistoryFixture::IsUnread(const std::shared_ptr<BUDDY_::CItem>& contact) {
    return m_ui.OnUi([&] { return Dialog().GetConversations().IsUnread(contact->GetKey()); });
}

std::vector<std::string> ChatHistoryFixture::TabKeys() {
    return m_ui.OnUi([&] {
        std::vector<std::string> keys;
        const auto& strip = Dialog().GetTabs().GetTabCtrl();
        for (int i = 0; i < strip.GetItemCount(); ++i) {
            keys.push_back(strip.GetItem(i)->GetId());
        }
        return keys;
    });
}

std::string ChatHistoryFixture::SelectedTab() {
    return m_ui.OnUi([&] {
        const auto& strip = Dialog().GetTabs().GetTabCtrl();
        const CTabViewTabItem* item = strip.GetItem(strip.GetCurSel());
        // With no tab selected there may be no item to ask, and the key is then empty.
        return item ? item->GetId() : std::string();
    });
}

// Selecting the tab in the strip and telling the window are two steps, both done here. The message
// carries a bare pointer to the key's characters; SendMessage returns only after the window has
// handled it, so the local string lives long enough. A posted message would leave the pointer
// dangling.
void ChatHistoryFixture::PickTab(const std::shared_ptr<BUDDY_::CItem>& contact) {
    const std::string key = contact->GetKey();
    m_ui.OnUi([&] {
        Dialog().GetTabs().SelectTab(key);
        SendMessage(m_window, CTextingDialog::UM_CHAT_SELECT_CONVERSATION, reinterpret_cast<WPARAM>(key.c_str()), 0);
    });
}

// Only the message is sent and the strip is left alone, so a tab that disappears was removed by
// the window itself.
void ChatHistoryFixture::CloseTab(const std::shared_ptr<BUDDY_::CItem>& contact) {
    const std::string key = contact->GetKey();
    m_ui.OnUi([&] {
        SendMessage(m_window, CTextingDialog::UM_CHAT_CLOSE_CONVERSATION, reinterpret_cast<WPARAM>(key.c_str()), 0);
    });
}

}  // namespace conversation_test
