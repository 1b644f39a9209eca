#pragma once

#include <memory>
#include <string>
#include <utility>

#include "history/CHistoryItemImage.h"
#include "net/INetworkJobCB.h"

class CClient;
class CGallery;

// A picture the user shares with one contact or channel: the thumbnail's upload, then the full picture's and the
// announcement to the recipient, each tried again on failure. Its jobs reach it through a weak reference, so that a
// completion after the gallery dropped it does nothing; they end on the job runner's thread, one at a time.
class COutgoingSharedImage : public CHistoryItemImage, public INetworkJobCB {
public:
    // The last attempt of an upload or an announcement.
    static constexpr int kAttempts = 15;

    // `takenTime` is the item's sent time, `time` when it is shared.
    COutgoingSharedImage(std::weak_ptr<CGallery> gallery, std::shared_ptr<BUDDY_::CItem> recipient, std::wstring author,
                         plat::FILETIME takenTime, plat::FILETIME time, std::string contentType, Source source);

    // A new transfer that knows its own weak reference, for the completions of its jobs.
    template <class... Args>
    static std::shared_ptr<COutgoingSharedImage> Create(Args&&... args) {
        auto item = std::make_shared<COutgoingSharedImage>(std::forward<Args>(args)...);
        item->m_self = item;
        return item;
    }

    // Hands the thumbnail's upload to the job runner.
    void Start();
    // An upload finished.
    void OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) override;
    // The announcement's result code: 0 sent, 1 worth another try, any other a refusal.
    void OnAnnounced(int code);
    // The server forgets the picture.
    std::shared_ptr<CNetworkJob> MakeRemove(CClient* controller) const;

    const std::shared_ptr<BUDDY_::CItem>& GetRecipient() const { return m_recipient; }
    const std::string& GetPictureId() const { return m_pictureId; }

private:
    void PostUpload(CGallery& gallery, bool thumbnail);
    void PostAnnouncement(CGallery& gallery);
    void OnThumbnailUploaded(CGallery& gallery, const std::shared_ptr<CNetworkJob>& job, int code);
    void OnPictureUploaded(CGallery& gallery, int code);
    // Gives the transfer up: failed, the server copy dropped when there is one, and the user told.
    void Fail(CGallery& gallery);

    // Weak, since the controller may replace the gallery while a job of the transfer is still running.
    const std::weak_ptr<CGallery> m_gallery;
    std::weak_ptr<COutgoingSharedImage> m_self;
    std::string m_pictureId;
    std::string m_server;
    const std::shared_ptr<BUDDY_::CItem> m_recipient;
    bool m_uploadDone = false;
    int m_attempts = 0;
    int m_announceAttempts = 0;
};
