#include "platform/ui/Activation.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/OptionPageFactory.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"

// Every road to the options (the Options command, the microphone problem's choice) comes here, so that one window
// at a time unregisters and registers the hot keys: a second one's end would register them twice.
void CMainFrame::ShowOptionsDialog(plat::HWND parent) {
    std::shared_ptr<NAdvOpt::CAdvancedOptDlg> options;
    {
        std::lock_guard lock(m_windowsLock);
        if (m_options && plat::IsWindow(m_options->m_hWnd)) {
            plat::ShowWindow(m_options->m_hWnd, plat::SW_SHOW);
            plat::SetForegroundWindow(m_options->m_hWnd);
            return;
        }
        NAdvOpt::CAdvancedOptDlg::Services services;
        services.client = this;
        services.owner = GetWindow();
        services.iconSource = GetWindow();
        services.dispatcher = m_dispatcher.get();
        services.makePage = NAdvOpt::MakeOptionPage;
        services.hotKeys = m_hotKeys.get();
        m_options = std::make_shared<NAdvOpt::CAdvancedOptDlg>(services, true);
        options = m_options;
    }
    options->DoModal(parent ? parent : plat::GetForegroundWindow());
    std::lock_guard lock(m_windowsLock);
    if (m_options == options) {
        m_options.reset();
    }
}
