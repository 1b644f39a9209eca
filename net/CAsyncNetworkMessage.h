#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/CProtocolParser.h"
#include "net/ConnectionResult.h"

class CClient;
class CConnection;

// The engine of a command that is one request and one reply over a connection of its own: a state machine that
// never blocks, stepped by a job runner through connect, send and receive within deadlines (20 s to connect plus
// the extra time overall, 10 s each to send and to receive), that parses the reply and reports a failure by phase
// and kind. The command supplies how to connect, what to send and what to do with the reply. Stepped by one runner
// thread only; nothing in it is locked.
class CAsyncNetworkMessage {
public:
    enum Phase { kPhaseTimeout = 0, kPhaseConnect = 1, kPhaseSend = 2, kPhaseReceive = 3 };

    // `name` names the command in log lines; `extraTime` (ms) lengthens the overall deadline and is the
    // connection's reply time-out; a `parserLimit` of 0 keeps the parser's default sizes.
    CAsyncNetworkMessage(CClient* owner, std::wstring name, std::uint32_t extraTime, std::size_t parserLimit = 0);
    virtual ~CAsyncNetworkMessage();
    CAsyncNetworkMessage(const CAsyncNetworkMessage&) = delete;
    CAsyncNetworkMessage& operator=(const CAsyncNetworkMessage&) = delete;

    // One step. Once the reply was handed to OnReply or a failure was reported, further steps do nothing until Reset.
    void Poll();
    // Starts the command again: connecting, no connection, no deadlines. The parser is left as it is.
    void Reset();
    bool IsFinished() const { return m_finished; }

protected:
    // The end of the request; never Success for a failure.
    virtual void OnFinished(ConnectionResult kind) = 0;
    // Logs "<name> failure: '<phase>', <kind>" (level 2, "NETWORK") and finishes. A time-out comes as the time-out
    // phase with kind Success and finishes as ConnectionTimedOut; any other failure without a failure kind finishes
    // as NetworkError.
    virtual void OnFailure(int phase, ConnectionResult kind);
    // Success once connected (with the connection stored by SetConnection), InProgress while connecting, or the
    // failure.
    virtual ConnectionResult Connect() = 0;
    // Starts sending the request on the connection.
    virtual void Send(const std::shared_ptr<CConnection>& connection) = 0;
    // Handles the complete reply envelope.
    virtual void OnReply(CProtocolParser& parser) = 0;

    // The reading part of the receive step: takes what the connection holds into the parser while it is ready to be
    // read; bytes for which the parser has no room are dropped.
    void ReceiveReply();

    // Ends the request without a report, as a command does that decides in Send not to send: further steps do
    // nothing until Reset.
    void Abandon() { m_finished = true; }
    void SetConnection(std::shared_ptr<CConnection> connection) { m_connection = std::move(connection); }
    const std::shared_ptr<CConnection>& GetConnection() const { return m_connection; }
    CProtocolParser& GetParser() { return m_parser; }
    CClient* GetOwner() const { return m_owner; }
    const std::wstring& GetName() const { return m_name; }
    std::uint32_t GetExtraTime() const { return m_extraTime; }

private:
    enum class State { Connecting = 0, Sending = 1, Receiving = 2 };

    void StepConnect(std::uint64_t now);
    void StepSend(std::uint64_t now);
    void StepReceive();
    void Fail(int phase, ConnectionResult kind);

    CClient* m_owner;
    std::wstring m_name;
    State m_state = State::Connecting;
    std::uint64_t m_phaseDeadline = 0;
    std::uint64_t m_overallDeadline = 0;
    std::uint32_t m_extraTime;
    CProtocolParser m_parser;
    std::shared_ptr<CConnection> m_connection;
    bool m_finished = false;
};
