#pragma once

#include <memory>
#include <string>

class IncomingMessage;

// A contact's pre-set-up incoming tunnel: a message kept ready with key and codec for the next burst of media.
class IncomingTunnel {
public:
    virtual ~IncomingTunnel() = default;

    // When the current message has received its first packet: hands it over and puts a fresh message in its place,
    // carrying `uid` (the id the sender gives its next message when it pauses); otherwise empty.
    virtual std::shared_ptr<IncomingMessage> RenewInTunnel(const std::string& uid) = 0;
    // The tunnel's keep-alive time becomes now.
    virtual void OnKeepAliveReceived() = 0;
};
