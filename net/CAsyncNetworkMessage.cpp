/*
 * Carries one request and its reply through connecting, sending and receiving, a step at a time,
 * without waiting in any of them. Poll checks the deadlines and then runs the step of the current
 * state; a step that succeeds moves the state on and renews the phase deadline. Failures meet in
 * Fail, which marks the request finished and passes phase and kind to OnFailure. A complete reply
 * ends in OnReply instead.
 */
#include "net/CAsyncNetworkMessage.h"

#include <algorithm>

#include "foundation/Clocks.h"
#include "net/CConnection.h"
#include "net/NetworkLog.h"
#include "net/ReplyReading.h"

namespace {

constexpr std::uint64_t kConnectPhaseMs = 20000;
constexpr std::uint64_t kPhaseMs = 10000;

const wchar_t* PhaseText(int phase) {
    switch (phase) {
        case CAsyncNetworkMessage::kPhaseTimeout:
            return L"timeout";
        case CAsyncNetworkMessage::kPhaseConnect:
            return L"Cannot connect";
        case CAsyncNetworkMessage::kPhaseSend:
            return L"Unable to send";
        default:
            return L"Failed to get the reply";
    }
}

const wchar_t* KindText(ConnectionResult kind) {
    switch (kind) {
        case ConnectionResult::Success:
            return L"'Success'";
        case ConnectionResult::InProgress:
            return L"'InProgress'";
        case ConnectionResult::UnknownServerError:
            return L"'UnknownServerError', Cannot resolve host";
        case ConnectionResult::NetworkError:
            return L"'NetworkError', Unknown network error";
        case ConnectionResult::ConnectionError:
            return L"'ConnectionError', Cannot connect to server";
        case ConnectionResult::ServerError:
            return L"'ServerError', Server behaves inresponsive";
        case ConnectionResult::ProxyUnavailable:
            return L"'ProxyUnavailable', cannot connect to proxy server";
        case ConnectionResult::ProxyAuthError:
            return L"'ProxyAuthError', Proxy authentication error";
        case ConnectionResult::ConnectionAborted:
            return L"'ConnectionAborted'";
        case ConnectionResult::ConnectionReset:
            return L"'ConnectionReset'";
        case ConnectionResult::ConnectionGracefullyClosed:
            return L"'ConnectionGracefullyClosed'";
        case ConnectionResult::ConnectionTimedOut:
            return L"'ConnectionTimedOut'";
        case ConnectionResult::TlsError:
            return L"'TlsError', Cannot establish secure connection";
    }
    return L"<unspecified network error>";
}

// What a failure finishes with: a failure must never read as success to the command.
ConnectionResult FailureKind(int phase, ConnectionResult kind) {
    // Success and InProgress name no failure, so they are replaced according to the phase; other
    // kinds pass unchanged.
    if (kind != ConnectionResult::Success && kind != ConnectionResult::InProgress) {
        return kind;
    }
    return phase == CAsyncNetworkMessage::kPhaseTimeout ? ConnectionResult::ConnectionTimedOut
                                                        : ConnectionResult::NetworkError;
}

CProtocolParser MakeParser(std::size_t limit) {
    // The first size is half the limit: 65536 gives 32768 and 65536.
    return limit == 0 ? CProtocolParser() : CProtocolParser(limit / 2, limit);
}

}  // namespace

CAsyncNetworkMessage::CAsyncNetworkMessage(CClient* owner, std::wstring name, std::uint32_t extraTime,
                                           std::size_t parserLimit)
    : m_owner(owner), m_name(std::move(name)), m_extraTime(extraTime), m_parser(MakeParser(parserLimit)) {}

CAsyncNetworkMessage::~CAsyncNetworkMessage() = default;

void CAsyncNetworkMessage::Poll() {
    if (m_finished) {
        return;
    }
    const std::uint64_t now = GetTickCount64Ms();
    // A deadline of 0 means that the clock has not started. It starts with the first Poll, so time
    // spent waiting for a runner does not count. With 5000 ms extra and a start at 1000, the phase
    // deadline is 21000 and the overall one 26000; a request sent at 20000 could receive until
    // 30000, but the overall deadline, which is never renewed, ends it after 26000.
    if (m_phaseDeadline == 0) {
        m_phaseDeadline = now + kConnectPhaseMs;
        m_overallDeadline = m_phaseDeadline + m_extraTime;
    } else if (now > m_phaseDeadline || now > m_overallDeadline) {
        // The step ends with the time-out, so that it reports once.
        Fail(kPhaseTimeout, ConnectionResult::Success);
        return;
    }
    // These are separate tests, not a choice of one, so a single Poll can run through several
    // states when nothing has to be waited for. m_finished is looked at again each time because
    // the step before may have failed or abandoned the request.
    if (m_state == State::Connecting) {
        StepConnect(now);
    }
    if (!m_finished && m_state == State::Sending) {
        StepSend(now);
    }
    if (!m_finished && m_state == State::Receiving) {
        StepReceive();
    }
}

