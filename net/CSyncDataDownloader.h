#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/CDataDownloader.h"
#include "net/CFileDownloader.h"
#include "net/CNetworkJob.h"

// A download done whole in its one step, which blocks its thread for as long as the transfer takes. Its owner
// steps it until IsDone, then reads the data (or the callback does). Cancel may come from any thread: a transfer
// in progress is aborted and the callback is not called.
class CSyncDataDownloader : public CFileDownloader, public CDataDownloader, public CNetworkJob {
public:
    // `sizeLimit` 0: none. Without settings, the browser's proxy is used.
    CSyncDataDownloader(std::shared_ptr<CUserSettings> settings, CLogger* log, const std::wstring& url,
                        Callback callback, std::uint64_t sizeLimit);

    void Step() override;
    bool IsDone() const override { return m_done; }
    void Cancel() override;

private:
    // Reads the body into the data: the whole of an announced `length`, otherwise to its end. A body over a
    // non-zero limit leaves no data and the too-large flag; a failed or short read leaves no data.
    void ReadBody(std::uint64_t length);

    const std::wstring m_url;
    const std::uint64_t m_sizeLimit;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancelled{false};
};
