#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/AudioPayload.h"
#include "platform/kernel/Time.h"

class CCrosslinkMsgDetails;

namespace BUDDY_ {
class CItem;
}

// What a received voice item takes from its incoming message when the message starts; the message gathers it
// under its own lock.
struct IncomingVoiceDetails {
    plat::FILETIME time;
    std::string codecName;
    // The contact or channel the message came from; may be null.
    std::shared_ptr<BUDDY_::CItem> sender;
    // The speaker inside a channel; empty for a message from a contact.
    std::wstring author;
    std::wstring authorDisplayName;
    std::shared_ptr<CCrosslinkMsgDetails> crosslink;
};

// The packets a received message stored, taken when it ends: its codec stream header and the packets in index
// order.
struct IncomingVoicePackets {
    AudioPacketRecord header;
    std::vector<AudioPacketRecord> packets;
};
