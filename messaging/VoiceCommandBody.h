#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CAudioEncipher;
class CClient;

namespace BUDDY_ {
class CItem;
}

namespace MESSAGING {

// What announces a voice message to one recipient.
struct Announcement {
    std::shared_ptr<BUDDY_::CItem> recipient;
    std::string messageId;
    std::string uid;
    std::string eid;
    std::string codec;
    std::uint32_t duration = 0;
    std::string codecHeader;
    // The message's content key, handed over wrapped for the recipient's key.
    std::shared_ptr<CAudioEncipher> cipher;
    // The first creation time of a message sent again, in the server's seconds.
    std::optional<std::int64_t> sts;
};

// The bodies of the voice commands, member by member in their fixed order, every text escaped.
// "message_setup": the announcement of a pre-set-up tunnel, without message id.
std::string MessageSetupBody(CClient* client, const Announcement& announcement);
// "message": the announcement of a message, with the business members.
std::string MessageBody(CClient* client, const Announcement& announcement);
// "end_message" with the count of packets sent.
std::string EndMessageBody(const std::string& messageId, const std::shared_ptr<BUDDY_::CItem>& recipient,
                           std::uint32_t size);

}  // namespace MESSAGING
