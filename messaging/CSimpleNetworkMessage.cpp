#include "messaging/CSimpleNetworkMessage.h"

#include <json/value.h>

#include "app/CClient.h"
#include "contacts/CItem.h"
#include "foundation/ClientLog.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageBase.h"
#include "net/CDispatcher.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CProtocolParser.h"
#include "net/CUdpConnectionWin32.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "session/EnvelopeBytes.h"
#include "session/SenderCheck.h"

namespace {

bool IsStarted(ConnectionResult result) {
    return result == ConnectionResult::Success || result == ConnectionResult::InProgress;
}

std::wstring AddressText(const CNetworkLocation& location) {
    return Utf8ToWide(FormatAddress(location.address, location.rank, location.tcp, false));
}

std::shared_ptr<BUDDY_::CItem> RecipientOf(const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    return message ? message->GetRecipient() : nullptr;
}

std::vector<CNetworkLocation> LocationsOf(const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    return message ? std::vector<CNetworkLocation>{message->GetLocation()} : std::vector<CNetworkLocation>{};
}

}  // namespace

CSimpleNetworkMessage::CSimpleNetworkMessage(CClient* client, std::shared_ptr<MESSAGING::CMessageBase> message,
                                             std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)),
      m_client(client),
      m_socketDispatcher(client ? client->GetSocketDispatcher() : nullptr),
      m_recipient(RecipientOf(message)),
      m_target(CNetworkTarget::kRunning, m_recipient, LocationsOf(message), client && !client->IsTcpOnly()),
      m_message(std::move(message)) {}

void CSimpleNetworkMessage::Step() {
    if (IsDone() || m_target.GetState() != CNetworkTarget::kRunning) {
        return;
    }
    auto& entries = m_target.GetLocations();
    for (DirectCandidate& entry : entries) {
        StepEntry(entry);
    }
    std::erase_if(entries, [](const DirectCandidate& entry) { return entry.IsFinal(); });
    if (entries.empty()) {
        m_target.SetState(CNetworkTarget::kFinished);
        Finish(m_target.IsReached() ? 0 : 1);
    }
}

void CSimpleNetworkMessage::OnReply(bool, const std::string&) {}

// One entry may pass several states in one step: a send that completes at once is read at once.
void CSimpleNetworkMessage::StepEntry(DirectCandidate& entry) {
    if (entry.state == DirectCandidate::kNew) {
        Send(entry);
    }
    if (entry.state == DirectCandidate::kSent) {
        CheckSent(entry);
    }
    if (entry.state == DirectCandidate::kReading) {
        ReadReply(entry);
    }
    if (entry.state == DirectCandidate::kAnswered) {
        Accept(entry);
    }
}

void CSimpleNetworkMessage::Send(DirectCandidate& entry) {
    if (!entry.location.IsUsable()) {
        Fail(entry, L"Failed to send presetup [%s] (invalid location) to %s [%s]");
        return;
    }
    entry.connection = std::make_shared<CUdpConnectionWin32>(m_client, m_socketDispatcher);
    if (!m_socketDispatcher || !entry.connection->ConnectTo(entry.location)) {
        Fail(entry, L"Failed to send presetup [%s] (connect error) to %s [%s]");
        return;
    }
    const SharedBytes request = BuildRequest(entry);
    if (!request || !IsStarted(entry.connection->SendShared(request, request->size(), true, false))) {
        Fail(entry, L"Failed to send presetup [%s] (send error) to %s [%s]");
        return;
    }
    entry.state = DirectCandidate::kSent;
}

// Signed, neither compressed nor enciphered.
SharedBytes CSimpleNetworkMessage::BuildRequest(DirectCandidate& entry) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    session::AddressRequest(writer, m_client, *entry.connection);
    std::string route;
    m_client->GetOwnLocationText(route);
    writer.SetRt(route);
    return session::SerializeEnvelope(writer, m_body);
}

