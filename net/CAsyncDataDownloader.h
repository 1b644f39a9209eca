#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/CDataDownloader.h"
#include "net/CFileDownloader.h"
#include "net/CNetworkJob.h"

// A download done one piece per step, so that a job runner can serve many transfers at once: open, status, then
// at most 65536 bytes per step. Stepped by one thread (a runner, or its owner in a loop); the callback runs there
// once it is done, unless it was cancelled. Cancel may come from any thread: a transfer in progress is aborted,
// and the next step ends the job without calling back.
class CAsyncDataDownloader : public CFileDownloader, public CDataDownloader, public CNetworkJob {
public:
    // `sizeLimit` 0: none. Without settings, the browser's proxy is used.
    CAsyncDataDownloader(std::shared_ptr<CUserSettings> settings, CLogger* log, const std::wstring& url,
                         Callback callback, std::uint64_t sizeLimit);

    void Step() override;
    bool IsDone() const override { return m_done; }
    void Cancel() override;

private:
    enum State { kOpen = 0, kStatus = 1, kReading = 2, kFinished = 3 };

    void StepStatus();
    void StepReading();
    // Ends the job; `complete` keeps the pieces read as the data.
    void Finish(bool complete);

    const std::wstring m_url;
    const std::uint64_t m_sizeLimit;
    std::uint64_t m_contentLength = 0;
    State m_state = kOpen;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancelled{false};
};