void CAsyncNetworkMessage::StepConnect(std::uint64_t now) {
    const ConnectionResult connected = Connect();
    if (connected == ConnectionResult::InProgress) {
        return;
    }
    // Success without a stored connection counts as a connect failure too, since the later steps
    // use m_connection without a test.
    if (connected != ConnectionResult::Success || !m_connection) {
        Fail(kPhaseConnect, connected);
        return;
    }
    // State and deadline change before Send is called, so that a command that abandons the request
    // in Send has the last word.
    m_state = State::Sending;
    m_phaseDeadline = now + kPhaseMs;
    Send(m_connection);
}

void CAsyncNetworkMessage::StepSend(std::uint64_t now) {
    if (m_connection->IsSendFailed()) {
        Fail(kPhaseSend, ConnectionResult::NetworkError);
    } else if (m_connection->IsSendFinished()) {
        // The receive phase gets its full 10 s from here, however long sending took.
        m_state = State::Receiving;
        m_phaseDeadline = now + kPhaseMs;
        m_connection->SetTimeout(m_extraTime);
        // The read starts without waiting: a reply through the link is then handed to the connection as it comes,
        // and the steps that follow only take what has arrived.
        SharedBytes none;
        std::size_t size = 0;
        m_connection->Read(none, size, false);
    }
}

void CAsyncNetworkMessage::StepReceive() {
    if (m_connection->IsReadFailed()) {
        Fail(kPhaseReceive, ConnectionResult::NetworkError);
        return;
    }
    ReceiveReply();
    // ReceiveReply may have failed and reported already; going on would report a second time.
    if (m_finished) {
        return;
    }
    if (m_parser.IsDone()) {
        // Set before the call, so that a command that calls Reset from OnReply is not marked
        // finished again afterwards.
        m_finished = true;
        OnReply(m_parser);
    } else if (m_parser.IsFailed()) {
        Fail(kPhaseReceive, ConnectionResult::NetworkError);
    }
}

// A reply through the link is there once the connection holds it; a read that found none would wait for it, holding
// the runner's thread, and every other job with it, for as long as the reply's time-out.
void CAsyncNetworkMessage::ReceiveReply() {
    const auto arrived = [this] {
        return m_connection->IsTcp() ? m_connection->CheckReadReady() : m_connection->HasPendingData();
    };
    // The readiness test is repeated before each read, so the loop drains what is there and stops
    // before a read that would have to wait. It also stops once the parser is done or failed,
    // leaving the outcome to StepReceive.
    while (!m_parser.IsDone() && !m_parser.IsFailed() && arrived()) {
        SharedBytes buffer;
        std::size_t size = 0;
        if (m_connection->Read(buffer, size, true) != ConnectionResult::Success) {
            Fail(kPhaseReceive, ConnectionResult::NetworkError);
            return;
        }
        if (size > 0 && m_parser.Reserve(size) >= size) {
            std::copy_n(buffer->data(), size, m_parser.GetWriteBuffer());
            net::AccountReplyBytes(m_parser, size, {});
        }
    }
}

void CAsyncNetworkMessage::Reset() {
    m_state = State::Connecting;
    m_connection.reset();
    // Zero makes the next Poll start both deadlines afresh, with the full connect time.
    m_phaseDeadline = 0;
    m_overallDeadline = 0;
    m_finished = false;
}

void CAsyncNetworkMessage::OnFailure(int phase, ConnectionResult kind) {
    // The log line shows the kind as it came, so a time-out is logged with 'Success', while
    // OnFinished below gets ConnectionTimedOut.
    net::LogNetwork(m_owner, kLogError, L"%s failure: '%s', %s", m_name, PhaseText(phase), KindText(kind));
    OnFinished(FailureKind(phase, kind));
}

// Marks the request finished before reporting, so that a command that starts again from OnFailure (Reset) runs on.
void CAsyncNetworkMessage::Fail(int phase, ConnectionResult kind) {
    m_finished = true;
    OnFailure(phase, kind);
}
