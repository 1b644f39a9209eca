/*
 * Carries the session's shared image calls to the gallery and to single image transfers. Calls
 * that find, create or update a picture by its id fetch the gallery through m_gallery each time,
 * and return null or do nothing when there is none. Calls that are handed an Image work on it
 * without the gallery and accept a null one.
 */
#pragma once

#include "history/GallerySource.h"
#include "session/SharedImages.h"

namespace history {

// The client node's shared images, on the current gallery and its transfers.
class NodeSharedImages : public SharedImages {
public:
    explicit NodeSharedImages(GallerySource gallery);

    Image FindImage(const Item& item, const std::string& id) override;
    // A null `item` drops the review, because the gallery is given the item's name to find the
    // transfer by.
    void UpdateReview(const Item& item, const std::wstring& author, const std::string& server, const std::string& id,
                      const session::ImageReview& review) override;
    Image AddIncomingImage(const Announcement& image) override;
    void OnReceipt(const Item& item, const std::string& server, const std::string& id, std::int64_t time,
                   const std::string& status) override;

    void SetReview(const Image& image, const session::ImageReview& review) override;
    void SetExternalId(const Image& image, const std::string& eid) override;
    void MarkSentOnBehalf(const Image& image) override;
    void KeepCommandText(const Image& image, const std::string& command) override;
    void SetCrosslink(const Image& image, const std::shared_ptr<CCrosslinkMsgDetails>& details) override;

private:
    const GallerySource m_gallery;
};

}  // namespace history
