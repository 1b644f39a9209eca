/*
 * Drives the contacts window through its factory and its contact command handler, while a
 * recording client hands out prepared settings, customisation, language and buddy list. The
 * fixture's constructor prepares the client, a dispatcher and a parent window; a test then adds
 * what its case needs and calls Create, which builds the services and the window on the UI thread.
 * What a test changes in the settings or the client's results is in place before Create, so the
 * window finds it while it is being made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/contacts/frame/ContactMenuEntries.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/contacts/ContactsWindow.h"

namespace {

using namespace plat;

// The contacts window made over the recording client with the built-in English texts, in a frame on the harness.
class ContactsWindowTest : public ::testing::Test {
protected:
    ContactsWindowTest() {
        // The client hands out this same settings object, so a change a test makes through
        // m_settings is seen by whoever asks the client for its settings.
        m_client.SetResult<&CClient::GetSettings>(m_settings);
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_ui.OnUi([&] { m_dispatcher = std::make_unique<kit::UiThread>(); });
        DialogTemplate frame;
        frame.style = WS_POPUP | WS_VISIBLE;
        frame.rect = {0, 0, 200, 300};
        m_parent = m_ui.Create([&] { return CreateDialogIndirectParam(frame, nullptr, nullptr, 0); });
    }
    ~ContactsWindowTest() override {
        m_ui.OnUi([&] {
            // The window goes before the dispatcher, because its services were made with a
            // reference to it. Both are released on the UI thread, where they were made.
            m_contacts.reset();
            m_dispatcher.reset();
        });
    }
    void Create() {
        m_ui.OnUi([&] {
            CContactsTabbedDlg::Services services;
            services.contacts = contactsui::MakeContactsServices(m_client, *m_dispatcher);
            // If the factory returned null or another type, the cast would leave m_contacts null,
            // so both tests assert it before using the window.
            m_contacts = std::dynamic_pointer_cast<CContactsTabbedDlg>(shell::CreateContactsWindow(services, m_parent));
        });
    }

    test::RecordingClient m_client;
    test::UiHarness m_ui;
    const std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    std::unique_ptr<kit::UiThread> m_dispatcher;
    HWND m_parent = nullptr;
    std::shared_ptr<CContactsTabbedDlg> m_contacts;
};

TEST_F(ContactsWindowTest, IsMadeHiddenInTheMainWindowInTheStoredListStyle) {
    m_settings->SetContactsStyleCompact(true);
    Create();
    ASSERT_NE(m_contacts, nullptr);
    const HWND window = m_ui.OnUi([&] { return m_contacts->GetHwnd(); });
    EXPECT_EQ(m_ui.OnUi([&] { return GetParent(window); }), m_parent);
    EXPECT_FALSE(m_ui.IsVisible(window));
    EXPECT_TRUE(m_ui.OnUi([&] { return m_contacts->IsCompactStyle(); }));
}

// Command 32870 of bob's contact menu opens his playback gain dialog over the active window.
TEST_F(ContactsWindowTest, ThePlaybackGainCommandOpensTheDialogForTheContact) {
    const auto list = std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    const auto bob = std::make_shared<BUDDY_::CBuddy>(L"bob", list->GetModelLockPtr());
    bob->SetInList(true);
    ASSERT_TRUE(list->AddItem(bob));
    list->SetAmplification(L"bob", 8);
    m_client.SetResult<&CClient::GetBuddyList>(list);
    Create();
    ASSERT_NE(m_contacts, nullptr);
    // The call is started, not waited for as OnUi would, so the test can find the dialog and
    // cancel it while the command may still be running.
    std::future<void> ran = m_ui.Start([&] { m_contacts->OnContactCommand(0, contactsui::kCommandPlaybackGain, bob); });
    const HWND dialog = m_ui.OnUi([] { return GetActiveWindow(); });
    ASSERT_NE(dialog, m_parent);
    EXPECT_EQ(m_ui.Text(dialog), L"Adjust volume for bob");
    EXPECT_EQ(m_ui.Text(dialog, 1374), L" +8 dB");
    m_ui.Click(dialog, IDCANCEL);
    m_ui.RunUntilIdle();
    // A wait of zero seconds only polls: the command must have returned by the time the UI is idle
    // again.
    EXPECT_EQ(ran.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(list->GetAmplification(L"bob"), 8);
}

}  // namespace
