/*
 * Drives one JSON command through a state machine per location. Each Step moves the entries as far
 * as they can go from kNew through kSent and kReading to kAnswered, drops the final ones, and
 * finishes the job when none is left. The body must be set before the first Step, because sending
 * reads m_body. m_answered marks any parsed reply, the target's reached flag only an acceptance;
 * the two together decide whether OnUnreached runs.
 */
#include "messaging/CSimpleNetworkMessage.h"

#include <json/value.h>

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/ClientLog.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageBase.h"
#include "net/CUdpConnectionWin32.h"

namespace {

std::wstring AddressText(const CNetworkLocation& location) {
    return Utf8ToWide(FormatAddress(location.address, location.rank, location.tcp, false));
}

std::shared_ptr<BUDDY_::CItem> RecipientOf(const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    return message ? message->GetRecipient() : nullptr;
}

// Without a message the list is empty, so a running job has nothing to send and ends with 1.
std::vector<CNetworkLocation> LocationsOf(const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    return message ? std::vector<CNetworkLocation>{message->GetLocation()} : std::vector<CNetworkLocation>{};
}

std::string IdOf(const std::shared_ptr<MESSAGING::CMessageBase>& message) {
    return message ? message->GetMessageId() : std::string();
}

}  // namespace

// The helpers read `message` before the last initializer moves it away. This relies on the bases
// being built first and on m_message being declared after m_recipient and m_target; reordering
// those members would hand the helpers an empty pointer.
CSimpleNetworkMessage::CSimpleNetworkMessage(CClient* client, std::shared_ptr<MESSAGING::CMessageBase> message,
                                             std::unique_ptr<IConsequence> callback)
    : CNetworkJobWithCB(std::move(callback)),
      CMessageCommonBase(client, client ? client->GetSocketDispatcher() : nullptr, IdOf(message), false),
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
    // Final entries are erased only after the loop, since erasing inside it would invalidate the
    // iteration.
    std::erase_if(entries, [](const DirectCandidate& entry) { return entry.IsFinal(); });
    if (entries.empty()) {
        m_target.SetState(CNetworkTarget::kFinished);
        const bool reached = m_target.IsReached();
        // A refusal has set m_answered, so it ends with 1 as well but without OnUnreached.
        if (!reached && !m_answered) {
            OnUnreached();
        }
        Finish(reached ? 0 : 1);
    }
}

void CSimpleNetworkMessage::OnReply(bool, const std::string&) {}

void CSimpleNetworkMessage::OnUnreached() {}

// One entry may pass several states in one step: a send that completes at once is read at once.
void CSimpleNetworkMessage::StepEntry(DirectCandidate& entry) {
    // These checks must stay in state order and must not become else-ifs: each one reads the state
    // that the call before it may have changed.
    if (entry.state == DirectCandidate::kNew) {
        SendToLocation(m_recipient, entry, m_body);
    }
    if (entry.state == DirectCandidate::kSent) {
        CheckSent(m_recipient, entry);
    }
    if (entry.state == DirectCandidate::kReading && TakeReply(m_recipient, entry)) {
        JudgeReply(entry);
    }
    if (entry.state == DirectCandidate::kAnswered) {
        Accept(entry);
    }
}

void CSimpleNetworkMessage::JudgeReply(DirectCandidate& entry) {
    std::string error;
    if (ParseReply(entry, error)) {
        entry.state = DirectCandidate::kAnswered;
        return;
    }
    // The reason is never empty here, so Log picks its four-argument form, which this format
    // needs.
    Log(entry, L"Can't send presetup [%s] (%s) to %s [%s]", Utf8ToWide(error.empty() ? "rejected" : error));
    entry.state = DirectCandidate::kFailed;
}

bool CSimpleNetworkMessage::ParseReply(const DirectCandidate& entry, std::string& error) {
    Json::Value reply;
    // A reply that does not open returns before m_answered is set, so OnReply is not told and the
    // job can still end in OnUnreached.
    if (!OpenReply(m_recipient, entry, reply, error)) {
        return false;
    }
    m_answered = true;
    const Json::Value& status = reply["status"];
    const bool accepted = status.isString() && IsEqualNoCaseA(status.asString(), "success");
    // A status of "failed" with error "busy" gives "busy"; with no error text it gives "rejected".
    // A missing or non-text status counts as a refusal.
    if (const Json::Value& text = reply["error"]; !accepted && text.isString() && !text.asString().empty()) {
        error = text.asString();
    } else if (!accepted) {
        error = "rejected";
    }
    OnReply(accepted, error);
    return accepted;
}

// The first accepting location counts; the link's address for it should be the one the message stored.
void CSimpleNetworkMessage::Accept(DirectCandidate& entry) {
    CNetworkLocation address;
    entry.connection->GetAddress(address);
    // A differing address or port is only logged; the acceptance still counts.
    if (address.address.sin_addr.s_addr != entry.location.address.sin_addr.s_addr ||
        address.address.sin_port != entry.location.address.sin_port) {
        LogToClient(Client(), kLogError, L"Presetup logic error [%s] != [%s]", AddressText(address),
                    AddressText(entry.location));
    }
    m_target.SetReached();
}

void CSimpleNetworkMessage::LogFailure(const Item&, const DirectCandidate& entry, Failure failure) {
    // Indexed by the numeric value of Failure, so the order must follow that enum and a new
    // enumerator needs its own line.
    static constexpr const wchar_t* kLines[] = {
        L"Failed to send presetup [%s] (invalid location) to %s [%s]",
        L"Failed to send presetup [%s] (connect error) to %s [%s]",
        L"Failed to send presetup [%s] (send error) to %s [%s]",
        L"Failed to send presetup [%s] (send failed) to %s [%s]",
        L"Failed to presetup [%s] (read error) to %s [%s]",
        L"Failed to send presetup [%s] (read failed) to %s [%s]",
    };
    Log(entry, kLines[static_cast<int>(failure)]);
}

// The format must take body, name and address, or body, reason, name and address when a reason is
// given.
void CSimpleNetworkMessage::Log(const DirectCandidate& entry, const wchar_t* format, const std::wstring& reason) {
    const std::wstring name = m_recipient ? m_recipient->GetName() : std::wstring();
    if (reason.empty()) {
        LogToClient(Client(), kLogError, format, Utf8ToWide(m_body), name, AddressText(entry.location));
    } else {
        LogToClient(Client(), kLogError, format, Utf8ToWide(m_body), reason, name, AddressText(entry.location));
    }
}
