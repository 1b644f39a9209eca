#pragma once

#include <memory>
#include <string>

#include "app/entry/ConfigDownload.h"
#include "platform/kernel/Types.h"
#include "ui/dialogs/wizards/CDownloadConfigResultPage.h"
#include "ui/dialogs/wizards/CDownloadConfigSetupPage.h"
#include "ui/dialogs/wizards/CDownloadConfigTimerPage.h"
#include "ui/kit/wizards/CPropSheet.h"

namespace kit {
class UiThread;
}

namespace WIZARDS {

// The wizard of a first start without a usable server configuration: the user names the business network or an
// on-premise server, the configuration is downloaded, checked and saved (FetchConfig), and the wizard tells how it
// went. The download runs on a worker thread while the waiting page shows; its result comes back through the
// UI-thread dispatcher. Made, run and destroyed on the UI thread.
class CWizardDownloadConfig : public CPropSheet {
public:
    enum Page { kSetupPage = 0, kTimerPage = 1, kFailurePage = 2, kSuccessPage = 3 };

    // `log` must outlive the wizard; `settings` (may be null: the browser's proxy) is handed to every download, and
    // the configuration is saved in `places`.
    CWizardDownloadConfig(CLogger* log, std::shared_ptr<CUserSettings> settings, plat::HWND parent,
                          ConfigPlaces places = DefaultConfigPlaces());
    ~CWizardDownloadConfig() override;

    // Shows the wizard modally; true when it closed holding a configuration.
    bool Run();
    // The configuration as downloaded and saved; empty until one was.
    const std::string& GetConfigText() const { return m_configText; }

    // Moves to the waiting page and downloads below `base`; the result page follows once the download ended.
    void Download(const std::string& base);

protected:
    void OnPaintHeader(plat::HDC dc, const plat::RECT& title, const plat::RECT& leftArea,
                       const plat::RECT& pageArea) override;

private:
    struct Job;
    static plat::DWORD RunJob(void* job);
    void OnDownloaded(bool succeeded, const std::string& text);
    void JoinWorker();

    CLogger* m_log;
    std::shared_ptr<CUserSettings> m_settings;
    const ConfigPlaces m_places;
    std::string m_configText;
    CDownloadConfigSetupPage m_setup;
    CDownloadConfigTimerPage m_timer;
    CDownloadConfigResultPage m_failure{true};
    CDownloadConfigResultPage m_success{false};
    std::unique_ptr<kit::UiThread> m_dispatcher;
    plat::HANDLE m_worker = nullptr;
};

}  // namespace WIZARDS
