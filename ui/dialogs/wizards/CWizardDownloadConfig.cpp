/*
 * Downloads a configuration while a modal wizard stays responsive. Download starts a worker with a
 * Job, RunJob fetches and posts the outcome back through the dispatcher, and OnDownloaded, on the
 * UI thread, stores the text or shows the error. m_worker, m_configText and the pages are touched
 * on the UI thread only; the worker uses the wizard pointer just to reach m_dispatcher and to pass
 * it on.
 */
#include "ui/dialogs/wizards/CWizardDownloadConfig.h"

#include "foundation/StartThread.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/ServiceHostSettings.h"
#include "platform/kernel/Sync.h"
#include "ui/kit/thread/UiThread.h"

using namespace plat;

namespace WIZARDS {
namespace {

constexpr DWORD kRepaintPauseMs = 50;
constexpr const char* kUnknownError = "<Unknown error>";

}  // namespace

// What the worker takes and gives back: the dispatcher outlives the worker, which the wizard joins.
struct CWizardDownloadConfig::Job {
    CWizardDownloadConfig* wizard;
    CLogger* log;
    std::shared_ptr<CUserSettings> settings;
    std::string base;
    ConfigPlaces places;
    HWND sheet;
};

CWizardDownloadConfig::CWizardDownloadConfig(CLogger* log, std::shared_ptr<CUserSettings> settings, HWND parent,
                                             ConfigPlaces places)
    : CPropSheet(parent),
      m_log(log),
      m_settings(std::move(settings)),
      m_places(std::move(places)),
      m_setup(net::DefaultServiceHostSettings().networkDomainSuffix,
              [this](const std::string& base) { Download(base); }) {
    SetProgramCaptionAndBanner();
    // Added in the order of the Page enum, whose values serve as page indexes.
    AddWizardPage(m_setup);
    AddWizardPage(m_timer);
    AddWizardPage(m_failure);
    AddWizardPage(m_success);
}

CWizardDownloadConfig::~CWizardDownloadConfig() {
    JoinWorker();
}

bool CWizardDownloadConfig::Run() {
    m_dispatcher = std::make_unique<kit::UiThread>();
    RunModal();
    // The worker posts through m_dispatcher, so it must have ended before the reset. After a close
    // during a download this waits until the fetch returns.
    JoinWorker();
    m_dispatcher.reset();
    return !m_configText.empty();
}

void CWizardDownloadConfig::Download(const std::string& base) {
    // One download at a time, and only inside Run, where the dispatcher exists.
    if (m_worker || !m_dispatcher) {
        return;
    }
    SetCurrentPage(kTimerPage);
    // A retry that fails must not leave an earlier text behind, or Run would return true.
    m_configText.clear();
    Invalidate();
    UpdateWindow();
    auto* job = new Job{this, m_log, m_settings, base, m_places, m_hWnd};
    m_worker = StartThread(&CWizardDownloadConfig::RunJob, job, 0, nullptr);
    // No thread took the job over, so it is freed here; the empty text makes the failure page show
    // kUnknownError.
    if (!m_worker) {
        delete job;
        OnDownloaded(false, "");
    }
}

DWORD CWizardDownloadConfig::RunJob(void* argument) {
    const std::unique_ptr<Job> job(static_cast<Job*>(argument));
    Sleep(kRepaintPauseMs);
    std::string text;
    const bool succeeded = FetchConfig(job->log, job->settings, job->base, text, job->places);
    CWizardDownloadConfig* wizard = job->wizard;
    wizard->m_dispatcher->PostFor(job->sheet, [wizard, succeeded, text] { wizard->OnDownloaded(succeeded, text); });
    return 0;
}

void CWizardDownloadConfig::OnDownloaded(bool succeeded, const std::string& text) {
    // Posting is the worker's last step, so little is left to wait for; clearing m_worker lets
    // Download run again.
    JoinWorker();
    if (succeeded) {
        m_configText = text;
        SetCurrentPage(kSuccessPage);
        return;
    }
    m_failure.SetMessage(Utf8ToWide(text.empty() ? kUnknownError : text));
    SetCurrentPage(kFailurePage);
}

void CWizardDownloadConfig::JoinWorker() {
    if (m_worker) {
        WaitForSingleObject(m_worker, INFINITE);
        CloseHandle(m_worker);
        m_worker = nullptr;
    }
}

void CWizardDownloadConfig::OnPaintHeader(HDC dc, const RECT& title, const RECT& leftArea, const RECT& pageArea) {
    PaintTitleThenAreas(dc, title, leftArea, pageArea);
}

}  // namespace WIZARDS
