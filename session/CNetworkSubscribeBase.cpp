/*
 * Sends the queued request bodies to the supernode one at a time and reads each reply before the
 * next goes out. Step leads to Send, which uses the flags m_sent, m_sending and m_reading to
 * choose between opening and sending, waiting for the send, and reading. TakeReply judges a whole
 * reply: success removes the front body and clears the flags, so that a later step starts the next
 * request, while a failure finishes the job with the rest still queued.
 */
#include "session/CNetworkSubscribeBase.h"

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CDispatcher.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CTcpConnectionWin32.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "platform/kernel/Sync.h"
#include "session/CommandLogText.h"
#include "session/EnvelopeBytes.h"
#include "session/SenderCheck.h"

namespace {

constexpr plat::DWORD kStepPauseMs = 20;
// Bodies of this size and more travel compressed.
constexpr std::size_t kCompressFrom = 1024;
constexpr int kRefused = 1;
constexpr int kUnreachable = 9;

}  // namespace

CNetworkSubscribeBase::CNetworkSubscribeBase(CClient* client, std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)), m_client(client), m_dispatcher(client->GetSocketDispatcher()) {}

CNetworkSubscribeBase::~CNetworkSubscribeBase() = default;

void CNetworkSubscribeBase::Step() {
    if (!IsDone()) {
        Send();
    }
}

// The job is taken by value, so this call keeps it alive while it runs.
void CNetworkSubscribeBase::RunToCompletion(std::shared_ptr<CNetworkSubscribeBase> job, std::uint64_t limitMs) {
    const std::uint64_t end = GetTickCount64Ms() + limitMs;
    for (job->Step(); !job->IsDone(); job->Step()) {
        // The clock is read only between steps, so a blocking connect can overrun the limit. With
        // a limit of 5000, the job is cancelled at the first check more than 5000 ms after the
        // start.
        if (limitMs != 0 && GetTickCount64Ms() > end) {
            job->Cancel();
            return;
        }
        plat::Sleep(kStepPauseMs);
    }
}

bool CNetworkSubscribeBase::PrepareEnvelope(CPacketWriter&) {
    return true;
}

void CNetworkSubscribeBase::OnReply(const Json::Value&) {}

void CNetworkSubscribeBase::Send() {
    if (IsDone()) {
        return;
    }
    // The order matters: an empty queue means success, and m_sent is tested before the other two
    // flags because it tells a fresh request from one under way. Each call takes one branch.
    if (m_queue.empty()) {
        FinishOk();
    } else if (!m_sent) {
        SendFirst();
    } else if (m_sending) {
        StepSending();
    } else if (m_reading) {
        StepReading();
    }
}

const wchar_t* CNetworkSubscribeBase::GetProgressText() const {
    if (!m_sent) {
        return L"not sent";
    }
    if (m_sending) {
        return L"sending";
    }
    return m_reading ? L"reading" : L"";
}

// Needs a non-empty queue, because the log text is made from the front body. The format must hold
// exactly one string placeholder for it.
void CNetworkSubscribeBase::Fail(int code, const wchar_t* format) {
    LogToClient(m_client, kLogError, format, session::RequestLogText(m_queue.front()));
    Finish(code);
}

// A new connection for every request: the supernode may have changed since the one before.
void CNetworkSubscribeBase::SendFirst() {
    if (!Connect(m_client->GetCurrentSupernode())) {
        // Finishes directly and not through Fail, because Connect has already logged the reason.
        Finish(kUnreachable);
        return;
    }
    const std::string& body = m_queue.front();
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    session::AddressRequest(writer, m_client, *m_connection);
    writer.SetKeepAlive(m_ownConnection);
    // A body of 1023 bytes goes uncompressed, one of 1024 compressed.
    writer.SetCompress(body.size() >= kCompressFrom);
    // A datagram over the link is plain even where TLS is allowed.
    const bool mayGo = m_connection->IsTls() || PrepareEnvelope(writer);
    // PrepareEnvelope is not asked when TLS runs, and a refusal leaves the envelope null, which
    // fails the job below like a send that did not start.
    const SharedBytes envelope = mayGo ? session::SerializeEnvelope(writer, body) : nullptr;
    if (!envelope || !net::IsStarted(m_connection->SendShared(envelope, envelope->size(), true, false))) {
        Fail(kUnreachable, L"Cant send cmd '%s'");
        return;
    }
    // Clears what the parser holds from the previous reply, so that its state cannot be taken for
    // this request's.
    m_parser.Reset();
    m_sent = true;
    m_sending = true;
}