void CSimpleNetworkMessage::CheckSent(DirectCandidate& entry) {
    if (entry.connection->IsSendFailed()) {
        Fail(entry, L"Failed to send presetup [%s] (send failed) to %s [%s]");
        return;
    }
    if (!entry.connection->IsSendFinished()) {
        return;
    }
    entry.connection->SetTimeout(kReadTimeoutMs);
    SharedBytes bytes;
    std::size_t size = 0;
    const ConnectionResult result = entry.connection->Read(bytes, size, false);
    if (!IsStarted(result)) {
        Fail(entry, L"Failed to presetup [%s] (read error) to %s [%s]");
        return;
    }
    entry.state = DirectCandidate::kReading;
    if (result == ConnectionResult::Success && bytes && size > 0) {
        TakeReply(entry, bytes, size);
    }
}

void CSimpleNetworkMessage::ReadReply(DirectCandidate& entry) {
    if (entry.connection->IsReadFailed()) {
        Fail(entry, L"Failed to send presetup [%s] (read failed) to %s [%s]");
        return;
    }
    if (!entry.connection->IsReadOk()) {
        return;
    }
    SharedBytes bytes;
    std::size_t size = 0;
    if (entry.connection->Read(bytes, size, false) == ConnectionResult::Success && bytes && size > 0) {
        TakeReply(entry, bytes, size);
    }
}

void CSimpleNetworkMessage::TakeReply(DirectCandidate& entry, const SharedBytes& bytes, std::size_t size) {
    std::string error;
    if (ParseReply(bytes, size, error)) {
        entry.state = DirectCandidate::kAnswered;
        return;
    }
    Fail(entry, L"Can't send presetup [%s] (%s) to %s [%s]", Utf8ToWide(error.empty() ? "rejected" : error));
}

bool CSimpleNetworkMessage::ParseReply(const SharedBytes& bytes, std::size_t size, std::string& error) {
    CProtocolParser parser;
    if (!EnsureCapacity(parser, size) || !parser.Feed(bytes->data(), size) || !parser.IsDone() ||
        parser.GetContentType() != "json") {
        return false;
    }
    // Only the recipient may accept or refuse what was sent to it.
    if (!SenderCheck(m_client).CheckReply(m_recipient, session::PacketOf(parser, false))) {
        error = "reply not verified";
        return false;
    }
    Json::Value reply;
    if (ParseBuffer(m_client, parser, reply) != 0) {
        return false;
    }
    const Json::Value& status = reply["status"];
    const bool accepted = status.isString() && IsEqualNoCaseA(status.asString(), "success");
    if (const Json::Value& text = reply["error"]; !accepted && text.isString() && !text.asString().empty()) {
        error = text.asString();
    }
    OnReply(accepted, error);
    return accepted;
}

// The first accepting location counts; the link's address for it should be the one the message stored.
void CSimpleNetworkMessage::Accept(DirectCandidate& entry) {
    CNetworkLocation address;
    entry.connection->GetAddress(address);
    if (address.address.sin_addr.s_addr != entry.location.address.sin_addr.s_addr ||
        address.address.sin_port != entry.location.address.sin_port) {
        LogToClient(m_client, kLogError, L"Presetup logic error [%s] != [%s]", AddressText(address),
                    AddressText(entry.location));
    }
    m_target.SetReached();
}

void CSimpleNetworkMessage::Fail(DirectCandidate& entry, const wchar_t* format, const std::wstring& reason) {
    const std::wstring name = m_recipient ? m_recipient->GetName() : std::wstring();
    if (reason.empty()) {
        LogToClient(m_client, kLogError, format, Utf8ToWide(m_body), name, AddressText(entry.location));
    } else {
        LogToClient(m_client, kLogError, format, Utf8ToWide(m_body), reason, name, AddressText(entry.location));
    }
    entry.state = DirectCandidate::kFailed;
}
