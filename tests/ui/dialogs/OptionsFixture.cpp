#include "tests/ui/dialogs/OptionsFixture.h"

#include <mutex>

#include "contacts/CBuddyList.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/foundation/LanguageFiles.h"
#include "ui/dialogs/options/OptionPageFactory.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace test {

using namespace plat;

namespace {

constexpr const wchar_t* kOwnerClass = L"TestOptionsOwner";

// The window procedure is a plain function without access to the fixture, so the record is global.
// The UI thread writes it and the test's thread reads it, hence the lock.
std::mutex g_postedLock;
std::vector<std::pair<UINT, LPARAM>> g_posted;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == NAdvOpt::CAdvancedOptDlg::UM_OPTIONS_APPLIED ||
        message == NAdvOpt::CAdvancedOptDlg::UM_OPTIONS_CLOSED) {
        std::lock_guard lock(g_postedLock);
        g_posted.emplace_back(message, lParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

HWND StandInPage::CreatePage(HWND parent) {
    // DS_CONTROL lets the page work as a child of another dialog, with its edit box in that
    // dialog's tab order.
    m_template.style = WS_CHILD | DS_CONTROL;
    m_template.rect = {0, 0, m_size.cx, m_size.cy};
    DialogItemTemplate box;
    box.className = L"EDIT";
    box.id = kBox;
    box.style = WS_VISIBLE | WS_TABSTOP;
    box.rect = {5, 5, 60, 12};
    m_template.items = {box};
    const HWND page = CreateIndirect(m_template, parent);
    ShowWindow(SW_HIDE);
    return page;
}

OptionsFixture::OptionsFixture() {
    m_client.SetResult<&CClient::GetLanguage>(
        std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    // A page without an entry in m_pageSizes gets 290 by 160 dialog units. Sizes are looked up
    // when a page is made, so they must be set before that. The page is also kept by id for
    // Page().
    m_factory = [this](int id, const PageServices& services) -> std::shared_ptr<CPageDlg> {
        const auto size = m_pageSizes.find(id);
        auto page =
            std::make_shared<StandInPage>(services, id, size == m_pageSizes.end() ? SIZE{290, 160} : size->second);
        m_standIns[id] = page;
        return page;
    };
    {
        // The list outlives each fixture, so messages from an earlier test are dropped first.
        std::lock_guard lock(g_postedLock);
        g_posted.clear();
    }
    m_owner = m_ui.OnUi([this] {
        WNDCLASS windowClass;
        // The class stays registered for the process, and registering the same name twice would
        // fail.
        if (!GetClassInfo(kOwnerClass, &windowClass)) {
            windowClass.lpfnWndProc = OwnerProc;
            windowClass.lpszClassName = kOwnerClass;
            RegisterClass(&windowClass);
        }
        m_dispatcher = std::make_unique<kit::UiThread>();
        return CreateWindowEx(0, kOwnerClass, L"Main", WS_POPUP | WS_VISIBLE, 50, 50, 600, 500, nullptr, 0, nullptr);
    });
}

OptionsFixture::~OptionsFixture() {
    // The dialog goes first because it holds plain pointers to the dispatcher and the owner. The
    // owner may already be gone through DestroyOwner.
    m_ui.OnUi([this] {
        m_dialog.reset();
        m_standIns.clear();
        m_dispatcher.reset();
        if (IsWindow(m_owner)) {
            DestroyWindow(m_owner);
        }
    });
}

HWND OptionsFixture::Open(bool gateway, bool overOwner) {
    m_client.SetResult<&CClient::IsGatewayMode>(gateway);
    NAdvOpt::CAdvancedOptDlg::Services services{&m_client, m_owner, nullptr, m_dispatcher.get(), m_factory};
    m_dialog = std::make_unique<NAdvOpt::CAdvancedOptDlg>(services, true);
    // Without an owner for the modal run, the services still name m_owner.
    m_result = m_ui.Start([this, overOwner] { return m_dialog->DoModal(overOwner ? m_owner : nullptr); });
    return *m_dialog;
}

std::optional<INT_PTR> OptionsFixture::Result() {
    m_ui.RunUntilIdle();
    // Take the value once per Open: get() leaves the future empty, and wait_for needs a valid one.
    if (m_result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return std::nullopt;
    }
    return m_result.get();
}

std::vector<std::pair<UINT, LPARAM>> OptionsFixture::Posted() {
    m_ui.RunUntilIdle();
    std::lock_guard lock(g_postedLock);
    // Returns a copy and clears nothing, so a later call repeats the earlier messages.
    return g_posted;
}

void OptionsFixture::DestroyOwner() {
    m_ui.OnUi([this] { DestroyWindow(m_owner); });
}

std::shared_ptr<CUserSettingsWin32> OptionsFixture::UseSettings() {
    auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"OrvanTeam", L"OrvanTeam");
    settings->Load(L"", Json::Value());
    m_client.SetResult<&CClient::GetSettings>(settings);
    return settings;
}

void OptionsFixture::UseLanguages(const std::map<std::string, Json::Value>& files) {
    for (const auto& [code, content] : files) {
        WriteLanguageFile(m_folder / code, content);
    }
    m_client.SetResult<&CClient::GetLanguage>(
        std::make_shared<LNG::CLanguageMngWin32>(m_folder.Path().wstring() + L"/", nullptr, L"Orvan"));
}

OptionPagesFixture::OptionPagesFixture() {
    m_factory = NAdvOpt::MakeOptionPage;
    m_settings = UseSettings();
}

HWND OptionPagesFixture::OpenPage(int pageId, bool gateway) {
    m_window = Open(gateway);
    // The page is looked up by id only after the navigation; at() throws if the window has no such
    // page.
    m_ui.Send(m_window, 0, CPageDlg::UM_NAVIGATE, static_cast<WPARAM>(pageId), 0);
    return m_ui.OnUi([this, pageId] { return Dialog().Pages().at(pageId)->m_hWnd; });
}

void OptionPagesFixture::UsePolicy(const std::string& policy) {
    auto contacts = std::make_shared<BUDDY_::CBuddyList>(&m_client, QuietBuddyListServices());
    bool manager = false;
    BUDDY_::CBuddyList::Items added, removed;
    // The policy is pasted in as it is, so it must be a complete JSON value: {} yields
    // "settings":{}.
    ASSERT_TRUE(contacts->ReadListJson(R"({"contact_list":[],"settings":)" + policy + R"(,"channels_settings":[]})",
                                       manager, true, added, removed));
    m_client.SetResult<&CClient::GetBuddyList>(contacts);
}

HWND OptionPagesFixture::ToolTipOf(HWND page) {
    return m_ui.OnUi([this, page] {
        for (const auto& [id, made] : Dialog().Pages()) {
            if (made->m_hWnd == page) {
                return made->ToolTipWindow();
            }
        }
        return HWND{};
    });
}

void OptionPagesFixture::Hover(HWND page, int id) {
    m_ui.OnUi([&] {
        const RECT rect = kit::RectInParent(GetDlgItem(page, id), page);
        // A control from 20 to 80 across and 10 to 30 down gets the pointer at (50, 20).
        test::input::Mouse(WM_MOUSEMOVE, page, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    });
}

std::vector<std::wstring> OptionPagesFixture::Entries(HWND window, int id) {
    return m_ui.OnUi([&] {
        const CComboBox box(GetDlgItem(window, id));
        std::vector<std::wstring> texts;
        for (int i = 0; i < box.GetCount(); ++i) {
            texts.push_back(box.GetLBText(i));
        }
        return texts;
    });
}

void OptionPagesFixture::Choose(HWND window, int id, int entry) {
    m_ui.Send(window, id, CB_SETCURSEL, static_cast<WPARAM>(entry));
    // CB_SETCURSEL sends the parent no notification, so the one a user's pick would cause is sent
    // by hand.
    m_ui.Send(window, 0, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(m_ui.Item(window, id)));
}

void OptionPagesFixture::MoveTo(HWND window, int id, int position) {
    m_ui.Focus(window, id);
    // Ends only on an exact match, so the position must lie in the trackbar's range and be
    // reachable in arrow-key steps.
    for (auto at = m_ui.Send(window, id, TBM_GETPOS); at != position; at = m_ui.Send(window, id, TBM_GETPOS)) {
        m_ui.Press(at < position ? VK_RIGHT : VK_LEFT);
    }
}

}  // namespace test
