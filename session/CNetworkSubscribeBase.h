#pragma once

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "net/CNetworkJobWithCB.h"
#include "net/CProtocolParser.h"

class CClient;
class CConnection;
class CDispatcher;
class CNetworkLocation;
class CPacketWriter;

// The base of the subscription family of requests to the supernode the client is subscribed to: a queue of request
// bodies, sent first to last, each on a connection of its own (through the supernode link, or over TCP when the link
// has no pipe or the job keeps its own connection), the next only once the reply to the one before said "success".
// It finishes with 0 when the queue is empty, 1 for a refused or unreadable reply and 9 when the supernode is unknown
// or cannot be reached; what is left in the queue is not sent. A media key in a reply is taken only when the reply
// verifies as the dispatch account's. Log lines name a request by its command and size, never by its body.
//
// Stepped by a network job runner, or by RunToCompletion on a thread of its own; only a TCP connect blocks.
class CNetworkSubscribeBase : public CNetworkJobWithCB {
public:
    // `callback` may be null.
    CNetworkSubscribeBase(CClient* client, std::unique_ptr<IConsequence> callback);
    ~CNetworkSubscribeBase() override;

    void Step() override;
    // Steps 20 ms apart until the job is done, then lets it go: the body of the thread a job of its own runs on. With
    // a `limitMs` other than 0 a job still not done after so long on the clock is cancelled: a request on a TCP
    // connection of its own has no deadline of its own while the supernode stays silent.
    static void RunToCompletion(std::shared_ptr<CNetworkSubscribeBase> job, std::uint64_t limitMs = 0);

    // The bodies still to send, first to last.
    const std::deque<std::string>& GetQueue() const { return m_queue; }

protected:
    // Called before the body is written when the request's connection does not run TLS; false keeps the request from
    // going out.
    virtual bool PrepareEnvelope(CPacketWriter& writer);
    // Sees every parsed reply first.
    virtual void OnReply(const Json::Value& reply);
    // One step of the request engine.
    virtual void Send();

    void Queue(std::string body) { m_queue.push_back(std::move(body)); }
    // Keeps a TCP connection of its own, with keep-alives, whatever the link holds.
    void SetOwnConnection() { m_ownConnection = true; }

    // Where the current request stands: "not sent", "sending" or "reading"; empty when none of these.
    const wchar_t* GetProgressText() const;
    // The connection of the current request, and the reader of its reply with what came behind it.
    const std::shared_ptr<CConnection>& GetConnection() const { return m_connection; }
    CProtocolParser& GetParser() { return m_parser; }

    CClient* const m_client;
    const std::shared_ptr<CDispatcher> m_dispatcher;

private:
    void SendFirst();
    bool Connect(const CNetworkLocation& location);
    void StepSending();
    void StepReading();
    void TakeReply();
    void Fail(int code, const wchar_t* format);

    std::deque<std::string> m_queue;
    bool m_sent = false;
    bool m_sending = false;
    bool m_reading = false;
    bool m_ownConnection = false;
    std::shared_ptr<CConnection> m_connection;
    CProtocolParser m_parser;
};
