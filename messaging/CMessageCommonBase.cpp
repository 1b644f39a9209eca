/*
 * Carries a command to a contact's locations and brings back a verified JSON answer, in steps that
 * the job calls repeatedly. PrepareTarget picks the locations; each entry then goes through
 * SendToLocation, CheckSent, TakeReply and OpenReply in that order, since CheckSent needs the
 * connection made by the first and TakeReply the parser made by CheckSent. Progress lives in the
 * entry's state, connection and reply. Transport failures end in Fail, while a broken or
 * unverified reply is only reported to the caller and leaves the entry's state alone.
 */
#include "messaging/CMessageCommonBase.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "contacts/CLocations.h"
#include "contacts/LocationFilter.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "net/CDispatcher.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "session/EnvelopeBytes.h"

namespace {

// InProgress counts as success because sends and reads may complete later; CheckSent and TakeReply
// look for the outcome.
bool IsStarted(ConnectionResult result) {
    return result == ConnectionResult::Success || result == ConnectionResult::InProgress;
}

// A null client or absent settings read as false.
bool ReadServerHistory(CClient* client) {
    const auto settings = client ? client->GetSettings() : nullptr;
    return settings && settings->GetServerHistory();
}

}  // namespace

// The server history setting is read once here, so a change during the job does not alter how its
// targets are prepared.
CMessageCommonBase::CMessageCommonBase(CClient* client, std::shared_ptr<CDispatcher> dispatcher, std::string messageId,
                                       bool connect)
    : m_messageId(std::move(messageId)),
      m_connect(connect),
      m_client(client),
      m_dispatcher(std::move(dispatcher)),
      m_senderCheck(client),
      m_startTick(GetTickCount64Ms()),
      m_serverHistory(ReadServerHistory(client)) {}

bool CMessageCommonBase::PrepareTarget(CNetworkTarget& target) {
    const Item& recipient = target.GetContact();
    // A null recipient, or one that is not a CLocations, gives null here. Both branches below are
    // then skipped and the target fails for want of locations.
    const auto* locations = dynamic_cast<const BUDDY_::CLocations*>(recipient.get());
    std::vector<CNetworkLocation> chosen;
    CNetworkLocation reliable;
    // The reliable address stands alone only if it is found, usable and, with server history on,
    // not one to skip. If any test fails, the full list is used instead.
    if (locations && locations->HasLocation() &&
        BUDDY_::GetReliableAddress(*locations, reliable, m_client->IsTcpOnly()) && reliable.IsUsable() &&
        !(m_serverHistory && ShouldSkipLocation(reliable, *recipient))) {
        chosen.push_back(reliable);
    } else if (locations) {
        chosen = locations->GetLocations();
        if (m_serverHistory) {
            OrderLocations(chosen, *recipient);
        }
    }
    if (chosen.empty()) {
        target.SetState(CNetworkTarget::kFailed);
        return false;
    }
    target.AddLocations(chosen, !m_client->IsTcpOnly());
    target.SetState(CNetworkTarget::kRunning);
    return true;
}

void CMessageCommonBase::SendToLocation(const Item& recipient, DirectCandidate& entry, const std::string& body) {
    if (!entry.location.IsUsable()) {
        Fail(recipient, entry, Failure::InvalidLocation);
        return;
    }
    // The connection must exist before BuildRequest, which dereferences it to address the request.
    entry.connection = std::make_shared<CUdpConnectionWin32>(m_client, m_dispatcher);
    if (!m_dispatcher || !entry.connection->ConnectTo(entry.location)) {
        Fail(recipient, entry, Failure::ConnectError);
        return;
    }
    const SharedBytes request = BuildRequest(entry, body);
    if (!request || !IsStarted(entry.connection->SendShared(request, request->size(), true, false))) {
        Fail(recipient, entry, Failure::SendError);
        return;
    }
    entry.state = DirectCandidate::kSent;
}

