#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// What the received content commands carry, read with the defaults the client gives what is missing or malformed.

namespace session {

// A received image's review: 0 none, 1 under review, 3 approved, 4 rejected, and who reviewed it.
struct ImageReview {
    int state = 0;
    std::wstring reviewer;

    bool operator==(const ImageReview&) const = default;
};

// Seconds of the server's clock as the client's: the server's offset taken off. A zero stays zero, since it means
// that the command gave no time.
std::int64_t LocalServerSeconds(std::int64_t serverSeconds, int offset);

// An alert's "level": an integer from 1 to 3, anything else 1.
int AlertLevel(const Json::Value& level);

// The review an "image" announces: none unless "review" is true; then under review, or, with an "approved" member,
// approved or rejected by a non-empty "reviewed_by".
ImageReview ReadImageReview(const Json::Value& command);
// Where an image was taken, from "s" without regard to case: "camera" 1, "library" 2, anything else 0.
int ImageSource(const Json::Value& source);

// The kind of the user's item that a receipt is "for": "image" 4, "alert" 2, "audio" 1, anything else 8.
int ReceiptKind(const std::string& kind);
// The delivery status a receipt's "status" sets: "error_fatal" and "error_resend" 0xff0000, "viewed" 32,
// "received" 16, anything else 0.
int ReceiptDeliveryStatus(const std::string& status);

}  // namespace session
