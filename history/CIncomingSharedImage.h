#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "history/CHistoryItemImage.h"
#include "net/INetworkJobCB.h"

class CGallery;
class CNetworkReadPicture;

// A picture a contact shared with the user: the thumbnail's and the full picture's downloads, retried with a
// growing delay while a part is missing. Its jobs reach it through a weak reference and end on the job runner's
// thread, one at a time; only they touch its marks and counters.
class CIncomingSharedImage : public CHistoryItemImage, public INetworkJobCB {
public:
    // The attempt count at which the retry delay stops growing.
    static constexpr int kMostAttempts = 15;

    CIncomingSharedImage(std::weak_ptr<CGallery> gallery, std::shared_ptr<BUDDY_::CItem> sender, std::wstring author,
                         std::wstring authorDisplayName, plat::FILETIME sentTime, plat::FILETIME time,
                         std::string contentType, Source source, std::string server, std::string pictureId);

    // A new transfer that knows its own weak reference, for the completions of its jobs.
    template <class... Args>
    static std::shared_ptr<CIncomingSharedImage> Create(Args&&... args) {
        auto item = std::make_shared<CIncomingSharedImage>(std::forward<Args>(args)...);
        item->m_self = item;
        return item;
    }

    // The delay before the next download after `attempts` failed ones: 5000 ms, growing with the square of the
    // count to 600000 ms at the last.
    static std::uint64_t RetryDelayMs(int attempts);

    // Begins (or begins again) the download of the parts not held.
    void Start();
    // The download of the thumbnail or of the full picture, which reports its end to this transfer; none once the
    // gallery is gone.
    std::shared_ptr<CNetworkJob> MakeDownload(bool thumbnail) const;
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;

    // Whether a retry is scheduled and the tick `now` is past its due time.
    bool IsRetryDue(std::uint64_t now) const;
    std::uint64_t GetRetryDue() const { return m_retryDue; }
    const std::shared_ptr<BUDDY_::CItem>& GetSender() const { return m_sender; }
    const std::string& GetPictureId() const { return m_pictureId; }

private:
    void OnDownloaded(CGallery& gallery, const CNetworkReadPicture& read, int code);
    void ScheduleRetry(CGallery& gallery);

    // Weak, since the controller may replace the gallery while a job of the transfer is still running.
    const std::weak_ptr<CGallery> m_gallery;
    std::weak_ptr<CIncomingSharedImage> m_self;
    const std::string m_server;
    const std::string m_pictureId;
    const std::shared_ptr<BUDDY_::CItem> m_sender;
    bool m_thumbnailDone = false;
    bool m_pictureDone = false;
    bool m_stored = false;
    bool m_notFound = false;
    int m_attempts = 0;
    bool m_retryScheduled = false;
    // Read by the gallery's viewers on other threads.
    std::atomic<std::uint64_t> m_retryDue = 0;
};
