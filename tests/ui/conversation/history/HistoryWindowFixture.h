#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/CucooClock.h"
#include "history/CGallery.h"
#include "history/CHistoryManager.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiHarness.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/kit/lists/CContactsCb.h"
#include "ui/kit/thread/UiThread.h"

namespace test {

// The contacts tab's row look as the history window asks for it: rows of a fixed height, the contact's row drawn
// as a grey bar.
class FakeContactsCb : public CContactsCb {
public:
    bool OnRowClick(int, int) override { return false; }
    bool OnRowDoubleClick(int, int) override { return false; }
    void OnMouseMove(int, int) override {}
    void OnDrop(int) override {}
    void OnActivate(int) override {}
    void OnBack() override {}
    void OnRightKey(int) override {}
    void OnHoldStart() override {}
    void OnHoldEnd() override {}
    std::string GetItemKey(int) override { return {}; }
    bool RefusesDropOnItems() override { return true; }
    int GetRowHeight() override { return rowHeight; }
    int GetHorizontalMargin() override { return 4; }
    int GetVerticalMargin() override { return 2; }
    void DrawRow(const std::shared_ptr<BUDDY_::CItem>& item, plat::HDC dc, const plat::RECT& rect, bool, bool, bool,
                 bool, bool, plat::HWND) override;
    void DrawRowByKey(const std::string&, plat::HDC, const plat::RECT&, bool, bool, bool, bool, bool,
                      plat::HWND) override {}
    void ShowContextMenu(int, int, int, bool) override {}
    bool IsReorderDrag() override { return false; }
    bool CanDrag(int) override { return false; }
    bool CanDropOn(int) override { return false; }

    int rowHeight = 40;
    int bandRows = 0;
};

// alice's history window over her real history in a folder of its own, with bob and carol in her contact list, in a
// test frame on the UI harness and the virtual clock; the language is the built-in English one.
class HistoryWindowFixture : public ::testing::Test {
public:
    HistoryWindowFixture();
    ~HistoryWindowFixture() override;

    // Read texts from `from` (bob unless said otherwise), numbered from `first`, a minute apart, stored in the
    // history; their records in the order given.
    HistoryItemList StoreTexts(int count, const std::wstring& prefix = L"text ",
                               const std::shared_ptr<BUDDY_::CBuddy>& from = nullptr, int first = 0);
    // Items queued with the history and found there.
    void Store(const HistoryItemList& items);
    // Each a minute after the one before, on the wall clock that dates new items.
    plat::FILETIME NextMinute();
    std::shared_ptr<CHistoryItem> Text(const std::wstring& text, bool incoming = true,
                                       const std::shared_ptr<BUDDY_::CBuddy>& from = nullptr);

    // Makes the window in a frame of width × height pixels and shows bob's history (no contact: a search).
    plat::HWND Open(const std::shared_ptr<BUDDY_::CItem>& contact, int width = 320, int height = 480);
    CHistoryDlg& Window() { return *m_window; }
    plat::HWND List();
    // The rows' display texts after every posted message ran.
    std::vector<std::wstring> Rows();
    int RowCount();
    std::vector<int> SelectedRows();
    void SelectOnly(const std::vector<int>& rows);
    void DoubleClickRow(int row);
    void DoubleClickBelowTheRows();
    void Command(int id);
    int TopRow();
    // The keys as the main window's message filter hands them to the window first.
    void PressThroughFilter(plat::UINT vk);
    // The stored records of bob, read anew.
    HistoryItemList StoredOf(const std::shared_ptr<BUDDY_::CItem>& contact);

    plat::ScopedVirtualClock m_clock;
    IsolatedRoot m_root;
    TempFolder m_settingsFolder;
    RecordingClient m_client;
    CucooClock m_cucoo;
    FakeContactsCb m_contacts;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CBuddy> m_carol;
    std::shared_ptr<CGallery> m_gallery;
    std::shared_ptr<CHistoryManager> m_history;
    UiHarness m_ui{*m_clock};
    std::optional<kit::UiThread> m_dispatch;
    std::shared_ptr<CHistoryDlg> m_window;
    plat::HWND m_frame = nullptr;
    int m_minute = 0;
};

}  // namespace test
