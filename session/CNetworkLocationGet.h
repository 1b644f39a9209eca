#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/CNetworkJob.h"
#include "net/CNetworkLocation.h"
#include "net/CProtocolParser.h"

class CClient;
class CConnection;
class CDispatcher;

// Asks the current supernode where a user ("find_node") or a channel ("find_channel") is connected and keeps the
// locations it names. A job that never blocks on the reply: connect and hand over the request, wait for the send,
// then read until the reply is whole, each in a step of its own. It fails after 40 s without a reply (counted again
// from the send), when the sign-in is being cancelled, or at any error. Stepped by one thread at a time: a runner's,
// or the caller's in RunSync.
class CNetworkLocationGet : public CNetworkJob {
public:
    CNetworkLocationGet(CClient* client, std::shared_ptr<CDispatcher> dispatcher, std::string name, bool channel);

    // After a supernode refused the connection, asks the next current one rather than failing.
    void TryAllSupernodes() { m_tryAll = true; }

    void Step() override;
    bool IsDone() const override { return m_done || m_failed || m_cancelled; }
    void Cancel() override { m_cancelled = true; }

    // Steps on the caller's thread, 20 ms apart, until the job is done.
    void RunSync();
    // RunSync, then the locations found; false when the lookup failed.
    bool RunAndGetLocations(std::vector<CNetworkLocation>& locations);
    void GetLocations(std::vector<CNetworkLocation>& locations) const { locations = m_found; }

    // The request body, the name escaped.
    std::string BuildRequest() const;

private:
    void Start();
    bool Connect(const CNetworkLocation& supernode);
    // Hands the request to the connection.
    void Send();
    void StepSending();
    void StepReading();
    // Takes the locations of the whole reply.
    bool TakeReply();
    void Fail() { m_failed = true; }

    CClient* const m_client;
    const std::shared_ptr<CDispatcher> m_dispatcher;
    const std::string m_name;
    const bool m_channel;
    bool m_tryAll = false;
    bool m_failed = false;
    bool m_done = false;
    bool m_cancelled = false;
    bool m_started = false;
    bool m_sending = false;
    bool m_reading = false;
    std::uint64_t m_startTick;
    std::shared_ptr<CConnection> m_connection;
    CProtocolParser m_parser;
    std::vector<CNetworkLocation> m_found;
};
