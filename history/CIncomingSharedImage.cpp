/*
 * Downloads the two parts of a shared picture, the thumbnail and the full picture, and tries again
 * after a growing delay while one is missing. Start posts a job for each part not held; a job's
 * end comes back through OnJobDone, where OnDownloaded marks the part done and keeps its bytes.
 * Once both marks are set the round closes: a missing part schedules a retry, and the item is
 * handed to the gallery unless a part was reported not found. IsRetryDue tells when the wait is
 * over, and another Start opens the next round.
 */
#include "history/CIncomingSharedImage.h"

#include <algorithm>

#include "commands/CNetworkReadPicture.h"
#include "contacts/CItem.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/LogLevels.h"
#include "history/CGallery.h"
#include "history/CNetworkMessageStatus.h"
#include "net/CWeakFunctionConsequence.h"

namespace {

constexpr int kNotFound = 22;
constexpr std::uint64_t kFirstDelayMs = 5000;
constexpr std::uint64_t kDelayGrowthMs = 595000;

const wchar_t* PartName(bool thumbnail) {
    return thumbnail ? L"Thumbnail" : L"Image";
}

}  // namespace

// The base is built first and reads *sender, so sender must not be null; m_sender takes the
// pointer over afterwards.
CIncomingSharedImage::CIncomingSharedImage(std::weak_ptr<CGallery> gallery, std::shared_ptr<BUDDY_::CItem> sender,
                                           std::wstring author, std::wstring authorDisplayName, plat::FILETIME sentTime,
                                           plat::FILETIME time, std::string contentType, Source source,
                                           std::string server, std::string pictureId)
    : CHistoryItemImage(true, *sender, std::move(author), std::move(authorDisplayName), sentTime, time,
                        std::move(contentType), source),
      m_gallery(std::move(gallery)),
      m_server(std::move(server)),
      m_pictureId(std::move(pictureId)),
      m_sender(std::move(sender)) {}

std::uint64_t CIncomingSharedImage::RetryDelayMs(int attempts) {
    // The clamp keeps a count outside 0 to 15 on the curve. The product is formed before the
    // integer division, so small counts do not round to zero: 1 gives 5000 + 595000 / 225 = 7644
    // ms, 5 gives 71111 ms.
    const auto n = static_cast<std::uint64_t>(std::clamp(attempts, 0, kMostAttempts));
    return kFirstDelayMs + kDelayGrowthMs * n * n / (kMostAttempts * kMostAttempts);
}

void CIncomingSharedImage::Start() {
    const auto gallery = m_gallery.lock();
    if (!gallery) {
        return;
    }
    m_retryScheduled = false;
    m_retryDue = 0;
    m_stored = false;
    // With both parts held there would be nothing to post, so a start in this state drops them and
    // loads both again.
    if (!Bytes(true).empty() && !Bytes(false).empty()) {
        LogToClient(gallery->Controller(), kLogError, L"Debug me pls: forced sh. image reloading");
        Bytes(true).clear();
        Bytes(false).clear();
    }
    for (const bool thumbnail : {true, false}) {
        // A held part keeps its done mark from the earlier round, so a retry for one part closes
        // with that single job.
        if (Bytes(thumbnail).empty()) {
            (thumbnail ? m_thumbnailDone : m_pictureDone) = false;
            gallery->PostJob(MakeDownload(thumbnail));
        }
    }
}

std::shared_ptr<CNetworkJob> CIncomingSharedImage::MakeDownload(bool thumbnail) const {
    const auto gallery = m_gallery.lock();
    if (!gallery) {
        return nullptr;
    }
    return std::make_shared<CNetworkReadPicture>(gallery->Controller(), m_server, m_pictureId, GetContentType(),
                                                 thumbnail, gallery->Services(),
                                                 std::make_unique<CWeakFunctionConsequence>(m_self));
}

void CIncomingSharedImage::OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) {
    const auto read = std::dynamic_pointer_cast<CNetworkReadPicture>(job);
    const auto gallery = m_gallery.lock();
    if (!read || !gallery) {
        return;
    }
    OnDownloaded(*gallery, *read, code);
    if (!m_thumbnailDone || !m_pictureDone) {
        return;
    }
    // Start clears this mark, so a further completion in the same round neither counts an attempt
    // nor hands the item over twice.
    if (m_stored) {
        LogToClient(gallery->Controller(), kLogError, L"Shared image already stored in history, skip update!");
        return;
    }
    m_stored = true;
    // Judged by the bytes, not by the codes: a download that ended with code 0 but brought no data
    // is retried too.
    if (Bytes(true).empty() || Bytes(false).empty()) {
        ScheduleRetry(*gallery);
    }
    if (!m_notFound) {
        gallery->OnIncomingDone(m_self.lock());
    }
}

void CIncomingSharedImage::OnDownloaded(CGallery& gallery, const CNetworkReadPicture& read, int code) {
    const bool thumbnail = read.IsThumbnail();
    (thumbnail ? m_thumbnailDone : m_pictureDone) = true;
    if (code == kNotFound) {
        m_notFound = true;
        LogToClient(gallery.Controller(), kLogError, L"%s downloading has failed(%d): not found", PartName(thumbnail),
                    m_attempts);
        const bool contact = m_sender && m_sender->IsContactItem();
        gallery.SendReceipt(m_sender, m_self.lock(),
                            contact ? CNetworkMessageStatus::kResendError : CNetworkMessageStatus::kFatalError);
    } else if (code != 0) {
        LogToClient(gallery.Controller(), kLogError, L"%s downloading has failed(%d): %Xh", PartName(thumbnail),
                    m_attempts, code);
    } else if (read.GetData()) {
        Bytes(thumbnail).assign(read.GetData()->begin(), read.GetData()->end());
    }
}

void CIncomingSharedImage::ScheduleRetry(CGallery& gallery) {
    // Counted before the delay is taken, so the first retry waits 7644 ms, not 5000.
    m_attempts = std::min(m_attempts + 1, kMostAttempts);
    const std::uint64_t delay = RetryDelayMs(m_attempts);
    LogToClient(gallery.Controller(), kLogInfo, L"shared image: next attempt after %dsec",
                static_cast<int>(delay / 1000));
    m_retryScheduled = true;
    m_retryDue = GetTickCount64Ms() + delay;
}

bool CIncomingSharedImage::IsRetryDue(std::uint64_t now) const {
    return m_retryScheduled && now > m_retryDue;
}
