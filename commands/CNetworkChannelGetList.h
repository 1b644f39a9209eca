#pragma once

#include <atomic>
#include <string>

#include "net/CLSIterator.h"
#include "net/CNetworkJob.h"

class CClient;
class CNetworkLocation;

// Learns from the load servers which channels the user belongs to, moderates and owns, and hands them to the contact
// list; posted once after the supernode sign-in with protocol version 1. The whole walk runs inside the first step,
// blocking the runner's thread: the load servers are asked in turn, each for up to 20000 ms on the clock, until one
// answers; each outcome goes to the load-server list. A reply that is no JSON object still ends the walk, and changes
// nothing, as does a walk that no server answered. Done after its first step, whatever the outcome; it has no
// completion callback.
//
// Stepped on the network job runner's thread.
class CNetworkChannelGetList : public CNetworkJob {
public:
    explicit CNetworkChannelGetList(CClient* client);

    void Step() override;
    bool IsDone() const override { return m_done; }
    // The walk, once begun, runs to its end.
    void Cancel() override {}

    static std::string GetBody();

private:
    void RunAll();
    // 0 when `server` sent a reply, 1 otherwise.
    int TryServer(const CNetworkLocation& server);

    CClient* const m_client;
    std::atomic<bool> m_done = false;
    CLSIterator m_cursor;
};
