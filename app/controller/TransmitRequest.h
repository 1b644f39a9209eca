#pragma once

#include <memory>
#include <string>
#include <vector>

class CAudioEncipher;
class CAudioFilterInflateBase;
class CAudioOutSaver;
class CAudioSource;

namespace BUDDY_ {
class CItem;
}

namespace controller {

// What the three forms of a transmission's start hand to the common start.
struct TransmitRequest {
    std::vector<std::shared_ptr<BUDDY_::CItem>> recipients{};
    std::shared_ptr<BUDDY_::CItem> soloTarget{};
    std::shared_ptr<BUDDY_::CItem> addressed{};
    std::shared_ptr<BUDDY_::CItem> subChannel{};
    // Empty for the microphone.
    std::shared_ptr<CAudioSource> source{};
    std::string replyId{};
    bool talkStartSound = false;
    bool fanOut = false;
};

// The filters a capture chain is built of, between its source and its end; the saver and the cipher may be absent.
struct CaptureFilters {
    std::shared_ptr<CAudioFilterInflateBase> encoder{};
    std::shared_ptr<CAudioOutSaver> saver{};
    std::shared_ptr<CAudioEncipher> cipher{};
};

}  // namespace controller
