#include <gtest/gtest.h>

#include <memory>

#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/contacts/ContactsWindow.h"

namespace {

using namespace plat;

TEST(ContactsWindow, IsMadeHiddenInTheMainWindowInTheStoredListStyle) {
    test::RecordingClient client;
    test::UiHarness ui;
    const auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    settings->SetContactsStyleCompact(true);
    client.SetResult<&CClient::GetSettings>(settings);
    client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
    client.SetResult<&CClient::GetLanguage>(
        std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    std::unique_ptr<kit::UiThread> dispatcher;
    ui.OnUi([&] { dispatcher = std::make_unique<kit::UiThread>(); });
    DialogTemplate frame;
    frame.style = WS_POPUP | WS_VISIBLE;
    frame.rect = {0, 0, 200, 300};
    const HWND parent = ui.Create([&] { return CreateDialogIndirectParam(frame, nullptr, nullptr, 0); });
    std::shared_ptr<CContactsHost> contacts;
    ui.OnUi([&] {
        CContactsTabbedDlg::Services services;
        services.contacts = contactsui::MakeContactsServices(client, *dispatcher);
        contacts = shell::CreateContactsWindow(services, parent);
    });
    ASSERT_NE(contacts, nullptr);
    const HWND window = ui.OnUi([&] { return contacts->GetHwnd(); });
    EXPECT_EQ(ui.OnUi([&] { return GetParent(window); }), parent);
    EXPECT_FALSE(ui.IsVisible(window));
    EXPECT_TRUE(ui.OnUi([&] { return contacts->IsCompactStyle(); }));
    ui.OnUi([&] {
        contacts.reset();
        dispatcher.reset();
    });
}

}  // namespace
