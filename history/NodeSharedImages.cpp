#include "history/NodeSharedImages.h"

#include "contacts/CItem.h"
#include "history/CGallery.h"
#include "history/CIncomingSharedImage.h"
#include "history/COutgoingSharedImage.h"

namespace history {

NodeSharedImages::NodeSharedImages(GallerySource gallery) : m_gallery(std::move(gallery)) {}

// Only the user's own pictures come back to the user with their review, so the transfer looked for is outgoing.
SharedImages::Image NodeSharedImages::FindImage(const Item& item, const std::string& id) {
    const auto gallery = m_gallery();
    return gallery ? gallery->FindOutgoing(item, id) : nullptr;
}

// A received picture's id is also its server id; the gallery names the transfer by its sender.
void NodeSharedImages::UpdateReview(const Item& item, const std::wstring& /*author*/, const std::string& /*server*/,
                                    const std::string& id, const session::ImageReview& review) {
    if (const auto gallery = m_gallery(); gallery && item) {
        gallery->ApplyReview(item->GetName(), id, id, review.state, review.reviewer);
    }
}

SharedImages::Image NodeSharedImages::AddIncomingImage(const Announcement& image) {
    const auto gallery = m_gallery();
    return gallery ? gallery->CreateIncoming(image) : nullptr;
}

// The receipt's status alone decides: the gallery keeps no time of a receipt, and the id names the transfer.
void NodeSharedImages::OnReceipt(const Item& item, const std::string& /*server*/, const std::string& id,
                                 std::int64_t /*time*/, const std::string& status) {
    if (const auto gallery = m_gallery()) {
        gallery->OnPictureReceipt(item, id, status);
    }
}

void NodeSharedImages::SetReview(const Image& image, const session::ImageReview& review) {
    if (image) {
        image->SetReview(review.state, review.reviewer);
    }
}

void NodeSharedImages::SetExternalId(const Image& image, const std::string& eid) {
    if (image) {
        image->SetExternalId(eid);
    }
}

// An image item keeps no mark of who sent it on whose behalf: neither its records nor its views have a place for it.
void NodeSharedImages::MarkSentOnBehalf(const Image& /*image*/) {}

void NodeSharedImages::KeepCommandText(const Image& image, const std::string& command) {
    if (image) {
        image->SetOriginalCommand(command);
    }
}

void NodeSharedImages::SetCrosslink(const Image& image, const std::shared_ptr<CCrosslinkMsgDetails>& details) {
    if (image) {
        image->SetCrosslinkDetails(details);
    }
}

}  // namespace history
