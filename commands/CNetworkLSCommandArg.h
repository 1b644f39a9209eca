/*
 * Adds a channel to the client and server address that a load-server request carries.
 */
#pragma once

#include <memory>
#include <utility>

#include "commands/CNetworkMessageArgs.h"

namespace BUDDY_ {
class CChannel;
}

// The arguments of a load-server request about one channel.
class CNetworkLSCommandArg : public CNetworkMessageArgs {
public:
    CNetworkLSCommandArg(CClient* client, std::shared_ptr<BUDDY_::CChannel> channel)
        : CNetworkMessageArgs(client), m_channel(std::move(channel)) {}

    const std::shared_ptr<BUDDY_::CChannel>& GetChannel() const { return m_channel; }

private:
    // Copies of the record share this one channel and keep it alive.
    std::shared_ptr<BUDDY_::CChannel> m_channel;
};
