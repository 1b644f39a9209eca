/*
 * Sends one command to a channel, one location after another, until a location answers or none is
 * left. Each step advances a small state machine: Begin() collects the candidates,
 * StepFirstCandidate() sends to the front one and polls it, and End() records the outcome in the
 * channel. The subclass judges each packet in HandleReply(), and its return value decides whether
 * the candidate is answered, failed or still being read. No step waits for the network by itself;
 * progress depends on Step() being called again.
 */
#include "commands/CNetworkChannelSubscribe.h"

#include "client/CClient.h"
#include "commands/CommandEnvelope.h"
#include "contacts/CChannel.h"
#include "foundation/ClientLog.h"
#include "net/CDispatcher.h"
#include "net/CPacketWriter.h"
#include "net/CUdpConnectionWin32.h"
#include "session/CommandLogText.h"
#include "session/EnvelopeBytes.h"

namespace {

// The read time-out of a location that announced more packets.
constexpr plat::DWORD kMorePacketsTimeoutMs = 20000;
constexpr int kNotReached = 1;
constexpr int kNoChannel = 22;

}  // namespace

// m_target is built from the member m_channel because the parameter has been moved from by then;
// m_channel must therefore stay declared before m_target.
CNetworkChannelSubscribe::CNetworkChannelSubscribe(CClient* client, std::shared_ptr<CDispatcher> link,
                                                   std::shared_ptr<BUDDY_::CChannel> channel, std::string body,
                                                   std::wstring logName, std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)),
      m_client(client),
      m_link(std::move(link)),
      m_channel(std::move(channel)),
      m_body(std::move(body)),
      m_logName(std::move(logName)),
      m_target(CNetworkTarget::kInitial, m_channel, {}, true) {}

void CNetworkChannelSubscribe::Step() {
    if (!IsDone()) {
        Run();
    }
}

void CNetworkChannelSubscribe::Run() {
    if (!m_channel) {
        Finish(kNoChannel);
        return;
    }
    // Beginning and sending fall in separate steps, but the finished state is tested in the same
    // step, so a channel without locations ends at once.
    if (m_target.GetState() == CNetworkTarget::kInitial) {
        Begin();
    } else if (m_target.GetState() == CNetworkTarget::kRunning) {
        StepFirstCandidate();
    }
    if (m_target.GetState() == CNetworkTarget::kFinished) {
        End();
    }
}

void CNetworkChannelSubscribe::Begin() {
    const std::vector<CNetworkLocation> locations = ChannelLocations();
    if (locations.empty()) {
        LogToClient(m_client, kLogError, L"NCS: no locations for contact %s", ChannelName());
        m_target.SetState(CNetworkTarget::kFinished);
        return;
    }
    m_target.AddLocations(locations, !m_client->IsTcpOnly());
    // AddLocations() may leave no candidate. StepFirstCandidate() takes the front of the list
    // without a test, so the running state is entered only when there is one.
    m_target.SetState(m_target.GetLocations().empty() ? CNetworkTarget::kFinished : CNetworkTarget::kRunning);
}

// The channel's reliable address when it has one (a TCP one while TCP only is in force), else all its locations.
std::vector<CNetworkLocation> CNetworkChannelSubscribe::ChannelLocations() const {
    const bool tcpOnly = m_client->IsTcpOnly();
    CNetworkLocation reliable;
    if (m_channel->HasLocation() && m_channel->GetReliableAddress(reliable, false) && reliable.IsUsable() &&
        (reliable.tcp || !tcpOnly)) {
        // A usable reliable address stands alone: if it fails, the job ends as not reached and the
        // channel's other locations are not tried.
        return {reliable};
    }
    return m_channel->GetLocations();
}

// One location at a time: the first candidate is the one in hand; a failed one makes way for the next at the next
// step.
void CNetworkChannelSubscribe::StepFirstCandidate() {
    auto& candidates = m_target.GetLocations();
    DirectCandidate& candidate = candidates.front();
    switch (candidate.state) {
        case DirectCandidate::kNew:
            Send(candidate);
            break;
        case DirectCandidate::kSent:
            // A send that was delivered is finished, however long ago it went.
            if (candidate.connection->IsSendFinished()) {
                ReadReply(candidate);
            } else if (candidate.connection->IsSendFailed()) {
                Fail(candidate, L"send failed");
            }
            break;
        case DirectCandidate::kReading:
            if (candidate.connection->IsReadFailed()) {
                Fail(candidate, L"read failed");
            } else if (candidate.connection->CheckReadReady()) {
                ReadReply(candidate);
            }
            break;
        default:
            break;
    }
    // Answer() has to read the candidate before clear() destroys it. With three locations, if the
    // first fails it is erased and two remain; if the second then answers, the list is emptied and
    // the third is never asked.
    if (candidate.state == DirectCandidate::kAnswered) {
        Answer(candidate);
        candidates.clear();
    }
    // Invalidates the `candidate` reference when the front entry goes, so nothing below may use
    // it.
    std::erase_if(candidates, [](const DirectCandidate& c) { return c.IsFinal(); });
    if (candidates.empty()) {
        m_target.SetState(CNetworkTarget::kFinished);
    }
}

