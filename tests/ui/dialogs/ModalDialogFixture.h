#pragma once

#include <gtest/gtest.h>

#include <future>
#include <list>
#include <memory>

#include "platform/ui/Messages.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"

namespace test {

// Runs dialogs made over the recording client (the built-in English texts, the branding, an empty server
// configuration) modally on the harness's UI thread, over m_owner.
class ModalDialogFixture : public ::testing::Test {
protected:
    ModalDialogFixture();

    // Makes Dialog(client, null icon source, args...) and runs it; it lives as long as the fixture.
    template <class Dialog, class... Args>
    Dialog& Open(Args&&... args) {
        auto dialog = std::make_shared<Dialog>(&m_client, nullptr, std::forward<Args>(args)...);
        m_dialogs.push_back(dialog);
        m_result = m_ui.Start([raw = dialog.get(), owner = m_owner] { return raw->DoModal(owner); });
        return *dialog;
    }
    // What the dialog opened last ended with; a failure when it still runs.
    plat::INT_PTR Result();
    plat::HWND Focused();

    RecordingClient m_client;
    std::list<std::shared_ptr<void>> m_dialogs;
    UiHarness m_ui;  // after the dialogs, so that their windows go first
    std::future<plat::INT_PTR> m_result;
    plat::HWND m_owner = nullptr;
};

}  // namespace test
