/*
 * Takes one shared picture to its recipient through jobs posted to the gallery. Start posts the
 * thumbnail; its reply gives the picture id and server that the full picture's upload and the
 * announcement need, and those two are then posted together, neither waiting for the other's
 * result. Uploads report back through OnJobDone and the announcement through OnAnnounced, where a
 * failure either posts the same job again or ends in Fail. A step that finds the weakly held
 * gallery gone stops there.
 */
#include "history/COutgoingSharedImage.h"

#include "client/CClient.h"
#include "commands/CNetworkPictureRemove.h"
#include "commands/CNetworkPictureSend.h"
#include "commands/CNetworkPictureUpload.h"
#include "contacts/CItem.h"
#include "history/CGallery.h"
#include "net/CWeakFunctionConsequence.h"
#include "net/JobResult.h"

namespace {

constexpr int kContactNotification = 4;

}  // namespace

// The base is built from `*recipient` before the pointer moves into m_recipient, so `recipient`
// must not be null.
COutgoingSharedImage::COutgoingSharedImage(std::weak_ptr<CGallery> gallery, std::shared_ptr<BUDDY_::CItem> recipient,
                                           std::wstring author, plat::FILETIME takenTime, plat::FILETIME time,
                                           std::string contentType, Source source)
    : CHistoryItemImage(false, *recipient, author, author, takenTime, time, std::move(contentType), source),
      m_gallery(std::move(gallery)),
      m_recipient(std::move(recipient)) {
    SetDeliveryStatus(history::kImagePending);
    SetRead(true);
}

void COutgoingSharedImage::Start() {
    if (const auto gallery = m_gallery.lock()) {
        PostUpload(*gallery, true);
    }
}

// The thumbnail goes out with m_server and m_pictureId still empty; the full picture uses the
// values the thumbnail's reply gave.
void COutgoingSharedImage::PostUpload(CGallery& gallery, bool thumbnail) {
    gallery.PostJob(std::make_shared<CNetworkPictureUpload>(
        gallery.Controller(), m_server, m_pictureId, GetContentType(), thumbnail, Bytes(thumbnail), gallery.Services(),
        std::make_unique<CWeakFunctionConsequence>(m_self)));
}

void COutgoingSharedImage::PostAnnouncement(CGallery& gallery) {
    PictureAnnouncement announcement;
    announcement.recipient = m_recipient;
    announcement.mimeType = GetContentType();
    announcement.id = m_pictureId;
    announcement.server = m_server;
    announcement.camera = GetSource() == kCamera;
    announcement.takenTime = GetSentTime();
    announcement.messageTime = GetTime();
    const std::weak_ptr<COutgoingSharedImage> self = m_self;
    // The announcement has its own callback, since m_uploadDone in OnJobDone could not tell it
    // from the full picture's upload.
    gallery.PostJob(std::make_shared<CNetworkPictureSend>(gallery.Controller(), announcement, [self](int code) {
        if (const auto item = self.lock()) {
            item->OnAnnounced(code);
        }
    }));
}

// A job cancelled (the runner stopped, or dropped it unfinished) is not tried again: the transfer stays where it
// stopped, as it does once the gallery is gone.
void COutgoingSharedImage::OnJobDone(const std::shared_ptr<CNetworkJob>& job, int code) {
    const auto gallery = m_gallery.lock();
    if (!gallery || code == JobResult::kCancelled) {
        return;
    }
    // Until the thumbnail is accepted, no other upload is posted, so the flag is enough to tell
    // whose completion this is.
    if (m_uploadDone) {
        OnPictureUploaded(*gallery, code);
    } else {
        OnThumbnailUploaded(*gallery, job, code);
    }
}

// The thumbnail's reply names the picture and its server; the full picture and the announcement follow it.
void COutgoingSharedImage::OnThumbnailUploaded(CGallery& gallery, const std::shared_ptr<CNetworkJob>& job, int code) {
    if (code != 0) {
        // Counted before the test: failures 1 to 14 post the thumbnail again and the 15th gives
        // up, which makes 15 uploads at most.
        if (++m_attempts < kAttempts) {
            PostUpload(gallery, true);
        } else {
            Fail(gallery);
        }
        return;
    }
    const auto upload = std::dynamic_pointer_cast<CNetworkPictureUpload>(job);
    if (upload) {
        m_pictureId = upload->GetId();
        m_server = upload->GetServer();
    }
    // The recipient's receipts name the picture by the id its announcement carried.
    SetUniqueServerId(m_pictureId);
    // Set before the full picture is posted, so that its completion goes to OnPictureUploaded.
    m_uploadDone = true;
    SetDeliveryStatus(history::kImageThumbnailUploaded);
    SetDeliveryStatus(history::kImageUploaded);
    PostUpload(gallery, false);
    PostAnnouncement(gallery);
    m_attempts = 0;
    gallery.StoreOutgoing(std::static_pointer_cast<CHistoryItemImage>(m_self.lock()));
}

// Success moves no status: kImageUploaded was set with the thumbnail, and kImageSent waits for the
// announcement.
void COutgoingSharedImage::OnPictureUploaded(CGallery& gallery, int code) {
    if (code == 0) {
        m_attempts = 0;
    } else if (++m_attempts < kAttempts) {
        PostUpload(gallery, false);
    } else {
        Fail(gallery);
    }
}

void COutgoingSharedImage::OnAnnounced(int code) {
    const auto gallery = m_gallery.lock();
    if (!gallery) {
        return;
    }
    if (code == 0) {
        SetDeliveryStatus(history::kImageSent);
        // A multi-user recipient counts as received as soon as the announcement is accepted,
        // without waiting for a receipt.
        if (m_recipient->IsMultiUser()) {
            SetDeliveryStatus(history::kImageReceived);
        }
        return;
    }
    // Counted apart from m_attempts, because the full picture's retries may be going on at the
    // same time.
    if (code == 1 && ++m_announceAttempts < kAttempts) {
        PostAnnouncement(*gallery);
        return;
    }
    Fail(*gallery);
}

void COutgoingSharedImage::Fail(CGallery& gallery) {
    SetDeliveryStatus(history::kImageFailed);
    // The id is empty until the thumbnail's reply, so a transfer that failed before it has nothing
    // to remove.
    if (!m_pictureId.empty()) {
        gallery.PostJob(MakeRemove(gallery.Controller()));
    }
    if (CClient* const controller = gallery.Controller()) {
        controller->ShowContactNotification(kContactNotification,
                                            L"Failed to share image with " + m_recipient->GetDisplayName());
    }
}

std::shared_ptr<CNetworkJob> COutgoingSharedImage::MakeRemove(CClient* controller) const {
    return std::make_shared<CNetworkPictureRemove>(controller, m_server, m_pictureId, nullptr);
}
