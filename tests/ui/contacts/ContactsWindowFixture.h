#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CSoloManager.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace test {

// The contacts window as the main window makes it, in a test window on the UI harness, over the recording client
// with a real contact list, the program's images and texts.
class ContactsWindowFixture : public ::testing::Test {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;

    ContactsWindowFixture();
    ~ContactsWindowFixture() override;

    // Entered in the contact list.
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name, int status = 2);
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name, int status);

    // Makes the window (width × height pixels) and shows it with the list available.
    plat::HWND Open(int width = 300, int height = 420);
    CContactsTabbedDlg& Window() { return *m_window; }
    plat::HWND Control(int id);
    // The names the contacts tab lists after every posted refresh ran.
    std::vector<std::wstring> Listed();
    // The names of the current tab's selected items, in row order.
    std::vector<std::wstring> Selected();

    RecordingClient m_client;
    UiHarness m_ui;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::shared_ptr<CCustomization> m_customization = std::make_shared<CCustomization>();
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    CCallAlertQueue m_alerts;
    std::shared_ptr<CSoloManager> m_solo;
    CContactsTabbedDlg::ContactDialogs m_dialogs;

private:
    std::unique_ptr<kit::UiThread> m_dispatcher;
    std::shared_ptr<CContactsTabbedDlg> m_window;
    plat::HWND m_parent = nullptr;
};

}  // namespace test
