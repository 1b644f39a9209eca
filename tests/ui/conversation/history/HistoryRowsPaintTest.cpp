/*
 * Compares the painted history list with reference pictures, once in the normal style and once in
 * the compact one. A test stores four rows, opens the window at a fixed size, sets the selection,
 * focus and drop highlight, and only then compares.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/toolkit/controls/ListView.h"
#include "tests/ui/conversation/history/HistoryWindowFixture.h"
#include "ui/conversation/history/HistoryRows.h"

namespace {

using namespace plat;

// The rows as painted: an unread text in bold, a read one selected with the focus, a failed text sent with its
// mark, a drop-highlighted row. Times are shown in UTC, whatever the machine's zone.
class HistoryRowsPainting : public test::HistoryWindowFixture {
protected:
    static void SetUpTestSuite() {
        // Copied into a string, since the setenv below may invalidate the pointer getenv returned.
        if (const char* zone = std::getenv("TZ")) {
            s_zone = zone;
        }
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ.
        tzset();
    }
    static void TearDownTestSuite() {
        if (s_zone) {
            setenv("TZ", s_zone->c_str(), 1);
        } else {
            // A zone that was unset before must be unset again, not left empty; hence the
            // optional.
            unsetenv("TZ");
        }
        tzset();
    }

    void StoreRows() {
        HistoryItemList items{Text(L"Are you there?"), Text(L"Read already"), Text(L"Not delivered", false),
                              Text(L"Dropped on")};
        // Rows 1 and 3 here and row 2 below are marked read, which leaves row 0 as the unread one.
        for (const int read : {1, 3}) {
            items[read]->SetRead(true);
        }
        items[2]->SetRead(true);
        items[2]->SetDeliveryStatus(conversation::kDeliveryFailed);
        Store(items);
    }
    void Highlight() {
        SelectOnly({1});
        m_ui.Focus(m_window->GetHwnd(), CHistoryDlg::kList);
        LVITEM drop;
        drop.state = LVIS_DROPHILITED;
        // The mask limits the change to the drop highlight, so row 3's other state bits stay as
        // they are.
        drop.stateMask = LVIS_DROPHILITED;
        m_ui.Send(List(), 0, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&drop));
    }
    std::filesystem::path Reference(const char* name) {
        return std::filesystem::path(TALVIK_UI_CONVERSATION_REFERENCES) / name;
    }

    static std::optional<std::string> s_zone;
};

std::optional<std::string> HistoryRowsPainting::s_zone;

TEST_F(HistoryRowsPainting, NormalRowsShowTheirTextsOnTwoLines) {
    StoreRows();
    Open(m_bob, 360, 240);
    Highlight();
    EXPECT_TRUE(m_ui.MatchesReference(List(), Reference("history_rows_normal.png")));
}

TEST_F(HistoryRowsPainting, CompactRowsShowTheTimeAfterTheText) {
    m_contacts.rowHeight = 24;
    StoreRows();
    Open(m_bob, 360, 160);
    m_ui.OnUi([&] { m_window->SetStyle(1); });
    Highlight();
    EXPECT_TRUE(m_ui.MatchesReference(List(), Reference("history_rows_compact.png")));
}

}  // namespace
