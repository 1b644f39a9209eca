#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "commands/Services.h"
#include "foundation/CLock.h"
#include "history/CHistoryItemImage.h"
#include "history/PayloadFolder.h"
#include "session/SharedImages.h"

class CClient;
class CIncomingSharedImage;
class CNetworkJob;
class COutgoingSharedImage;

namespace history {

// The delivery states a shared image passes through.
inline constexpr std::uint32_t kImagePending = 1;
inline constexpr std::uint32_t kImageThumbnailUploaded = 2;
inline constexpr std::uint32_t kImageUploaded = 4;
inline constexpr std::uint32_t kImageSent = 8;
inline constexpr std::uint32_t kImageReceived = 16;
inline constexpr std::uint32_t kImageViewed = 32;
inline constexpr std::uint32_t kImageFailed = 0xff0000;

// What describes a picture the user shares, besides its bytes.
struct SharedImageValues {
    std::string contentType;
    CHistoryItemImage::Source source = CHistoryItemImage::kUnknownSource;
    // When the picture was taken, the item's sent time; 0 is the time it is shared.
    plat::FILETIME takenTime{};
};

}  // namespace history

// The shared images of one signed-in user: the folder "SharedImages" of the settings folder with the picture files
// (the folder the user's alone, mode 0700, its files 0600, each written whole to a temporary file and renamed into
// place), the transfers in progress, and the downloads waiting for their next attempt. Jobs and history calls are
// never made while one of its locks is held.
class CGallery : public std::enable_shared_from_this<CGallery> {
public:
    // A picture file: the full picture or the thumbnail.
    enum Kind : int { kPicture = 0, kThumbnail = 1 };

    // Without a settings folder the gallery keeps no files: saving and loading fail. Its transfers reach it through
    // weak references, so it must be owned by a shared pointer for them to report.
    CGallery(CClient* controller, const std::wstring& settingsFolder, commands::Services services);
    ~CGallery();

    // The file of that kind; when it is missing, the first alternative name that exists; else the first path.
    // Empty when the item's id could name a file outside the folder, or without a folder.
    std::filesystem::path GetImagePath(const CHistoryItemImage& item, Kind kind) const;
    bool HasImageFile(const CHistoryItemImage& item) const;
    // The thumbnail file, then the picture file; when the picture cannot be written, no thumbnail stays behind.
    bool SaveImageFiles(const CHistoryItemImage& item);
    // A missing or empty file fails; `bytes` is left as it was then.
    bool ReadImageFile(const CHistoryItemImage& item, Kind kind, std::string& bytes) const;
    // Reads the file into the item's bytes of that kind.
    bool LoadImageFile(CHistoryItemImage& item, Kind kind);
    // Whether the picture loaded, else (or with `thumbnailOnly`) whether the thumbnail did.
    bool LoadImageFiles(CHistoryItemImage& item, bool thumbnailOnly);
    // The history manager's load of a stored picture; called on the history worker.
    bool LoadImage(const std::shared_ptr<CHistoryItemImage>& item, bool thumbnailOnly);
    // Writes the files of a picture the user sent and queues the item with the history manager.
    void StoreOutgoing(const std::shared_ptr<CHistoryItemImage>& item);

    // Starts sharing a picture with `recipient`: the thumbnail's upload first.
    std::shared_ptr<COutgoingSharedImage> ShareImage(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                     const history::SharedImageValues& values, std::string thumbnail,
                                                     std::string picture, const std::string& externalId);
    // Makes the transfer of an announced picture and lists it; `Start` on the item begins the downloads. The
    // picture's id is the item's server id, which its receipts name.
    std::shared_ptr<CIncomingSharedImage> CreateIncoming(const SharedImages::Announcement& announcement);
    std::shared_ptr<COutgoingSharedImage> FindOutgoing(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                       const std::string& serverId);
    // Applies a receipt of the recipient of one of the user's pictures; the item, or none when it is not known.
    std::shared_ptr<COutgoingSharedImage> OnPictureReceipt(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                           const std::string& serverId, const std::string& status);
    bool ApplyReview(const std::wstring& name, const std::string& pictureId, const std::string& serverId, int state,
                     const std::wstring& reviewer);
    // Starts again the first download whose retry is due; one per call. Called on the controller's worker.
    void RunDueRetries();
    // A download whose parts all ended: stores it, or lists it for a retry when a part is missing.
    void OnIncomingDone(const std::shared_ptr<CIncomingSharedImage>& item);

    // A receipt of kind "image" to the sender of a received picture.
    void SendReceipt(const std::shared_ptr<BUDDY_::CItem>& sender, const std::shared_ptr<CHistoryItem>& item,
                     int status);
    void PostJob(const std::shared_ptr<CNetworkJob>& job);
    CClient* Controller() const { return m_controller; }
    const commands::Services& Services() const { return m_services; }

private:
    std::string FileName(const CHistoryItemImage& item, Kind kind) const;
    std::shared_ptr<CNetworkJob> ApplyReceipt(const std::shared_ptr<COutgoingSharedImage>& item,
                                              const std::string& status);
    std::shared_ptr<COutgoingSharedImage> FindOutgoingLocked(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                             const std::string& serverId);

    THREAD_MISC::CLock m_incomingLock;
    THREAD_MISC::CLock m_outgoingLock;
    std::list<std::shared_ptr<CHistoryItemImage>> m_images;
    std::list<std::shared_ptr<CIncomingSharedImage>> m_retries;
    std::list<std::shared_ptr<COutgoingSharedImage>> m_outgoing;
    std::unique_ptr<PayloadFolder> m_folder;
    CClient* const m_controller;
    const commands::Services m_services;
};
