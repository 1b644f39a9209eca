// The members of the content the network pushes: texts, alerts, images, locations, receipts and emergencies, read
// as the client node's content handlers read them. None may throw, and every value the client derives stays among
// the values it knows: alert levels 1 to 3, the four review states (a reviewer only with a verdict), the three image
// sources, the four receipt kinds and the four delivery statuses.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "contacts/CrosslinkMsgDetailsReaders.h"
#include "contacts/JsonValues.h"
#include "foundation/JsonRead.h"
#include "fuzz/support/FuzzProcess.h"
#include "platform/system/Json.h"
#include "session/CommandMembers.h"
#include "session/ContentMembers.h"

namespace {

void CheckImage(const Json::Value& command, const std::string& text) {
    const session::ImageReview review = session::ReadImageReview(command);
    if (review.state != 0 && review.state != 1 && review.state != 3 && review.state != 4) {
        fuzz::Fail("a review state the client does not know", text);
    }
    if (review.state < 3 && !review.reviewer.empty()) {
        fuzz::Fail("a reviewer without a verdict", text);
    }
    const int source = session::ImageSource(BUDDY_::MemberOf(command, "s"));
    if (source < 0 || source > 2) {
        fuzz::Fail("an image source the client does not know", text);
    }
}

void CheckReceipt(const Json::Value& command, const std::string& text) {
    const int kind = session::ReceiptKind(session::TextMember(command, "for"));
    if (kind != 1 && kind != 2 && kind != 4 && kind != 8) {
        fuzz::Fail("a receipt kind the history does not know", text);
    }
    const int status = session::ReceiptDeliveryStatus(session::TextMember(command, "status"));
    if (status != 0 && status != 16 && status != 32 && status != 0xff0000) {
        fuzz::Fail("a delivery status the history does not know", text);
    }
}

void CheckTimes(const Json::Value& command, const std::string& text) {
    for (const char* name : {"sts", "ts", "tts", "timestamp"}) {
        const std::uint32_t seconds = JsonReadUInt(BUDDY_::MemberOf(command, name), 0);
        if (seconds == 0 && session::LocalServerSeconds(seconds, 100) != 0) {
            fuzz::Fail("a zero time did not stay zero", text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value command;
    if (!plat::ParseJson(text, command, nullptr, plat::JsonSyntax::kStrict)) {
        return 0;
    }
    const int level = session::AlertLevel(BUDDY_::MemberOf(command, "level"));
    if (level < 1 || level > 3) {
        fuzz::Fail("an alert level out of its range", text);
    }
    CheckImage(command, text);
    CheckReceipt(command, text);
    CheckTimes(command, text);
    BUDDY_::UnescapedWideText(BUDDY_::MemberOf(command, "message"));
    BUDDY_::UnescapedWideText(BUDDY_::MemberOf(command, "author_full_name"));
    CrosslinkMsgDetailsFromMessage(command, nullptr);
    return 0;
}
