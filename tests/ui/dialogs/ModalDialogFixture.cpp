/*
 * Gives modal dialog tests a client with canned answers and reads back how a dialog ended,
 * reporting one that still runs as a test failure.
 */
#include "tests/ui/dialogs/ModalDialogFixture.h"

#include <chrono>
#include <string>

#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "net/CServers.h"
#include "platform/ui/Activation.h"

namespace test {

ModalDialogFixture::ModalDialogFixture() {
    m_client.SetResult<&CClient::GetLanguage>(
        std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
    m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
    m_client.SetResult<&CClient::GetServers>(std::make_shared<CServers>(m_client.GetLog(), std::string("{}")));
}

plat::INT_PTR ModalDialogFixture::Result() {
    m_ui.RunUntilIdle();
    // get() empties the future, so a second call for the same run finds it invalid and returns -1
    // with a failure.
    const bool ended = m_result.valid() && m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the dialog still runs";
    return ended ? m_result.get() : -1;
}

plat::HWND ModalDialogFixture::Focused() {
    return m_ui.OnUi([] { return plat::GetFocus(); });
}

}  // namespace test
