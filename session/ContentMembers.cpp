/*
 * Translates members of received content commands into the client's numbers, with a fallback
 * result for each input that is not recognised.
 */
#include "session/ContentMembers.h"

#include "contacts/JsonValues.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/AsciiText.h"

namespace session {
namespace {

constexpr int kUnderReview = 1;
constexpr int kApproved = 3;
constexpr int kRejected = 4;
constexpr int kUndeliverable = 0xff0000;
constexpr int kViewed = 32;
constexpr int kReceived = 16;

}  // namespace

// With an offset of 30, server second 1000 becomes 970.
std::int64_t LocalServerSeconds(std::int64_t serverSeconds, int offset) {
    return serverSeconds == 0 ? 0 : serverSeconds - offset;
}

int AlertLevel(const Json::Value& level) {
    std::int32_t number = 0;
    // The range is tested only after a successful read, so 3 stays 3 while 0, 4 or an unreadable
    // value gives 1.
    return BUDDY_::ReadInt32(level, number) && number >= 1 && number <= 3 ? number : 1;
}

ImageReview ReadImageReview(const Json::Value& command) {
    ImageReview review;
    if (!JsonReadBool(BUDDY_::MemberOf(command, "review"), false)) {
        return review;
    }
    review.state = kUnderReview;
    // The mere presence of "approved" ends the state "under review"; its value then decides
    // between kApproved and kRejected, and the reviewer is read in both cases.
    if (!command.isMember("approved")) {
        return review;
    }
    review.state = JsonReadBool(command["approved"], false) ? kApproved : kRejected;
    review.reviewer = BUDDY_::WideText(BUDDY_::MemberOf(command, "reviewed_by"));
    return review;
}

int ImageSource(const Json::Value& source) {
    const std::string text = source.isString() ? source.asString() : std::string();
    if (foundation::EqualsAsciiNoCase(text, "camera")) {
        return 1;
    }
    return foundation::EqualsAsciiNoCase(text, "library") ? 2 : 0;
}

// Compares with exact case, unlike ImageSource: "Image" gives 8, not 4.
int ReceiptKind(const std::string& kind) {
    if (kind == "image") {
        return 4;
    }
    if (kind == "alert") {
        return 2;
    }
    return kind == "audio" ? 1 : 8;
}

int ReceiptDeliveryStatus(const std::string& status) {
    if (status == "error_fatal" || status == "error_resend") {
        return kUndeliverable;
    }
    if (status == "viewed") {
        return kViewed;
    }
    return status == "received" ? kReceived : 0;
}

}  // namespace session
