/*
 * Moves one command through a small state machine per candidate location, driven by repeated Step
 * calls. The first step turns the contact's locations into candidates; each later step sends,
 * polls or reads for each candidate and then drops those that have ended. An empty candidate list
 * ends the job, while m_target records separately whether somebody answered. Replies pass the
 * sender check before their body is parsed, and the address that answered is added to the contact
 * just before the outcome is reported.
 */
#include "session/CNetworkDirectConv.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/LocationFilter.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CSocketServer.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "session/CommandLogText.h"
#include "session/EnvelopeBytes.h"

namespace {

// Absent settings count as "not TCP only". The constructor reads the value once, so a change of
// the setting during the job does not alter how its locations are chosen.
bool ReadTcpOnlySetting(CClient* client) {
    const auto settings = client->GetSettings();
    return settings && settings->GetUseOnlyTcp();
}

}  // namespace

// m_target is built from the member m_contact, the parameter having been moved from by then. This
// relies on m_contact being declared before m_target, because members are initialised in
// declaration order.
CNetworkDirectConv::CNetworkDirectConv(CClient* client, std::shared_ptr<CSocketServer> link,
                                       std::shared_ptr<BUDDY_::CItem> contact, std::wstring commandName)
    : m_client(client),
      m_link(std::move(link)),
      m_contact(std::move(contact)),
      m_commandName(std::move(commandName)),
      m_senderCheck(client),
      m_startTick(GetTickCount64Ms()),
      m_tcpOnly(ReadTcpOnlySetting(client)),
      m_target(CNetworkTarget::kInitial, m_contact, {}, false) {}

void CNetworkDirectConv::Step() {
    if (m_done) {
        return;
    }
    if (m_target.GetState() == CNetworkTarget::kInitial) {
        Begin();
    } else if (m_target.GetState() == CNetworkTarget::kRunning) {
        StepCandidates();
    }
    // The state is read again after the work, so a job that ends in Begin, for example for want of
    // locations, reports its outcome in the same step. After a successful Begin nothing is sent
    // until the next step.
    const int state = m_target.GetState();
    if (state == CNetworkTarget::kFailed || state == CNetworkTarget::kFinished) {
        Complete();
    }
}

// Skips Complete, so a cancelled job adds no address to the contact, even if a candidate had
// already answered.
void CNetworkDirectConv::Cancel() {
    Report(false);
}

void CNetworkDirectConv::Begin() {
    if (!m_contact) {
        LogToClient(m_client, kLogError, L"NDC(%s): empty contact", m_commandName);
        m_target.SetState(CNetworkTarget::kFinished);
        return;
    }
    const std::vector<CNetworkLocation> locations = ContactLocations();
    if (locations.empty()) {
        LogToClient(m_client, kLogError, L"NDC(%s): no locations for contact %s", m_commandName, ContactName());
        m_target.SetState(CNetworkTarget::kFinished);
        return;
    }
    m_target.AddLocations(locations, !m_client->IsTcpOnly());
    m_target.SetState(CNetworkTarget::kRunning);
}

// The contact's reliable address when it has one that TCP-only sending keeps, else all its locations.
std::vector<CNetworkLocation> CNetworkDirectConv::ContactLocations() const {
    // A contact that is no CBuddy yields an empty list, which Begin treats like a contact without
    // locations.
    const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(m_contact.get());
    if (!buddy) {
        return {};
    }
    CNetworkLocation reliable;
    if (buddy->HasLocation() && BUDDY_::GetReliableAddress(*buddy, reliable, m_client->IsTcpOnly()) &&
        reliable.IsUsable() && !(m_tcpOnly && ShouldSkipLocation(reliable, *m_contact))) {
        return {reliable};
    }
    std::vector<CNetworkLocation> locations = buddy->GetLocations();
    if (m_tcpOnly) {
        OrderLocations(locations, *m_contact);
    }
    return locations;
}

void CNetworkDirectConv::StepCandidates() {
    auto& candidates = m_target.GetLocations();
    for (DirectCandidate& candidate : candidates) {
        StepCandidate(candidate);
    }
    // Ended candidates are erased after the loop, since erasing inside it would invalidate the
    // iteration. With three candidates of which two fail and one answers, the list still drains to
    // empty and the state becomes kFinished; the success shows in IsReached, not in the state.
    std::erase_if(candidates, [](const DirectCandidate& candidate) { return candidate.IsFinal(); });
    if (candidates.empty()) {
        m_target.SetState(CNetworkTarget::kFinished);
    }
}

