/*
 * Checks the record of services that is built from a client and a UI thread. The recording client
 * counts the calls it gets, which shows that a getter asks afresh and does not keep its first
 * answer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/RecordingClient.h"
#include "ui/contacts/ContactsServices.h"
#include "ui/kit/thread/UiThread.h"

namespace {

class ContactsServicesTest : public ::testing::Test {
protected:
    plat::ScopedVirtualClock m_clock;
    test::RecordingClient m_client;
    kit::UiThread m_uiThread;
};

TEST_F(ContactsServicesTest, TheClientsRecordIsCompleteAndItsGettersAskTheClientAtEachCall) {
    const auto settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    // Set before the record is made, since the record takes the settings over then; without them
    // it is not complete, as the next test shows.
    m_client.SetResult<&CClient::GetSettings>(settings);
    const contactsui::ContactsServices services = contactsui::MakeContactsServices(m_client, m_uiThread);
    EXPECT_TRUE(services.IsComplete());
    EXPECT_EQ(services.client, &m_client);
    EXPECT_EQ(services.uiThread, &m_uiThread);
    EXPECT_EQ(services.settings, settings);

    EXPECT_EQ(services.buddyList(), nullptr);
    EXPECT_EQ(services.historyManager(), nullptr);
    // With the call above this makes two, hence the count of 2 against 1 for the history manager.
    services.buddyList();
    EXPECT_EQ(m_client.Calls<&CClient::GetBuddyList>(), 2u);
    EXPECT_EQ(m_client.Calls<&CClient::GetHistoryManager>(), 1u);

    plat::FILETIME now;
    // Under a real clock this reading and the next could differ; the virtual one lets them be
    // compared exactly.
    GetSystemFileTime(&now);
    EXPECT_EQ(services.now().value, now.value) << "the layer's clock";
}

TEST_F(ContactsServicesTest, ARecordMissingAnyMemberIsNotComplete) {
    contactsui::ContactsServices services = contactsui::MakeContactsServices(m_client, m_uiThread);
    EXPECT_FALSE(services.IsComplete()) << "the recording client has no settings";
    EXPECT_FALSE(contactsui::ContactsServices{}.IsComplete());
}

}  // namespace
