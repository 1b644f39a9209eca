/*
 * Runs one lookup as a sequence of start, send and read phases, selected by the m_started,
 * m_sending and m_reading flags. Start picks a supernode, connects and hands over the request; the
 * later phases poll the connection and return at once if nothing has happened. The parser is a
 * member, so it gathers a reply that arrives over several steps. The job ends with either m_done
 * or m_failed set, and the locations stay in m_found for the caller.
 */
#include "session/CNetworkLocationGet.h"

#include <json/value.h>

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CDispatcher.h"
#include "net/CPacketWriter.h"
#include "net/CTcpConnectionWin32.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "platform/kernel/Sync.h"
#include "session/CSnManager.h"
#include "session/EnvelopeBytes.h"
#include "session/LocationList.h"

namespace {

constexpr std::uint64_t kLimitMs = 40000;
constexpr plat::DWORD kReplyTimeoutMs = 20000;
constexpr plat::DWORD kStepPauseMs = 20;

}  // namespace

CNetworkLocationGet::CNetworkLocationGet(CClient* client, std::shared_ptr<CDispatcher> dispatcher, std::string name,
                                         bool channel)
    : m_client(client),
      m_dispatcher(std::move(dispatcher)),
      m_name(std::move(name)),
      m_channel(channel),
      m_startTick(GetTickCount64Ms()) {}

std::string CNetworkLocationGet::BuildRequest() const {
    foundation::JsonObjectWriter body;
    if (m_channel) {
        return body.AddText("command", "find_channel").AddText("name", m_name).Text();
    }
    return body.AddText("command", "find_node").AddText("username", m_name).AddBool("find_channel", false).Text();
}

void CNetworkLocationGet::Step() {
    if (m_failed || m_done) {
        return;
    }
    // Checked ahead of each phase, so no phase needs a time limit of its own. The clock starts at
    // construction and again when the request is handed over: a request sent after 30 s has until
    // 70 s after construction.
    if (GetTickCount64Ms() > m_startTick + kLimitMs || m_client->IsOfflineModeEnabled()) {
        Fail();
        return;
    }
    if (!m_started) {
        Start();
    } else if (m_sending) {
        StepSending();
    } else if (m_reading) {
        StepReading();
    }
}

void CNetworkLocationGet::Start() {
    const auto supernodes = m_client->GetSnManager();
    CNetworkLocation supernode;
    if (!supernodes->GetCurrentAddress(supernode)) {
        LogToClient(m_client, kLogError, L"Failed to get %s's locations: no sn available", Utf8ToWide(m_name));
        Fail();
        return;
    }
    for (;;) {
        if (Connect(supernode)) {
            Send();
            return;
        }
        // The refused supernode is dropped even when m_tryAll is off, so a later lookup does not
        // begin with it. In the condition below, GetCurrentAddress also loads the next address
        // into supernode for the following round.
        supernodes->RemoveCurrentAddress(supernode);
        if (!m_tryAll || !supernodes->GetCurrentAddress(supernode) || m_client->IsOfflineModeEnabled()) {
            break;
        }
    }
    LogToClient(m_client, kLogError, L"Failed to get %s's locations: cannot connect", Utf8ToWide(m_name));
    Fail();
}

// TCP to a TCP location while the link has no pipe; otherwise through the link.
bool CNetworkLocationGet::Connect(const CNetworkLocation& supernode) {
    if (supernode.tcp && !m_dispatcher->HasPipe()) {
        m_connection = std::make_shared<CTcpConnectionWin32>(m_client, m_client->IsTlsAllowed());
    } else {
        m_connection = std::make_shared<CUdpConnectionWin32>(m_client, m_dispatcher);
    }
    return m_connection->Connect(&supernode) == ConnectionResult::Success;
}

void CNetworkLocationGet::Send() {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    session::AddressRequest(writer, m_client, *m_connection);
    const SharedBytes envelope = session::SerializeEnvelope(writer, BuildRequest());
    // A missing envelope is treated as a network error, so the single check below covers both
    // cases. InProgress is accepted because StepSending waits for the send to finish.
    const ConnectionResult sent =
        envelope ? m_connection->SendShared(envelope, envelope->size(), true, false) : ConnectionResult::NetworkError;
    if (sent != ConnectionResult::Success && sent != ConnectionResult::InProgress) {
        Fail();
        return;
    }
    // Set after the request was accepted, so time spent waiting or connecting does not shorten the
    // wait for the reply.
    m_startTick = GetTickCount64Ms();
    m_started = true;
    m_sending = true;
}

void CNetworkLocationGet::StepSending() {
    if (m_connection->IsSendFailed()) {
        LogToClient(m_client, kLogError, L"Failed to send locations request for %s", Utf8ToWide(m_name));
        Fail();
        return;
    }
    if (!m_connection->IsSendFinished()) {
        return;
    }
    m_sending = false;
    m_reading = true;
    // The timeout has to be in place before the first read it is meant to bound. The reply itself
    // is collected by StepReading from the next step on.
    m_connection->SetTimeout(kReplyTimeoutMs);
    SharedBytes none;
    std::size_t size = 0;
    m_connection->Read(none, size, false);
}

// Reads what has arrived; a reply that is not whole yet waits for the next step.
void CNetworkLocationGet::StepReading() {
    if (m_connection->IsReadFailed()) {
        Fail();
        return;
    }
    if (!net::TakeArrivedReply(m_parser, *m_connection) || m_parser.IsFailed()) {
        Fail();
    } else if (m_parser.IsDone()) {
        // Exactly one of the two flags ends up set, so a whole reply finishes the job whether or
        // not its content could be used.
        m_done = TakeReply();
        m_failed = !m_done;
    }
}

bool CNetworkLocationGet::TakeReply() {
    Json::Value reply;
    // An empty location array passes: the lookup succeeded and found nothing. A reply without such
    // an array fails the job instead.
    if (ParseBuffer(m_client, m_parser, reply) != 0 || !reply["location"].isArray()) {
        return false;
    }
    const std::vector<CNetworkLocation> found = session::ReadLocationList(reply["location"], m_client->GetLog());
    m_found.insert(m_found.end(), found.begin(), found.end());
    return true;
}

// Clears the locations but not the phase and result flags, so an object serves for one lookup. The
// pause comes between steps, and a job that ends in its first step returns without sleeping.
void CNetworkLocationGet::RunSync() {
    m_found.clear();
    for (Step(); !IsDone(); Step()) {
        plat::Sleep(kStepPauseMs);
    }
}

bool CNetworkLocationGet::RunAndGetLocations(std::vector<CNetworkLocation>& locations) {
    RunSync();
    // Overwrites the caller's list even on failure. A true result may come with an empty list, so
    // callers have to check both.
    locations = m_found;
    return !m_failed && !m_cancelled;
}
