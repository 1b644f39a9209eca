#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CSoloManager.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/CucooClock.h"
#include "history/CGallery.h"
#include "history/CHistoryManager.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiHarness.h"
#include "tests/ui/contacts/ContactsTabFixture.h"
#include "ui/contacts/rows/CAnimationSource.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace test {

// alice's recents tab over her real history in a folder of its own, with bob, carol and dave in her contact list,
// in a test window on the UI harness and the virtual clock, the language the built-in English one. The talk button
// is recorded; unanswered conversations are told in mode 1 (every message received after the last one sent).
class RecentTabFixture : public ::testing::Test {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    RecentTabFixture();
    ~RecentTabFixture() override;

    // Each a minute after the one before, on the wall clock that dates new items.
    plat::FILETIME NextMinute();
    // A read text received from `from`, stored in the history; the tab is told of it.
    std::shared_ptr<CHistoryItem> ReceiveText(const std::shared_ptr<BUDDY_::CBuddy>& from, const std::wstring& text);
    std::shared_ptr<CHistoryItem> SendText(const std::shared_ptr<BUDDY_::CBuddy>& to, const std::wstring& text);
    // An unread voice message from `from` with its payload (none: its replay fails), stored in the history and
    // counted as the contact's new message.
    std::shared_ptr<CHistoryItem> ReceiveVoice(const std::shared_ptr<BUDDY_::CBuddy>& from, bool withPayload = true);
    // Items queued with the history and stored, the recents told, and what that posted run.
    void Store(const HistoryItemList& items);

    // Makes the tab in a window of width × height pixels and shows it as the current tab with the list available.
    plat::HWND Open(int width = 320, int height = 400);
    CRecentTabDlg& Tab() { return *m_tab; }
    plat::HWND List();
    // The rows' texts, each the entry's name and its age, once what was posted ran.
    std::vector<std::wstring> Rows();
    int RowCount();
    std::vector<int> Selected();
    void SelectRows(const std::vector<int>& rows);
    plat::POINT RowPoint(int row, int x);
    // The zones of a row as the tab lays it out for the mouse.
    RecentRowLayout LayoutOf(int row);
    // Runs virtual time until the history's worker and the UI thread are done with `done`, for at most a minute.
    bool WaitFor(const std::function<bool()>& done);
    // What the notice shows, empty while it is hidden.
    std::wstring Notice();

    plat::ScopedVirtualClock m_clock;
    IsolatedRoot m_root;
    TempFolder m_galleryFolder;
    RecordingClient m_client;
    CucooClock m_cucoo;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<CCustomization> m_customization = std::make_shared<CCustomization>();
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    CCallAlertQueue m_alerts;
    std::shared_ptr<CSoloManager> m_solo;
    CAnimationSource m_icons;
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    std::shared_ptr<BUDDY_::CBuddy> m_carol;
    std::shared_ptr<BUDDY_::CBuddy> m_dave;
    std::shared_ptr<CGallery> m_gallery;
    std::shared_ptr<CHistoryManager> m_history;
    UiHarness m_ui{*m_clock};
    RecordingTabsHost m_host;
    std::vector<bool> m_allowed;
    int m_releases = 0;

    // A new history for alice, as a sign-in makes it; the old one goes.
    void NewHistory();

private:
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::shared_ptr<CRecentTabDlg> m_tab;
    plat::HWND m_window = nullptr;
    int m_minute = 0;
};

}  // namespace test
