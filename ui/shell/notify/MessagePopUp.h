#pragma once

#include <memory>
#include <string>
#include <vector>

class CClient;
class CNotificationBase;

namespace BUDDY_ {
class CItem;
}

namespace shell {

// What the pop-up tells of the voice messages in progress, read from the controller at one moment.
struct MessageFacts {
    bool notifyOutgoing = false;
    bool notifyIncoming = false;
    // Of every outgoing message in progress, in the message manager's order.
    std::vector<std::shared_ptr<BUDDY_::CItem>> recipients;
    // The contact or channel of the incoming message playing; null while none plays.
    std::shared_ptr<BUDDY_::CItem> author;
    // Who speaks in that channel; empty when unknown or not a channel.
    std::wstring speaker;
};

// The pop-up of the messages in progress: the outgoing ones while the user wants notices of them, else the one
// playing while the user wants notices of incoming ones; with nothing to tell, or at a message's end, the pop-up
// hides after its delay. UI thread.
class MessagePopUp {
public:
    MessagePopUp(CClient& client, CNotificationBase& popUp);

    static MessageFacts Gather(CClient& client);
    // `show` false: a message ended.
    void Update(bool show, const MessageFacts& facts);

private:
    bool ShowOutgoing(const MessageFacts& facts);
    bool ShowIncoming(const MessageFacts& facts);

    CClient& m_client;
    CNotificationBase& m_popUp;
};

// The large picture's frame of a contact or channel; the first frame for any other item.
int MessagePictureFrame(const std::shared_ptr<BUDDY_::CItem>& item);

}  // namespace shell
