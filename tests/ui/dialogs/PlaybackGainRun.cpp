/*
 * Keeps a modal dialog going beside the test: Open starts its Run on the UI thread and keeps the
 * future, which Result polls once the loop is idle.
 */
#include "tests/ui/dialogs/PlaybackGainRun.h"

#include <chrono>

#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace test {

PlaybackGainRun::PlaybackGainRun(UiHarness& ui) : m_ui(ui) {
    plat::DialogTemplate frame;
    frame.style = plat::WS_POPUP | plat::WS_VISIBLE;
    frame.rect = {0, 0, 200, 150};
    m_owner = m_ui.CreateDialog(frame);
    m_ui.OnUi([this] { m_dispatch.emplace(); });
}

PlaybackGainRun::~PlaybackGainRun() {
    m_ui.OnUi([&] {
        if (m_dialog && m_dialog->m_hWnd) {
            plat::EndDialog(m_dialog->m_hWnd, plat::IDCANCEL);
        }
    });
    // Lets Run leave its modal loop before the dialog is destroyed; the dispatcher then goes after
    // the dialog that was given it.
    m_ui.RunUntilIdle();
    m_ui.OnUi([this] {
        m_dialog.reset();
        m_dispatch.reset();
    });
}

plat::HWND PlaybackGainRun::Open(CClient* client, const std::shared_ptr<BUDDY_::CItem>& contact) {
    m_dialog = m_ui.OnUi([&] { return std::make_shared<CPlaybackAmplifierSimpleDlg>(client, *m_dispatch, contact); });
    m_result = m_ui.Start([this] { return m_dialog->Run(m_owner); });
    return m_dialog->m_hWnd;
}

plat::INT_PTR PlaybackGainRun::Result() {
    m_ui.RunUntilIdle();
    // A wait of zero only polls. get() empties the future, so an end can be read once for each
    // Open.
    return m_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready ? m_result.get() : 0;
}

}  // namespace test
