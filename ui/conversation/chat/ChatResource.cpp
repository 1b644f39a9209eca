/*
 * Answers the page's requests from two sources: numbered PNG resources of the program and pictures
 * held by the gallery. The address is stripped of its base, and the rest picks the source:
 * "/image/" and a history id, or a file name such as "/900.png". Every check that fails returns an
 * empty reply, whose `found` is false, and the resolver turns that into no resource.
 */
#include "ui/conversation/chat/ChatResource.h"

#include <utility>

#include "history/CGallery.h"
#include "history/CHistoryItemImage.h"
#include "platform/system/Resources.h"
#include "ui/conversation/chat/ChatScheme.h"
#include "ui/conversation/chat/MessageRendering.h"

namespace conversation {

namespace {

constexpr int kFirstImage = 900;
constexpr int kLastImage = 904;
constexpr std::string_view kImagePrefix = "/image/";

// "/900.png" to "/904.png".
ChatResourceReply PageImage(std::string_view path) {
    constexpr std::string_view kExtension = ".png";
    // Exactly 8 characters, as in "/900.png"; the length test comes first so that front() and the
    // digits below exist.
    if (path.size() != 4 + kExtension.size() || path.front() != '/' || !path.ends_with(kExtension)) {
        return {};
    }
    int id = 0;
    for (const char c : path.substr(1, 3)) {
        if (c < '0' || c > '9') {
            return {};
        }
        id = id * 10 + (c - '0');
    }
    // "/905.png" passes the digit test and ends here, before the cast to WORD.
    if (id < kFirstImage || id > kLastImage) {
        return {};
    }
    const auto bytes = plat::LoadResourceBytes("PNG", static_cast<plat::WORD>(id));
    if (!bytes) {
        return {};
    }
    return {true, "image/png", std::string(bytes->begin(), bytes->end())};
}

// The sender names a picture's type; the page gets only a picture type from it.
std::string PictureType(const std::string& announced) {
    // Compared whole and by case: "image/svg+xml" and "IMAGE/PNG" both become the octet-stream
    // type.
    for (const char* type : {"image/png", "image/jpeg", "image/gif"}) {
        if (announced == type) {
            return announced;
        }
    }
    return "application/octet-stream";
}

ChatResourceReply SharedPicture(const std::string& historyId, const ChatResourceSources& sources) {
    // The id comes from the address, so its form is checked before it reaches the history.
    if (!IsPageSafeId(historyId) || !sources.findItem || sources.gallery == nullptr) {
        return {};
    }
    // Null both for an unknown id and for an item that is not an image.
    const auto image = std::dynamic_pointer_cast<CHistoryItemImage>(sources.findItem(historyId));
    ChatResourceReply reply;
    if (!image || !sources.gallery->ReadImageFile(*image, CGallery::kPicture, reply.bytes)) {
        // A fresh reply, so bytes left by a failed read are not passed on.
        return {};
    }
    reply.found = true;
    reply.contentType = PictureType(image->GetContentType());
    return reply;
}

}  // namespace

ChatResourceReply ResolveChatResource(std::string_view uri, const ChatResourceSources& sources) {
    if (!uri.starts_with(kChatResourceBaseUtf8)) {
        return {};
    }
    const std::string_view path = uri.substr(kChatResourceBaseUtf8.size());
    if (path.starts_with(kImagePrefix)) {
        return SharedPicture(std::string(path.substr(kImagePrefix.size())), sources);
    }
    return PageImage(path);
}

std::function<std::optional<plat::WebResource>(const std::string& uri)> ChatResourceResolver(
    ChatResourceSources sources) {
    // The closure owns its copy of the sources, but the gallery in it is a plain pointer and must
    // outlive the returned function.
    return [sources = std::move(sources)](const std::string& uri) -> std::optional<plat::WebResource> {
        ChatResourceReply reply = ResolveChatResource(uri, sources);
        if (!reply.found) {
            return std::nullopt;
        }
        return plat::WebResource{std::move(reply.contentType), std::move(reply.bytes)};
    };
}

}  // namespace conversation
