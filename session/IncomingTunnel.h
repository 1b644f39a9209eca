#pragma once

#include <memory>
#include <string>

class IncomingMessage;

// A contact's pre-set-up incoming tunnel: a message kept ready with key and codec for the next burst of media.
class IncomingTunnel {
public:
    virtual ~IncomingTunnel() = default;

    // When the current message has received its first packet: hands it over, marked as ended by a pause and
    // carrying `uid`, and puts a fresh message in its place; otherwise empty.
    virtual std::shared_ptr<IncomingMessage> DetachMessage(const std::string& uid) = 0;
    // The tunnel's keep-alive time becomes now.
    virtual void TouchKeepAlive() = 0;
};
