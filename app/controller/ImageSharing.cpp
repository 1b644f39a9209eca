/*
 * Prepares a picture file for sharing and stores downloaded profile pictures. SendImage reads and
 * decodes the file, encodes it once as a thumbnail and once as the full picture, and hands both to
 * the gallery for each recipient. DownloadPicture is the other direction: it puts a finished
 * download into the image cache, or counts a failure that may be reported to the servers. Both
 * tell the user's side of the outcome, one by a warning on failure, the other by refreshing the
 * contact's views.
 */
#include <cstdio>
#include <memory>
#include <optional>

#include "app/controller/CClientCore.h"
#include "app/controller/PictureFitting.h"
#include "app/controller/PictureTime.h"
#include "commands/CNetworkProfileAcquireData.h"
#include "contacts/CBuddy.h"
#include "contacts/CImageCache.h"
#include "foundation/Clocks.h"
#include "foundation/PathText.h"
#include "history/CGallery.h"
#include "net/CServers.h"
#include "platform/gdi/ImageDecoding.h"
#include "platform/gdi/PictureCoding.h"
#include "platform/system/Files.h"

// Pictures: the ones the user shares and the profile pictures of contacts.
namespace controller {

namespace {

// A picture file larger than this is no picture the program shares.
constexpr std::size_t kMostPictureFileBytes = 64 * 1024 * 1024;
constexpr std::size_t kThumbnailLimit = 20480;
// The service names no maximum of its own for a picture.
constexpr std::size_t kPictureLimit = 307200;
constexpr PictureSides kThumbnailSides{160, 16, 16};
constexpr PictureSides kPictureSides{1280, 128, 128};
const wchar_t* const kSharingFailed = L"Image sharing has failed";

struct PictureFile {
    std::string bytes;
    plat::FILETIME taken;
};

std::optional<PictureFile> ReadPictureFile(const std::wstring& path) {
    // Closes the file on every way out; a null handle from a failed open is never passed to
    // fclose.
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(
        std::fopen(foundation::PathFromText(path).c_str(), "rbe"), std::fclose);
    PictureFile picture;
    if (!file || !plat::ReadWholeFile(fileno(file.get()), picture.bytes, kMostPictureFileBytes)) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.bytes.data());
    // Needs the descriptor as well as the bytes, so it has to run before the file is closed at
    // return.
    picture.taken = TimeTaken({bytes, picture.bytes.size()}, fileno(file.get()));
    return picture;
}

// The lambda encodes the picture anew for each side length EncodeToFit tries. An empty result
// means that nothing fitted, which SendImage reports as too large.
std::string EncodeFitting(const plat::BitmapObject& picture, int mode, const PictureSides& sides, std::size_t limit) {
    return EncodeToFit([&](int side) { return plat::ResizeAndEncodeToMemory(picture, mode, side, true); }, sides,
                       limit);
}

}  // namespace

// The picture goes to each recipient as a transfer of its own; the first recipient's is returned.
std::shared_ptr<COutgoingSharedImage> CClientCore::SendImage(
    const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, const std::wstring& path) {
    const auto gallery = GetGallery();
    const std::optional<PictureFile> file = ReadPictureFile(path);
    // A file that could not be read and one that does not decode both end as a null picture, so
    // one check covers them.
    const std::unique_ptr<plat::BitmapObject> picture(file ? LoadImageFromMemory(file->bytes.data(), file->bytes.size())
                                                           : nullptr);
    if (!picture || !gallery) {
        ShowWarning(L"Cannot open image to send", kSharingFailed);
        return {};
    }
    std::string thumbnail = EncodeFitting(*picture, plat::kResizeSquare, kThumbnailSides, kThumbnailLimit);
    std::string image = EncodeFitting(*picture, plat::kResizeShrink, kPictureSides, kPictureLimit);
    // Both encodings must succeed before anything is shared, so no recipient gets a picture
    // without its thumbnail.
    if (thumbnail.empty() || image.empty()) {
        ShowWarning(L"Image is too large to send", kSharingFailed);
        return {};
    }
    // The file is present here, because a decoded picture exists only when it was read.
    const history::SharedImageValues values{"image/jpeg", CHistoryItemImage::kLibrary, file->taken};
    std::shared_ptr<COutgoingSharedImage> first;
    for (const auto& recipient : recipients) {
        const auto item = gallery->ShareImage(recipient, values, thumbnail, image, {});
        // Keeps the first transfer that is not null; without recipients the result stays null and
        // no warning appears.
        first = first ? first : item;
    }
    return first;
}

// Called on the serial job runner's thread when a profile picture's download ended.
bool CClientCore::DownloadPicture(int result, const std::shared_ptr<CNetworkJob>& request) {
    // A request of another type gives null, which counts as a failure below.
    const auto download = std::dynamic_pointer_cast<CNetworkProfileAcquireData>(request);
    const auto cache = GetImageCache();
    std::size_t size = 0;
    const SharedBytes bytes = download && result == 0 ? download->GetBuffer(size) : nullptr;
    // Bytes are set only when the download exists, so its item can be asked for here.
    const bool stored = cache && bytes && size > 0 && download->GetItem();
    if (stored) {
        // The reported size is capped at the buffer's own: 5000 reported for 4096 bytes stores
        // 4096.
        cache->Put(download->GetItem()->GetKey(), {bytes->data(), std::min(size, bytes->size())},
                   static_cast<std::uint32_t>(GetUnixTime()));
    } else if (m_contacts.pictureFailures.Count(GetTickCount64Ms())) {
        if (const auto servers = GetServers()) {
            servers->OnProfileServiceFailure(this);
        }
    }
    // The views are refreshed after a failure too, not only when a picture was stored.
    if (download) {
        RefreshItemViews(download->GetItem());
    }
    return stored;
}

}  // namespace controller
