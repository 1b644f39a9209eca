#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/ClientTypes.h"
#include "platform/kernel/Time.h"
#include "session/ContentMembers.h"

// The shared-image manager and its image items, as the client node uses them for received images. Implemented by
// the history library; the manager looks its transfers up under its own lock, and the items lock themselves.
class SharedImages {
public:
    using Item = std::shared_ptr<BUDDY_::CItem>;
    using Image = std::shared_ptr<CHistoryItemImage>;

    // What an "image" announces of a new incoming image.
    struct Announcement {
        Item item;
        std::wstring author;
        std::wstring fullName;
        plat::FILETIME thumbnailTime{};
        plat::FILETIME messageTime{};
        // The command's "ct", passed on as it came.
        std::string contentType;
        std::string server;
        std::string id;
        int source = 0;
    };

    virtual ~SharedImages() = default;

    // The known transfer of `item` with that id, or empty.
    virtual Image FindImage(const Item& item, const std::string& id) = 0;
    // Sets the review of a known transfer and tells the controller.
    virtual void UpdateReview(const Item& item, const std::wstring& author, const std::string& server,
                              const std::string& id, const session::ImageReview& review) = 0;
    // Makes and lists the incoming image's item.
    virtual Image AddIncomingImage(const Announcement& image) = 0;
    // Applies a receipt to one of the user's own image transfers; `time` is in local seconds.
    virtual void OnReceipt(const Item& item, const std::string& server, const std::string& id, std::int64_t time,
                           const std::string& status) = 0;

    // The image items.
    virtual void SetReview(const Image& image, const session::ImageReview& review) = 0;
    virtual void SetExternalId(const Image& image, const std::string& eid) = 0;
    virtual void MarkSentOnBehalf(const Image& image) = 0;
    // A reviewed image keeps the whole command that announced it, as compact JSON.
    virtual void KeepCommandText(const Image& image, const std::string& command) = 0;
    virtual void SetCrosslink(const Image& image, const std::shared_ptr<CCrosslinkMsgDetails>& details) = 0;
};
