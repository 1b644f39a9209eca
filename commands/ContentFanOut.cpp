/*
 * Sends one piece of content to several addresses of a recipient at once and settles on the first
 * success. The first step picks the addresses, builds the body and makes the requests; that step
 * and the later ones poll them until one succeeds or none is left. Subclasses supply the body, the
 * requests and the rule on retries through the primary location. PrepareAttempt has to run before
 * the first step, because the choice of addresses is made there and not repeated.
 */
#include "commands/ContentFanOut.h"

#include <fmt/printf.h>
#include "client/CClient.h"
#include "commands/CNetworkSendContentAttempt.h"
#include "contacts/CBuddy.h"
#include "contacts/LocationFilter.h"
#include "foundation/CUserSettingsWin32.h"

#include "foundation/ClientLog.h"
#include "net/CDispatcher.h"
#include "session/CommandLogText.h"

namespace {

// A UDP location of these weights is tried through the supernode's pipe as well.
bool WantsTcpCopy(const CNetworkLocation& location) {
    // Both bounds count: UDP weights 11 and 40 get a copy, 10 and 41 do not. A location that is
    // already TCP never does.
    return !location.tcp && location.rank >= 11 && location.rank <= 40;
}

CNetworkLocation TcpCopy(const CNetworkLocation& location) {
    CNetworkLocation copy = location;
    copy.tcp = true;
    copy.relayed = true;
    return copy;
}

bool ServerHistory(CClient* client) {
    const auto settings = client->GetSettings();
    return settings && settings->GetServerHistory();
}

}  // namespace

ContentFanOut::ContentFanOut(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string eid,
                             std::shared_ptr<CHistoryItem> historyItem, std::int64_t sts, commands::Services services,
                             std::unique_ptr<IConsequence> callback, const wchar_t* kind, const wchar_t* tag)
    : CNetworkJobWithCB(std::move(callback)),
      m_client(client),
      m_recipient(std::move(recipient)),
      m_eid(std::move(eid)),
      m_historyItem(std::move(historyItem)),
      m_sts(sts),
      m_services(std::move(services)),
      m_kind(kind),
      m_tag(tag) {}

ContentFanOut::~ContentFanOut() = default;

void ContentFanOut::PrepareAttempt(bool again, CClient* client, std::span<const std::uint8_t> contentKey) {
    if (again) {
        SetUseAlternate();
    }
    // While the history is not kept on the server, the key is left as it was, not cleared.
    if (ServerHistory(client)) {
        SetContentKey(contentKey);
    }
}

void ContentFanOut::Step() {
    // A finished job ignores further steps, so its end is not reported twice.
    if (IsDone()) {
        return;
    }
    if (!m_started) {
        m_started = true;
        Begin();
    }
    for (auto attempt = m_attempts.begin(); attempt != m_attempts.end(); ++attempt) {
        (*attempt)->Poll();
        if ((*attempt)->HasSucceeded()) {
            End(true);
            return;
        }
        if ((*attempt)->HasFailed()) {
            // Erasing invalidates the iterator, so the loop has to stop here. At most one failure
            // is dropped per step, and the requests behind it are polled at the next one.
            m_attempts.erase(attempt);
            break;
        }
    }
    // This also catches a first step that found no address: Begin() made no request, so the job
    // ends with 33 in that same step.
    if (m_attempts.empty()) {
        End(false);
    }
}

void ContentFanOut::Begin() {
    std::wstring logText;
    const std::vector<CNetworkLocation> addresses = ChooseAddresses(logText);
    const std::wstring name = m_recipient ? m_recipient->GetName() : std::wstring();
    if (addresses.empty()) {
        LogToClient(m_client, kLogError, L"%s: no locations for contact %s", m_tag, name);
        return;
    }
    // The body has to be built after the addresses are chosen, because that choice sets
    // m_viaAlternate, which Address() hands to the body.
    m_body = BuildBody();
    const auto link = m_client->GetSocketDispatcher();
    // One id is drawn for the whole fan-out, so all its requests carry the same one; it is empty
    // without a dispatcher.
    const std::string sendId = link ? link->NewRequestId() : std::string();
    LogToClient(m_client, kLogInfo, L"%s", logText);
    for (const CNetworkLocation& address : addresses) {
        m_attempts.push_back(MakeAttempt(address, sendId));
    }
}

std::vector<CNetworkLocation> ContentFanOut::ChooseAddresses(std::wstring& logText) {
    auto* buddy = dynamic_cast<BUDDY_::CBuddy*>(m_recipient.get());
    // A recipient that is not a CBuddy gets no address, so its job fails without a request.
    if (!buddy) {
        return {};
    }
    const std::wstring name = buddy->GetName();
    const int status = buddy->GetStatusCode();
    CNetworkLocation primary;
    // Statuses 0, 7 and 1 are tested before the retry flag, so with them even a retry goes to the
    // full list of locations below.
    if (status == 0 || status == 7) {
        logText = fmt::sprintf(L"Can't send %s to %s : offline status", m_kind, name);
    } else if (status == 1) {
        logText = fmt::sprintf(L"Begin %s sending through offline location ", m_kind);
    } else if (m_useAlternate && !ForbidsAlternate() && (primary = buddy->GetPrimaryLocation()).IsUsable()) {
        // The primary location is fetched last, only for a retry the recipient does not forbid; an
        // unusable one falls through to the full list.
        m_viaAlternate = true;
        logText = fmt::sprintf(L"Begin %s sending through alternate location ", m_kind);
    } else {
        logText = fmt::sprintf(L"Begin %s sending directly at ", m_kind);
    }
    if (m_viaAlternate) {
        logText += session::LocationLogText(primary);
        if (WantsTcpCopy(primary)) {
            return {primary, TcpCopy(primary)};
        }
        return {primary};
    }
    std::vector<CNetworkLocation> addresses = buddy->GetLocations();
    if (ServerHistory(m_client)) {
        // Ordering comes before the copies are made, so the copies follow the order it leaves.
        OrderLocations(addresses, *buddy);
    }
    // The count is taken before copies are appended, so the loop visits only the recipient's own
    // locations. With UDP weight 20, TCP weight 20 and UDP weight 50, only the first is copied,
    // giving four addresses.
    const std::size_t own = addresses.size();
    for (std::size_t at = 0; at < own; ++at) {
        if (WantsTcpCopy(addresses[at])) {
            addresses.push_back(TcpCopy(addresses[at]));
        }
    }
    for (const CNetworkLocation& address : addresses) {
        logText += session::LocationLogText(address);
        logText += L";";
    }
    return addresses;
}

// The item's result and its owner are told before the job counts as done, so that whoever waits for the job sees
// them.
void ContentFanOut::End(bool delivered) {
    OnDone(delivered);
    if (delivered) {
        FinishOk();
    } else {
        Finish(kNoLocationAccepted);
    }
}

void ContentFanOut::OnDone(bool delivered) {
    if (m_services.setSentResult && m_historyItem) {
        m_services.setSentResult(m_historyItem, delivered);
    }
}

commands::ContentAddress ContentFanOut::Address() const {
    // Without the service or a history item the uid is empty.
    std::string uid = m_services.uniqueServerId && m_historyItem ? m_services.uniqueServerId(m_historyItem) : "";
    return {m_recipient, m_eid, std::move(uid), m_sts, m_viaAlternate};
}

bool ContentFanOut::RecipientHasFeature1() const {
    const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(m_recipient.get());
    return buddy && buddy->HasFeature1();
}
