#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CrosslinkInfo.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/OwnedTooltip.h"
#include "tests/ui/contacts/RecentTabFixture.h"

namespace {

using namespace plat;

// More partners than a screenful of the recents tab shows, each with a conversation of its own.
class RecentTabCrowd : public test::RecentTabFixture {
protected:
    // `count` available contacts in the list, each linked to a company of its own named by `company`, and a text from
    // each written to the store in order, as a long-used history holds them: the rows show the last first.
    void Partners(int count, const std::function<std::wstring(int)>& company = {}) {
        for (int i = 0; i < count; ++i) {
            auto contact =
                std::make_shared<BUDDY_::CBuddy>(L"user" + std::to_wstring(1000 + i), m_list->GetModelLockPtr());
            contact->SetInList(true);
            contact->SetStatusInfo(CStatusRecord{L"", 2});
            contact->SetPresenceFlag(true);
            if (company) {
                auto link = std::make_shared<CrosslinkInfo>();
                link->id = "link" + std::to_string(i);
                link->companyName = company(i);
                contact->SetCrosslink(link);
                m_links.push_back(std::move(link));
            }
            EXPECT_TRUE(m_list->AddItem(contact));
            m_host.items.push_back(contact);
            auto text = std::make_shared<CTextMessageHistoryItem>(contact, L"", L"", L"hi", NextMinute());
            text->SetRead(true);
            EXPECT_TRUE(m_history->GetStorage()->AddItem(text));
        }
        m_history->ReloadRecents();
        EXPECT_TRUE(WaitFor([&] { return Tab().GetItemCount() == count; }));
    }
    // The texts of the logo tooltip's tools, in the order of their ids.
    std::vector<std::wstring> Tips(HWND tip) {
        return m_ui.OnUi([&] {
            std::vector<std::wstring> texts;
            const auto count = static_cast<UINT_PTR>(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0));
            for (UINT_PTR id = 1; id <= count; ++id) {
                wchar_t text[128] = {};
                TOOLINFO tool;
                tool.hwnd = List();
                tool.uId = id;
                tool.lpszText = text;
                SendMessage(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
                texts.emplace_back(text);
            }
            return texts;
        });
    }
    // The company of the partner of the row.
    std::wstring CompanyOfRow(int row) { return m_links.at(m_links.size() - 1 - row)->companyName; }
    int Top() { return static_cast<int>(m_ui.Send(List(), 0, LVM_GETTOPINDEX)); }

    std::vector<std::shared_ptr<CrosslinkInfo>> m_links;
};

// The rows in view have their logos' tooltips, again once the list has scrolled, and a company's name longer than a
// tooltip holds is cut to its 79 characters.
TEST_F(RecentTabCrowd, TheRowsInViewHaveTheirLogosTooltipsAgainAfterAScrollCutTo79Characters) {
    const int rows = 40;
    const std::wstring longName(100, L'x');
    const HWND tab = Open();
    Partners(rows, [&](int i) { return i == 0 ? longName : L"Company " + std::to_wstring(i); });
    ASSERT_EQ(RowCount(), rows);
    const HWND tip = m_ui.OnUi([&] { return test::OwnedTooltip(GetAncestor(tab, GA_ROOT)); });
    ASSERT_TRUE(tip);
    const int perPage = static_cast<int>(m_ui.Send(List(), 0, LVM_GETCOUNTPERPAGE));
    ASSERT_LT(perPage + 1, rows);
    const auto expectInView = [&](const char* where) {
        SCOPED_TRACE(where);
        const std::vector<std::wstring> tips = Tips(tip);
        ASSERT_GE(static_cast<int>(tips.size()), perPage);
        ASSERT_LE(static_cast<int>(tips.size()), perPage + 1);
        const int top = Top();
        for (std::size_t i = 0; i < tips.size() && top + static_cast<int>(i) < rows; ++i) {
            EXPECT_EQ(tips[i], CompanyOfRow(top + static_cast<int>(i)).substr(0, 79)) << "row " << top + i;
        }
    };
    expectInView("at the top");
    m_ui.Send(List(), 0, LVM_ENSUREVISIBLE, rows - 1, 0);
    m_ui.OnUi([&] { UpdateWindow(List()); });
    ASSERT_GT(Top(), 0);
    expectInView("scrolled to the end");
    EXPECT_EQ(Tips(tip).back(), std::wstring(79, L'x')) << "the oldest row's long name, cut";
}

// Push-to-talk addresses at most 1000 recipients: a selection of 1001 partners' rows disables the talk button, one
// row fewer allows it again.
TEST_F(RecentTabCrowd, ASelectionOf1001RecipientsDisablesTheTalkButton) {
    Open();
    const int rows = 1001;
    Partners(rows);
    ASSERT_EQ(RowCount(), rows);
    const auto select = [&](int row, bool on) {
        m_ui.OnUi([&] {
            LVITEM item;
            item.stateMask = LVIS_SELECTED;
            item.state = on ? LVIS_SELECTED : 0;
            SendMessage(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        });
        m_ui.RunUntilIdle();
        return Selected().size();
    };
    ASSERT_EQ(select(-1, true), 1001u);
    ASSERT_FALSE(m_allowed.empty());
    EXPECT_FALSE(m_allowed.back()) << "1001 recipients";
    ASSERT_EQ(select(rows - 1, false), 1000u);
    EXPECT_TRUE(m_allowed.back()) << "1000 recipients";
    ASSERT_EQ(select(-1, false), 0u);
    EXPECT_FALSE(m_allowed.back()) << "none";
}

}  // namespace