// Takes a candidate at most one stage further per call, so a slow location does not hold up the
// others. Failed and answered candidates fall to the default branch and wait to be erased.
void CNetworkDirectConv::StepCandidate(DirectCandidate& candidate) {
    switch (candidate.state) {
        case DirectCandidate::kNew:
            Send(candidate);
            break;
        case DirectCandidate::kSent:
            if (candidate.connection->IsSendFailed()) {
                Fail(candidate, L"send failed");
            } else if (candidate.connection->IsSendFinished()) {
                StartRead(candidate);
            }
            break;
        case DirectCandidate::kReading:
            ReadReply(candidate);
            break;
        default:
            break;
    }
}

void CNetworkDirectConv::Send(DirectCandidate& candidate) {
    if (!candidate.location.IsUsable()) {
        Fail(candidate, L"invalid location");
        return;
    }
    candidate.connection = std::make_shared<CUdpConnectionWin32>(m_client, m_link);
    // Stored before connecting, so that the connection outlives its candidate, which is erased
    // once it ends, even when the connect fails.
    m_connections.push_back(candidate.connection);
    if (!candidate.connection->ConnectTo(candidate.location)) {
        Fail(candidate, L"connect error");
        return;
    }
    const SharedBytes request = BuildRequest(candidate);
    // BuildRequest has already failed the candidate and logged the reason, so failing it again
    // here would log it twice.
    if (!request) {
        return;
    }
    if (!net::IsStarted(candidate.connection->SendShared(request, request->size(), true, true))) {
        Fail(candidate, L"send error");
        return;
    }
    candidate.state = DirectCandidate::kSent;
}

// Builds a fresh envelope for each candidate, because the request is addressed for that
// candidate's connection. A null result means the candidate is already in its failed state.
SharedBytes CNetworkDirectConv::BuildRequest(DirectCandidate& candidate) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    session::AddressRoutedRequest(writer, m_client, *candidate.connection);
    // Without the contact's key the command does not go at all: it is never sent in the clear instead.
    if (m_encrypt) {
        auto key = m_senderCheck.PublicKeyOf(m_contact);
        if (!key) {
            Fail(candidate, L"no public key");
            return nullptr;
        }
        writer.SetEncryptionKey(std::move(key));
    }
    SharedBytes request = session::SerializeEnvelope(writer, m_body);
    if (!request) {
        Fail(candidate, L"send error");
    }
    return request;
}

void CNetworkDirectConv::StartRead(DirectCandidate& candidate) {
    candidate.connection->SetTimeout(kReadTimeoutMs);
    SharedBytes bytes;
    std::size_t size = 0;
    const ConnectionResult result = candidate.connection->Read(bytes, size, false);
    if (!net::IsStarted(result)) {
        Fail(candidate, L"read error");
        return;
    }
    // The state must change before the bytes are handled: OnReplyBytes may set a final state,
    // which a later assignment of kReading would overwrite, leaving the candidate waiting for a
    // reply it already had.
    candidate.state = DirectCandidate::kReading;
    if (bytes && size > 0) {
        OnReplyBytes(candidate, bytes, size);
    }
}

void CNetworkDirectConv::ReadReply(DirectCandidate& candidate) {
    if (candidate.connection->IsReadFailed()) {
        Fail(candidate, L"read failed");
        return;
    }
    // Neither failed nor ready means the reply is still on its way; the candidate stays in
    // kReading and is polled again in the next step.
    if (!candidate.connection->IsReadOk()) {
        return;
    }
    SharedBytes bytes;
    std::size_t size = 0;
    if (candidate.connection->Read(bytes, size, false) == ConnectionResult::Success && bytes && size > 0) {
        OnReplyBytes(candidate, bytes, size);
    }
}