bool CNetworkSubscribeBase::Connect(const CNetworkLocation& location) {
    if (!location.IsUsable()) {
        LogTagToClient(m_client, L"CONNECTION", kLogError,
                       m_ownConnection ? L"Unable to create new sn connection: address unknown"
                                       : L"Unable to send sn command: address unknown");
        return false;
    }
    // TCP needs a TCP location and one further reason: an own connection, no dispatcher, or a
    // dispatcher without a pipe. A location not marked as TCP goes over the link even when an own
    // connection was asked for.
    if (location.tcp && (m_ownConnection || !m_dispatcher || !m_dispatcher->HasPipe())) {
        m_connection = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
    } else {
        m_connection = std::make_shared<CUdpConnectionWin32>(m_client, m_dispatcher);
    }
    if (m_connection->Connect(&location) != ConnectionResult::Success) {
        LogToClient(m_client, kLogError, L"Cant connect to sn '%s'",
                    Utf8ToWide(FormatAddress(location.address, 0, false, true)));
        return false;
    }
    return true;
}

void CNetworkSubscribeBase::StepSending() {
    if (m_connection->IsSendFailed()) {
        Fail(kUnreachable, L"Send failed, cmd '%s'");
        return;
    }
    if (!m_connection->IsSendFinished()) {
        return;
    }
    // The flags change together, so the next step goes to StepReading.
    m_sending = false;
    m_reading = true;
    SharedBytes none;
    std::size_t size = 0;
    m_connection->Read(none, size, false);
}

// Takes what has arrived until the reply's envelope is whole: a reply may come in several pieces.
void CNetworkSubscribeBase::StepReading() {
    // Connection failures are tested before the parser and give 9, whereas a reply that arrived
    // but cannot be parsed gives 1. If none of the branches applies, the next step continues
    // reading.
    if (m_connection->IsReadFailed() || !net::TakeArrivedReply(m_parser, *m_connection)) {
        Fail(kUnreachable, L"Read failed, cmd '%s'");
    } else if (m_parser.IsFailed()) {
        Fail(kRefused, L"set unknown error on cmd '%s'");
    } else if (m_parser.IsDone()) {
        TakeReply();
    }
}

void CNetworkSubscribeBase::TakeReply() {
    Json::Value parsed;
    if (ParseBuffer(m_client, m_parser, parsed) != 0) {
        Fail(kRefused, L"set unknown error on cmd '%s'");
        return;
    }
    // Read through a constant reference: looking a member up must not add it.
    const Json::Value& reply = parsed;
    // Called before the status is judged, so overrides see refused replies as well as successful
    // ones.
    OnReply(reply);
    const Json::Value& status = reply["status"];
    // The comparison is exact: "Success" is refused.
    if (!status.isString() || status.asString() != "success") {
        const std::wstring request = session::RequestLogText(m_queue.front());
        // A string error is logged by its text and a missing one by the reply's size. An error of
        // another type leaves only the line that Fail writes.
        if (const Json::Value& error = reply["error"]; error.isString()) {
            LogToClient(m_client, kLogError, L"Error '%s' on cmd '%s'", Utf8ToWide(error.asString()), request);
        } else if (!reply.isMember("error")) {
            LogToClient(m_client, kLogError, L"Resp (%u bytes) on cmd '%s'",
                        static_cast<unsigned>(m_parser.GetBody().size()), request);
        }
        Fail(kRefused, L"set unknown error on cmd '%s'");
        return;
    }
    if (const Json::Value& key = reply["mkey"]; key.isString()) {
        // A key that does not verify is dropped with a log line, but the request still counts as
        // successful.
        if (SenderCheck(m_client).CheckDispatchReply(session::PacketOf(m_parser, m_connection->IsTls()))) {
            m_client->SetMediaKey(key.asString());
        } else {
            LogToClient(m_client, kLogError, L"Media key of a reply not from the dispatch account ignored, cmd '%s'",
                        session::RequestLogText(m_queue.front()));
        }
    }
    // Removed only now, because the log lines above still name the request by the front body.
    m_queue.pop_front();
    if (m_queue.empty()) {
        FinishOk();
        return;
    }
    // With all three flags clear, the next step takes the SendFirst branch and connects anew for
    // the following body.
    m_sent = false;
    m_sending = false;
    m_reading = false;
}
