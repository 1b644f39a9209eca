#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CLock.h"

namespace MESSAGING {

class CMessageIn;

// One incoming pre-set-up tunnel: the message its sender announced, kept as the template that the first packets
// under its id turn into a live message, and the ticks of its last use and last keep-alive. Any thread: the record
// locks itself, before the template's own lock.
class CMessageInTunnel {
public:
    CMessageInTunnel(std::shared_ptr<CMessageIn> message, std::uint64_t now);

    std::shared_ptr<CMessageIn> GetTemplate();
    std::uint64_t LastMessage();
    std::uint64_t LastKeepAlive();
    // Both ticks become `now`.
    void Touch(std::uint64_t now);
    void OnKeepAlive(std::uint64_t now);
    // `message` takes the template's id and becomes the template; the old template is given back.
    std::shared_ptr<CMessageIn> Replace(const std::shared_ptr<CMessageIn>& message, std::uint64_t now);
    // A template that has handled packets gives way to a clone of itself carrying `uid`, and is given back; one that
    // has handled none stays, and nothing is given back.
    std::shared_ptr<CMessageIn> Renew(const std::string& uid, std::uint64_t now);

private:
    THREAD_MISC::CLock m_lock;
    std::shared_ptr<CMessageIn> m_template;
    std::uint64_t m_lastMessage;
    std::uint64_t m_lastKeepAlive;
};

}  // namespace MESSAGING