// A reply that is no complete JSON envelope with a sender, or whose body is no JSON object, fails its candidate
// without an error text; one from anybody but the contact or the dispatch account fails it with a log line.
void CNetworkDirectConv::OnReplyBytes(DirectCandidate& candidate, const SharedBytes& bytes, std::size_t size) {
    // The parser lives for this call alone, so the reply has to arrive whole in one read. A
    // partial envelope is not kept for later bytes but fails the candidate.
    CProtocolParser parser;
    if (!EnsureCapacity(parser, size) || !parser.Feed(bytes->data(), size) || !parser.IsDone() ||
        parser.GetContentType() != "json" || parser.GetUserName().empty()) {
        candidate.state = DirectCandidate::kFailed;
        return;
    }
    // Checked before the body is parsed, so the derived job does not get to judge content from an
    // unverified sender. The check sets the failed state itself.
    if (!IsTrustedReply(candidate, parser)) {
        return;
    }
    Json::Value reply;
    if (ParseBuffer(m_client, parser, reply) != 0) {
        candidate.state = DirectCandidate::kFailed;
        return;
    }
    std::string error;
    // An answer does not stop the other candidates. The derived job may therefore see OnReply
    // several times, once for each verified reply with a readable body, before its single
    // OnFinished.
    if (OnReply(reply, error)) {
        Answer(candidate);
    } else {
        Refuse(candidate, error);
    }
}

bool CNetworkDirectConv::IsTrustedReply(DirectCandidate& candidate, const CProtocolParser& parser) {
    if (m_senderCheck.CheckReply(m_contact, session::PacketOf(parser, false))) {
        return true;
    }
    LogToClient(m_client, kLogError, L"Failed to send %s (reply from %s not verified) to %s [%s]", m_commandName,
                Utf8ToWide(parser.GetUserName()), ContactName(), session::LocationLogText(candidate.location));
    candidate.state = DirectCandidate::kFailed;
    return false;
}

void CNetworkDirectConv::Refuse(DirectCandidate& candidate, const std::string& error) {
    candidate.state = DirectCandidate::kFailed;
    if (error.empty()) {
        return;
    }
    // Kept even if another candidate answers, so OnFinished can receive reached as true together
    // with error texts.
    m_errors.push_back(error);
    LogToClient(m_client, kLogError, L"Can't send %s (%s) to %s [%s]", m_commandName, Utf8ToWide(error), ContactName(),
                session::LocationLogText(candidate.location));
}

void CNetworkDirectConv::Answer(DirectCandidate& candidate) {
    candidate.state = DirectCandidate::kAnswered;
    CNetworkLocation address;
    candidate.connection->GetAddress(address);
    LogToClient(m_client, kLogInfo, L"Sent %s in %dms to %s [%s]", m_commandName, ElapsedMs(), ContactName(),
                session::LocationLogText(address));
    // The target gets the location the command was sent to; the address taken from the connection
    // serves the log line alone. Complete later adds the target's address to the contact.
    m_target.SetAddressIfUnset(candidate.location);
    m_target.SetReached();
}

// Ends a candidate for a local or transport reason. The reason goes to the log but not into
// m_errors, which holds just the texts of replies that refused.
void CNetworkDirectConv::Fail(DirectCandidate& candidate, const wchar_t* reason) {
    LogToClient(m_client, kLogError, L"Failed to send %s (%s) to %s [%s]", m_commandName, reason, ContactName(),
                session::LocationLogText(candidate.location));
    candidate.state = DirectCandidate::kFailed;
}

void CNetworkDirectConv::Complete() {
    auto* buddy = dynamic_cast<BUDDY_::CBuddy*>(m_contact.get());
    // Without an answer the target's address was never set by Answer, so the check for a usable
    // one keeps an empty location out of the contact. The address is added before reporting, so
    // OnFinished already finds it there.
    if (buddy && m_target.GetAddress().IsUsable()) {
        buddy->AddLocation(m_target.GetAddress());
    }
    Report(m_target.IsReached());
}

void CNetworkDirectConv::Report(bool reached) {
    // The exchange lets just the first caller through, whether that is Complete or Cancel. m_done
    // is set after OnFinished has returned, so the job does not look done while its outcome is
    // still being handled.
    if (!m_reported.exchange(true)) {
        OnFinished(reached, m_errors);
    }
    m_done = true;
}

std::wstring CNetworkDirectConv::ContactName() const {
    return m_contact ? m_contact->GetName() : std::wstring();
}

// Counted from construction, so the logged time includes any wait before the first step.
int CNetworkDirectConv::ElapsedMs() const {
    return static_cast<int>(GetTickCount64Ms() - m_startTick);
}