// Signed with the client's key and naming its own location as the route of the answer; neither compressed nor
// enciphered.
SharedBytes CMessageCommonBase::BuildRequest(DirectCandidate& entry, const std::string& body) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    session::AddressRoutedRequest(writer, m_client, *entry.connection);
    return session::SerializeEnvelope(writer, body);
}

void CMessageCommonBase::CheckSent(const Item& recipient, DirectCandidate& entry) {
    if (entry.connection->IsSendFailed()) {
        Fail(recipient, entry, Failure::SendFailed);
        return;
    }
    // A send still under way leaves the entry as it is, so the next call checks again. Failure is
    // tested first.
    if (!entry.connection->IsSendFinished()) {
        return;
    }
    entry.connection->SetTimeout(kReadTimeoutMs);
    entry.reply = std::make_shared<CProtocolParser>();
    SharedBytes bytes;
    std::size_t size = 0;
    const ConnectionResult result = entry.connection->Read(bytes, size, false);
    if (!IsStarted(result)) {
        Fail(recipient, entry, Failure::ReadError);
        return;
    }
    entry.state = DirectCandidate::kReading;
    // Data may be there at once and is fed right away. With InProgress the parser stays empty and
    // TakeReply collects the bytes later.
    if (result == ConnectionResult::Success && bytes && size > 0 && EnsureCapacity(*entry.reply, size)) {
        entry.reply->Feed(bytes->data(), size);
    }
}

// Once the parser is done or failed the connection is no longer asked, so a later read error
// cannot spoil a complete reply. False means either that more must arrive or that the read failed;
// the entry's state tells which.
bool CMessageCommonBase::TakeReply(const Item& recipient, DirectCandidate& entry) {
    if (!entry.reply->IsDone() && !entry.reply->IsFailed()) {
        if (entry.connection->IsReadFailed()) {
            Fail(recipient, entry, Failure::ReadFailed);
            return false;
        }
        Absorb(entry);
    }
    return entry.reply->IsDone() || entry.reply->IsFailed();
}

// Feeds at most one block per call. When no finished read is at hand it returns quietly and the
// next round tries again.
void CMessageCommonBase::Absorb(DirectCandidate& entry) {
    if (!entry.connection->IsReadOk()) {
        return;
    }
    SharedBytes bytes;
    std::size_t size = 0;
    if (entry.connection->Read(bytes, size, false) == ConnectionResult::Success && bytes && size > 0 &&
        EnsureCapacity(*entry.reply, size)) {
        entry.reply->Feed(bytes->data(), size);
    }
}

// False as well before CheckSent has made the parser.
bool CMessageCommonBase::IsWholeReply(const DirectCandidate& entry) {
    return entry.reply && entry.reply->IsDone() && !entry.reply->IsFailed();
}

bool CMessageCommonBase::OpenReply(const Item& recipient, const DirectCandidate& entry, Json::Value& reply,
                                   std::string& error) {
    if (!IsWholeReply(entry) || entry.reply->GetContentType() != "json") {
        return false;
    }
    // Only the recipient may accept or refuse what was sent to it.
    if (!m_senderCheck.CheckReply(recipient, session::PacketOf(*entry.reply, false))) {
        error = "reply not verified";
        return false;
    }
    // A body that is valid JSON but not an object, such as an array, is refused. The error text
    // stays untouched in this case, and the reply should be used only after true.
    return ParseBuffer(m_client, *entry.reply, reply) == 0 && reply.isObject();
}

int CMessageCommonBase::ElapsedMs() const {
    return static_cast<int>(GetTickCount64Ms() - m_startTick);
}

void CMessageCommonBase::Fail(const Item& recipient, DirectCandidate& entry, Failure failure) {
    // Logged before the state changes, so LogFailure still sees the state in which the entry
    // failed.
    LogFailure(recipient, entry, failure);
    entry.state = DirectCandidate::kFailed;
}
