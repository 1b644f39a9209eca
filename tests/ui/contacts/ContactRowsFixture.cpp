/*
 * Prepares a recording client with fixed answers so that contact rows can be drawn without a
 * running program, and makes the contacts and channels such rows show. The constructor registers
 * the answers and loads the images; the renderer is made later by Drawing. Items made here share
 * the fixture's one model lock.
 */
#include "tests/ui/contacts/ContactRowsFixture.h"

namespace test {

// m_client is declared before m_solo, so it already exists when its address is passed here.
ContactRowsFixture::ContactRowsFixture() : m_solo(std::make_shared<CSoloManager>(&m_client)) {
    m_settings->SetEnableHistory(true);
    m_client.SetResult<&CClient::GetSettings>(m_settings);
    m_client.SetResult<&CClient::GetCustomization>(m_customization);
    m_client.SetResult<&CClient::GetCallAlertQueue>(&m_alerts);
    m_client.SetResult<&CClient::GetSoloManagerRef>(&m_solo);
    m_client.On<&CClient::GetStatusName>(
        [](const int& code) { return code == 0 ? std::wstring(L"Offline") : L"Status " + std::to_wstring(code); });
    m_client.On<&CClient::GetChannelStatusText>(
        [](const std::shared_ptr<BUDDY_::CItem>& channel) { return L"Channel " + channel->GetName(); });
    m_icons.LoadImages(*m_customization);
}

CContactDrawing& ContactRowsFixture::Drawing() {
    // Made on the first call and kept, so later calls in a test reach the same renderer.
    if (!m_drawing) {
        m_drawing = std::make_unique<CContactDrawing>(m_client, nullptr, m_icons, [this] { ++m_releases; });
    }
    return *m_drawing;
}

std::shared_ptr<BUDDY_::CBuddy> ContactRowsFixture::Contact(const std::wstring& name, int status) {
    auto contact = std::make_shared<BUDDY_::CBuddy>(name, m_lock);
    contact->SetInList(true);
    contact->SetStatusInfo(CStatusRecord{L"", status});
    return contact;
}

std::shared_ptr<BUDDY_::CChannel> ContactRowsFixture::Channel(const std::wstring& name) {
    return std::make_shared<BUDDY_::CChannel>(name, 0, m_lock);
}

}  // namespace test
