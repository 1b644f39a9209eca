/*
 * Drives the message history window over a store filled with known texts and checks three
 * outcomes: the rows shown, the records left in the store, and the calls counted on the client. A
 * test stores records, opens the window for one contact or, with a null contact, for a search,
 * then acts by click, key or menu command. Work on the window's own state goes through m_ui.OnUi,
 * which hands the result back to the test. While the "Load full history" row is shown it takes row
 * 0, so the records start at row 1.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "tests/ui/conversation/history/HistoryWindowFixture.h"

namespace {

using namespace plat;
using test::HistoryWindowFixture;

// Rows read as a name, a bar and a text, as in "bob|text 0"; this row has nothing after the bar.
const std::wstring kLoadFull = L"Load full history|";

class HistoryWindow : public HistoryWindowFixture {
protected:
    // at() throws for a row that is not there, so a wrong index fails the test instead of reading
    // past the rows.
    std::wstring Row(int row) { return Rows().at(static_cast<std::size_t>(row)); }
    // The row expected for the record that StoreTexts numbers `index` under its default prefix;
    // comparing it with Row(n) tells which record stands in row n.
    static std::wstring TextRow(int index) { return L"bob|text " + std::to_wstring(index); }
    // Loads a fresh copy of the menu, has the window update its popup, and reads the flags of one
    // command. They are read before DestroyMenu, which destroys the popup along with its menu.
    UINT MenuState(UINT command) {
        return m_ui.OnUi([&] {
            const HMENU menu = LoadMenu(CHistoryDlg::kMenu);
            const HMENU popup = GetSubMenu(menu, CHistoryDlg::kHistoryPopup);
            m_window->UpdateMenuState(popup);
            const UINT state = GetMenuState(popup, command, MF_BYCOMMAND);
            DestroyMenu(menu);
            return state;
        });
    }
    bool Enabled(UINT command) { return (MenuState(command) & MF_GRAYED) == 0; }
    // Works on an open window too: the menu state is worked out anew at the next MenuState call.
    void Protect() {
        Json::Value policy;
        policy["ProtectHistory"] = true;
        m_settings->Load(L"", policy);
    }
    void TypeFilter(const std::wstring& text) {
        m_ui.Focus(m_window->GetHwnd(), CHistoryDlg::kFilter);
        m_ui.Type(text);
        // Lets the work that the typing set off finish, so that the rows can be checked right
        // after.
        m_ui.RunUntilIdle();
    }
    // Whether the call leaves the list to be painted again.
    bool Repaints(const std::shared_ptr<CHistoryItem>& item) {
        // Paints what is still pending, so that a dirty area found below can only come from
        // OnItemUpdated. The update and the look at the area share one OnUi call, which leaves no
        // paint between them.
        m_ui.OnUi([&] { UpdateWindow(List()); });
        return m_ui.OnUi([&] {
            m_window->OnItemUpdated(item);
            RECT dirty{};
            return GetUpdateRect(List(), &dirty, false);
        });
    }
};

// The 25 newest records, behind the "Load full history" row once there may be more than those.
TEST_F(HistoryWindow, AContactShowsItsNewest25RecordsBehindTheLoadFullHistoryRowOnlyWhen25CameBack) {
    // One record short of 25: no extra row, and row 0 is the oldest record itself.
    StoreTexts(24);
    Open(m_bob);
    EXPECT_EQ(RowCount(), 24);
    EXPECT_EQ(Row(0), TextRow(0));

    // The 25th record, numbered 24. A full batch came back, so the extra row appears although
    // nothing older exists: 1 + 25 = 26 rows.
    StoreTexts(1, L"text ", nullptr, 24);
    m_ui.OnUi([&] { m_window->ShowContact(m_bob); });
    ASSERT_EQ(RowCount(), 26);
    EXPECT_EQ(Row(0), kLoadFull);
    EXPECT_EQ(m_ui.OnUi([&] { return m_window->GetRows()[0]->GetDisplayText(m_cucoo, true, true); }),
              L"Double click here to display all history records saved locally");
    EXPECT_EQ(Row(1), TextRow(0));

    // Now 40 records. The newest 25 are text 15 to text 24 and more 0 to more 14, so row 1 holds
    // text 15 and row 25 the last one, which is also selected.
    StoreTexts(15, L"more ");
    m_ui.OnUi([&] { m_window->ShowContact(m_bob); });
    ASSERT_EQ(RowCount(), 26);
    EXPECT_EQ(Row(0), kLoadFull);
    EXPECT_EQ(Row(1), TextRow(15));
    EXPECT_EQ(Row(25), L"bob|more 14");
    EXPECT_EQ(SelectedRows(), std::vector<int>{25});
}

TEST_F(HistoryWindow, DoubleClickingTheLoadFullHistoryRowShowsEveryRecordUntilTheBackButton) {
    StoreTexts(30);
    Open(m_bob);
    ASSERT_EQ(RowCount(), 26);
    DoubleClickRow(0);
    // All 30 records and no extra row, so record 0 moves up to row 0.
    ASSERT_EQ(RowCount(), 30);
    EXPECT_EQ(Row(0), TextRow(0));
    EXPECT_TRUE(m_ui.OnUi([&] { return m_window->IsFullHistory(); }));

    Command(CHistoryDlg::kBack);
    EXPECT_EQ(m_client.Calls<&CClient::CloseHistoryView>(), 1u);
    // The client only counts the call to close the view, so the test shows the contact again
    // itself; the limit of 25 is then back.
    m_ui.OnUi([&] { m_window->ShowContact(m_bob); });
    EXPECT_EQ(RowCount(), 26);
    EXPECT_EQ(Row(0), kLoadFull);
}

TEST_F(HistoryWindow, ADoubleClickBelowTheLastRowOpensTheLastRowsConversation) {
    const auto texts = StoreTexts(3);
    // At this height three rows leave empty space under them to click on.
    Open(m_bob, 320, 600);
    DoubleClickBelowTheRows();
    ASSERT_EQ(m_client.Calls<&CClient::SelectChatContact>(), 1u);
    const auto [item, activate] = m_client.LastArgs<&CClient::SelectChatContact>();
    EXPECT_EQ(item->GetHistoryId(), texts.back()->GetHistoryId());
    EXPECT_TRUE(activate);
}

TEST_F(HistoryWindow, EnterActivatesTheSelectedRowAndLoadsTheFullHistoryFromRowZero) {
    const auto texts = StoreTexts(27);
    Open(m_bob);
    SelectOnly({3});
    PressThroughFilter(VK_RETURN);
    ASSERT_EQ(m_client.Calls<&CClient::SelectChatContact>(), 1u);
    // Of 27 records the newest 25 are shown, texts[2] to texts[26], in rows 1 to 25; row 3 is
    // therefore texts[4].
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::SelectChatContact>())->GetHistoryId(), texts[4]->GetHistoryId());
    EXPECT_EQ(RowCount(), 26);

    SelectOnly({0});
    PressThroughFilter(VK_RETURN);
    EXPECT_EQ(RowCount(), 27);
    // Still the one call from before: Enter on row 0 loads records and opens no conversation.
    EXPECT_EQ(m_client.Calls<&CClient::SelectChatContact>(), 1u);
}

// The view stays where the user scrolled it; at the bottom, the new last row comes into view.
TEST_F(HistoryWindow, NewMessagesKeepAViewScrolledUpAndFollowAViewAtTheBottom) {
    StoreTexts(25);
    Open(m_bob, 320, 300);
    // In the full history a new record adds a row; behind the "Load full history" row it would
    // push the oldest shown record out and leave the count at 26.
    DoubleClickRow(0);
    ASSERT_EQ(RowCount(), 25);
    const int perPage = static_cast<int>(m_ui.Send(List(), 0, LVM_GETCOUNTPERPAGE));
    // The rows must not all fit, or there would be nothing to scroll.
    ASSERT_LT(perPage, 20);
    m_ui.Send(List(), 0, LVM_ENSUREVISIBLE, 0);
    ASSERT_EQ(TopRow(), 0);

    StoreTexts(1, L"while scrolled up ");
    ASSERT_EQ(RowCount(), 26);
    EXPECT_EQ(TopRow(), 0);

    m_ui.Send(List(), 0, LVM_ENSUREVISIBLE, 25);
    const int bottomTop = TopRow();
    StoreTexts(1, L"at the bottom ");
    ASSERT_EQ(RowCount(), 27);
    // With 10 rows to a page, for example, the top row goes from 16 to 17, and 17 + 10 = 27 puts
    // the last row at the lower edge.
    EXPECT_EQ(TopRow(), bottomTop + 1);
    EXPECT_EQ(TopRow() + perPage, 27);
}

TEST_F(HistoryWindow, AChangedRecordAmongTheRowsReloadsThemAndAnotherChangesNothing) {
    const auto texts = StoreTexts(3);
    const auto other = Text(L"elsewhere", true, m_carol);
    Open(m_bob);
    // Deleted straight from the storage, so the window still shows three rows. The stale row tells
    // whether a reload took place: it stays after the notice about a record that is not shown and
    // goes after the one about its own record.
    ASSERT_TRUE(m_history->GetStorage()->DeleteItems({texts[1]}));
    m_ui.OnUi([&] { m_window->OnItemChanged(other); });
    EXPECT_EQ(RowCount(), 3);
    m_ui.OnUi([&] { m_window->OnItemChanged(texts[1]); });
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{TextRow(0), TextRow(2)}));
}

// The English texts hold a "history" section of their own without these keys.
TEST_F(HistoryWindow, TheButtonsTakeTheirBuiltInEnglishTexts) {
    Open(m_bob);
    EXPECT_EQ(m_ui.Text(m_window->GetHwnd(), CHistoryDlg::kBack), L"Back to contacts");
    EXPECT_EQ(m_ui.Text(m_window->GetHwnd(), CHistoryDlg::kClearFilter), L"Clear filter");
    EXPECT_TRUE(m_ui.IsVisible(m_window->GetHwnd(), CHistoryDlg::kPlay));
}

// The store's search matches every record of the text, however many the window shows.
TEST_F(HistoryWindow, DeleteAllInASearchDeletesEveryMatchOfTheFilter) {
    StoreTexts(30, L"apple ");
    StoreTexts(3, L"pear ");
    StoreTexts(2, L"apple from carol ", m_carol);
    Open(nullptr);
    TypeFilter(L"apple");
    // 32 records match, 30 from bob and 2 from carol; the window shows 25 of them and the extra
    // row.
    ASSERT_EQ(RowCount(), 26);
    EXPECT_TRUE(Enabled(CHistoryDlg::kDeleteAll));
    Command(CHistoryDlg::kDeleteAll);
    EXPECT_EQ(RowCount(), 0);
    // The matches that were never shown are gone as well, and so are carol's; only the three pears
    // remain.
    const auto left = StoredOf(m_bob);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left.front()->GetTitle({}), L"bob");
    EXPECT_TRUE(StoredOf(m_carol).empty());
}

// Faults: an empty search matches everything, and deleting all of it was offered without a question.
TEST_F(HistoryWindow, DeleteAllWithAnEmptyFilterIsDisabledAndDoesNothing) {
    StoreTexts(5);
    Open(nullptr);
    ASSERT_EQ(RowCount(), 5);
    EXPECT_FALSE(Enabled(CHistoryDlg::kDeleteAll));
    // Sent although the menu item is disabled, so the command's handler has to refuse by itself.
    Command(CHistoryDlg::kDeleteAll);
    EXPECT_EQ(RowCount(), 5);
    EXPECT_EQ(StoredOf(m_bob).size(), 5u);
}

TEST_F(HistoryWindow, ProtectedHistoryDisablesBothDeletesAndKeepsTheRecordsAndTheirMarks) {
    const auto texts = StoreTexts(4);
    Open(m_bob);
    SelectOnly({1, 2});
    // Both deletes are possible first, with rows selected, so that the policy alone accounts for
    // the change below.
    EXPECT_TRUE(Enabled(CHistoryDlg::kDeleteSelected));
    EXPECT_TRUE(Enabled(CHistoryDlg::kDeleteAll));
    Protect();
    EXPECT_FALSE(Enabled(CHistoryDlg::kDeleteSelected));
    EXPECT_FALSE(Enabled(CHistoryDlg::kDeleteAll));
    EXPECT_TRUE(Enabled(CHistoryDlg::kMarkRead));
    Command(CHistoryDlg::kDeleteSelected);
    Command(CHistoryDlg::kDeleteAll);
    EXPECT_EQ(StoredOf(m_bob).size(), 4u);
    EXPECT_EQ(RowCount(), 4);
}

TEST_F(HistoryWindow, DeleteSelectedDeletesOnlyTheSelectedRecords) {
    const auto texts = StoreTexts(4);
    Open(m_bob);
    // With fewer than 25 records there is no extra row, and row numbers equal record numbers.
    SelectOnly({1, 3});
    Command(CHistoryDlg::kDeleteSelected);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{TextRow(0), TextRow(2)}));
    EXPECT_EQ(StoredOf(m_bob).size(), 2u);
    EXPECT_TRUE(SelectedRows().empty());
}

TEST_F(HistoryWindow, MarkingChangesOnlyTheRowsWhoseFlagDiffers) {
    HistoryItemList items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(Text(L"mark " + std::to_wstring(i)));
    }
    // Read before it is stored, so the first command meets one selected record to change and one
    // that is already read.
    items[1]->SetRead(true);
    Store(items);
    Open(m_bob);
    SelectOnly({0, 1});
    Command(CHistoryDlg::kMarkRead);
    const auto stored = StoredOf(m_bob);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_TRUE(stored[0]->IsRead());
    EXPECT_TRUE(stored[1]->IsRead());
    EXPECT_FALSE(stored[2]->IsRead());
    // Texts are no voice: the contact's voice marks are not asked to change.
    EXPECT_EQ(m_client.Calls<&CClient::UpdateUnreadReference>(), 0u);

    // The mirror case: record 1 turns unread, record 2 already is, and record 0, not selected,
    // stays read.
    SelectOnly({1, 2});
    Command(CHistoryDlg::kMarkUnread);
    const auto again = StoredOf(m_bob);
    EXPECT_TRUE(again[0]->IsRead());
    EXPECT_FALSE(again[1]->IsRead());
    EXPECT_FALSE(again[2]->IsRead());
}

// It is no stored record: no command may take it for one.
TEST_F(HistoryWindow, TheLoadFullHistoryRowIsLeftOutOfEveryRowCommand) {
    StoreTexts(26);
    Open(m_bob);
    ASSERT_EQ(Row(0), kLoadFull);
    SelectOnly({0});
    EXPECT_FALSE(Enabled(CHistoryDlg::kDeleteSelected));
    EXPECT_FALSE(Enabled(CHistoryDlg::kMarkRead));
    EXPECT_FALSE(Enabled(CHistoryDlg::kMarkUnread));
    for (const int command : {CHistoryDlg::kTalkTo, CHistoryDlg::kMarkUnread, CHistoryDlg::kDeleteSelected}) {
        Command(command);
    }
    EXPECT_EQ(m_client.Calls<&CClient::BringToFront>(), 0u);
    EXPECT_EQ(StoredOf(m_bob).size(), 26u);
    EXPECT_EQ(Row(0), kLoadFull);

    // Mixed with a real record, the extra row is skipped and the record still deleted: 26 become
    // 25.
    SelectOnly({0, 1});
    Command(CHistoryDlg::kDeleteSelected);
    EXPECT_EQ(StoredOf(m_bob).size(), 25u);
    Command(CHistoryDlg::kDeleteAll);
    EXPECT_TRUE(StoredOf(m_bob).empty());
}

TEST_F(HistoryWindow, EscapeAndBackspaceInTheListReturnToTheContactsAndBackspaceInTheFilterEdits) {
    StoreTexts(2);
    Open(m_bob);
    m_ui.Focus(m_window->GetHwnd(), CHistoryDlg::kList);
    PressThroughFilter(VK_ESCAPE);
    PressThroughFilter(VK_BACK);
    // The client only counts the calls, so the window stays open for the second key and each key
    // adds one.
    EXPECT_EQ(m_client.Calls<&CClient::CloseHistoryView>(), 2u);

    m_ui.OnUi([&] { m_window->ShowSearch(L""); });
    TypeFilter(L"text");
    PressThroughFilter(VK_BACK);
    EXPECT_EQ(m_ui.Text(m_window->GetHwnd(), CHistoryDlg::kFilter), L"tex");
    EXPECT_EQ(m_client.Calls<&CClient::CloseHistoryView>(), 2u);
}

// A search for text with the pattern's wildcards in it finds that text only.
TEST_F(HistoryWindow, TheFilterIsSearchedForAsTyped) {
    // StoreTexts adds its number, giving "50%_0", "5000 0" and "50% off0". With % read as any run
    // and _ as any one character, the filter would match all three.
    StoreTexts(1, L"50%_");
    StoreTexts(1, L"5000 ");
    StoreTexts(1, L"50% off");
    Open(nullptr);
    m_ui.OnUi([&] { m_window->ShowSearch(L"50%_"); });
    EXPECT_EQ(Rows(), std::vector<std::wstring>{L"bob|50%_0"});
}

TEST_F(HistoryWindow, AnUpdatedRecordRepaintsTheListWhenItIsShownOrTheRowsAreMany) {
    const auto shown = StoreTexts(3);
    const auto other = Text(L"elsewhere", true, m_carol);
    Open(m_bob);
    struct Case {
        std::shared_ptr<CHistoryItem> item;
        bool repaints;
    };
    for (const Case& c : {Case{shown[1], true}, Case{other, false}}) {
        EXPECT_EQ(Repaints(c.item), c.repaints) << c.item->GetDisplayText(m_cucoo, false, true);
    }

    StoreTexts(61);
    m_ui.OnUi([&] { m_window->ShowContact(m_bob); });
    // Without the full history at most 26 rows would stand here. With 64, even a record that is
    // not shown causes a repaint, which it did not among three rows.
    DoubleClickRow(0);
    ASSERT_EQ(RowCount(), 64);
    EXPECT_TRUE(Repaints(other));
}

}  // namespace