void CNetworkChannelSubscribe::Send(DirectCandidate& candidate) {
    if (!candidate.location.IsUsable()) {
        Fail(candidate, L"invalid location");
        return;
    }
    // Each candidate gets a connection of its own over the shared link, so nothing pending from a
    // failed location is carried to the next.
    candidate.connection = std::make_shared<CUdpConnectionWin32>(m_client, m_link);
    if (!candidate.connection->ConnectTo(candidate.location)) {
        Fail(candidate, L"connect error");
        return;
    }
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    // The addressing goes into the writer, so it must be done before SendRequest() sends the
    // message.
    session::AddressRoutedRequest(writer, m_client, *candidate.connection);
    if (!commands::SendRequest(*candidate.connection, writer, m_body)) {
        Fail(candidate, L"send error");
        return;
    }
    candidate.state = DirectCandidate::kSent;
}

// Every packet that has come is read at once; a location that announces more packets is given longer to send each.
void CNetworkChannelSubscribe::ReadReply(DirectCandidate& candidate) {
    for (;;) {
        SharedBytes packet;
        std::size_t size = 0;
        ConnectionResult read = candidate.connection->Read(packet, size, false);
        // A read that attaches to the link may find there what came before it.
        if ((!packet || size == 0) && candidate.connection->HasPendingData()) {
            read = candidate.connection->Read(packet, size, false);
        }
        if (!packet || size == 0) {
            // No data yet is not a failure while the read is under way: the candidate stays in
            // reading, and later steps poll it. Any other result gives the location up.
            candidate.state = net::IsStarted(read) ? DirectCandidate::kReading : DirectCandidate::kFailed;
            return;
        }
        // The result is either a candidate state, stored as it is, or kMoreToCome, which keeps the
        // loop or the next step reading.
        const int state = HandleReply(m_channel, packet, size);
        if (state == DirectCandidate::kFailed) {
            Fail(candidate, L"reply refused");
            return;
        }
        if (state != kMoreToCome) {
            candidate.state = state;
            return;
        }
        candidate.connection->SetTimeout(kMorePacketsTimeoutMs);
        candidate.state = DirectCandidate::kReading;
        // Going round again without pending data would gain nothing; the next step picks the read
        // up through CheckReadReady().
        if (!candidate.connection->HasPendingData()) {
            return;
        }
    }
}

void CNetworkChannelSubscribe::Answer(DirectCandidate& candidate) {
    // Leaves the answering location in the target, where End() finds it after the candidates are
    // gone.
    m_target.SetAddressIfUnset(candidate.location);
    m_target.SetReached();
    LogToClient(m_client, kLogInfo, L"Sent %s to channel %s [%s]", m_logName, ChannelName(),
                session::LocationLogText(candidate.location));
}

void CNetworkChannelSubscribe::Fail(DirectCandidate& candidate, const wchar_t* reason) {
    LogToClient(m_client, kLogError, L"NCS: %s to channel %s [%s] failed (%s)", m_logName, ChannelName(),
                session::LocationLogText(candidate.location), reason);
    // Only marks the candidate; StepFirstCandidate() erases it later, so the callers' references
    // stay valid until then.
    candidate.state = DirectCandidate::kFailed;
}

void CNetworkChannelSubscribe::End() {
    if (m_target.GetAddress().IsUsable()) {
        m_channel->AddLocation(m_target.GetAddress());
    }
    // Covers both ways of failing: no candidate to begin with, and every candidate used up.
    if (!m_target.IsReached()) {
        m_channel->SetInaccessible();
        LogToClient(m_client, kLogInfo, L"SetInaccessible called for %s", ChannelName());
    }
    // Announced before Finish(), so the channel's new state is out before the job counts as done.
    m_client->OnContactUpdated(m_channel);
    Finish(m_target.IsReached() ? 0 : kNotReached);
}

std::wstring CNetworkChannelSubscribe::ChannelName() const {
    return m_channel ? m_channel->GetName() : std::wstring();
}
