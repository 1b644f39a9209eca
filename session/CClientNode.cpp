/*
 * Runs the client's side of the peer link: it starts and stops the dispatcher, passes link events
 * on to the client, and sorts incoming JSON commands by who sent them. OnCommand hands
 * status_update straight to its handler, then tries the dispatch account's route, then the table
 * for senders whose signature checks out. What is left goes to RefuseUnchecked, which may hold a
 * channel message until the channel has a key. Starting a run, swapping the UPnP client and
 * touching the held commands happen under m_lock, while stopping the link and logging dropped
 * commands happen outside it.
 */
#include "session/CClientNode.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "contacts/JsonValues.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CConnection.h"
#include "net/CDispatcher.h"
#include "net/CMiniUpnpClient.h"
#include "net/CPacketInfo.h"
#include "net/CPacketWriter.h"
#include "net/CServers.h"
#include "net/CUpnpThread.h"
#include "session/CommandMembers.h"
#include "session/EnvelopeBytes.h"

namespace {

constexpr const char* kSuccess = "{\"status\":\"success\"}";
// A held command older than this is dropped by the next purge.
constexpr std::int64_t kPendingLifetimeSeconds = 10;

}  // namespace

CClientNode::CClientNode(CClient* client, Services services)
    : m_client(client),
      m_services(std::move(services)),
      m_senderCheck(client),
      m_dispatcher(std::make_shared<CDispatcher>(client)),
      m_recentMessages(std::make_shared<RecentMessageCache>(kRecentWindowMs)) {}

// A worker still mapping must not report into a node that is going away.
CClientNode::~CClientNode() {
    DropDiscoveryWorker();
}

std::shared_ptr<IUpnpClient> CClientNode::NewUpnpClient() const {
    return std::make_shared<CMiniUpnpClient>();
}

bool CClientNode::Start(CQualityOfService* meter) {
    // Created before the lock is taken and declared before the guard. StartLocked swaps the
    // previous client into this variable, so that one is released only after m_lock is free again.
    std::shared_ptr<IUpnpClient> upnp = NewUpnpClient();
    THREAD_MISC::CGuard guard(m_lock);
    return StartLocked(meter, upnp);
}

// Held commands belong to the run they arrived in: a new run replays none of them.
bool CClientNode::StartLocked(CQualityOfService* meter, std::shared_ptr<IUpnpClient>& upnp) {
    m_pendingCommands.clear();
    m_hasPending = false;
    m_dispatcher->SetNetworkName(m_client->GetNetworkName());
    m_settings = m_client->GetSettings();
    // Kept for Restart, which has no meter of its own to pass.
    m_meter = meter;
    SocketServerStart start;
    start.userName = m_client->GetUsername();
    start.subscription = this;
    start.meter = meter;
    start.bindAddress = static_cast<std::uint32_t>(m_client->GetPortMappingState());
    start.relayToken = m_client->GetConnectionCookie();
    start.keyPair = m_client->GetRsa();
    const auto servers = m_client->GetServers();
    // Either source can demand TCP: the server list here or the user's setting below. The later
    // line combines the two with "or", so it cannot switch off what the servers asked for.
    start.tcpOnly = servers && servers->UsesDiscoveredAddress();
    // Without settings, the port and the keep-alive values stay as SocketServerStart initialises
    // them.
    if (m_settings) {
        start.udpPort = static_cast<std::uint16_t>(m_settings->GetClientListeningPort());
        start.supernodePeriod = m_settings->GetKeepAlive();
        start.supernodeExtraTime = m_settings->GetKeepAlive2();
        start.relayPeriod = m_settings->GetUdpKeepAlive();
        start.relayExtraTime = m_settings->GetUdpKeepAlive2();
        start.tcpOnly = start.tcpOnly || m_settings->GetUseOnlyTcp();
    }
    m_upnpClient.swap(upnp);
    return m_dispatcher->Start(start);
}

bool CClientNode::Stop() {
    // Has to come before the swap below, which leaves m_upnpClient empty.
    RemovePortMappings();
    std::shared_ptr<IUpnpClient> upnp;
    {
        THREAD_MISC::CGuard guard(m_lock);
        upnp.swap(m_upnpClient);
    }
    // Outside the lock: releasing the last owner unmaps what a stopped worker mapped but never reported.
    upnp.reset();
    // The link waits for its receiving thread, which may need the node lock to finish a command.
    return m_dispatcher->Stop();
}

// Stop runs before the guard is taken because it locks m_lock itself. Its result is not looked at,
// so a new run is started either way, with the meter of the last one.
bool CClientNode::Restart() {
    Stop();
    std::shared_ptr<IUpnpClient> upnp = NewUpnpClient();
    THREAD_MISC::CGuard guard(m_lock);
    return StartLocked(m_meter, upnp);
}

// Applies changed periods through the dispatcher without a new run. The values are read afresh
// from the client, not from m_settings, and with no settings the current periods stay.
void CClientNode::UpdateKeepAliveConfig() {
    const auto settings = m_client ? m_client->GetSettings() : nullptr;
    if (settings) {
        m_dispatcher->ResetKeepAlivePeriods(settings->GetKeepAlive(), settings->GetKeepAlive2(),
                                            settings->GetUdpKeepAlive(), settings->GetUdpKeepAlive2());
    }
}

void CClientNode::SetSupernodeAddresses(const CNetworkLocation& supernode, const CNetworkLocation& relay) {
    m_dispatcher->RestartSnKeepAlive(supernode);
    m_dispatcher->RestartRlKeepAlive(relay);
}

bool CClientNode::TakeDispatcherFlag() {
    return m_dispatcher->TakeAlReceived();
}

// This and the next three handlers turn each kind of link trouble into a different client call:
// lost, closed (sign in again), disconnected with its flag, and unresponsive (reconnect). Without
// a client the event is dropped.
void CClientNode::OnSupernodeLost() {
    if (m_client) {
        m_client->OnConnectionLost();
    }
}

void CClientNode::OnSupernodeClosed() {
    if (m_client) {
        m_client->RequestReSignIn();
    }
}

void CClientNode::OnDisconnected(bool flag) {
    if (m_client) {
        m_client->OnDisconnected(flag);
    }
}

void CClientNode::OnSupernodeUnresponsive() {
    if (m_client) {
        m_client->OnReconnectRequired();
    }
}

// With no service installed the caller's vector is left as it was, not cleared.
void CClientNode::GetMessageList(std::vector<int>& messageIds) {
    if (m_services.getMessageList) {
        messageIds = m_services.getMessageList();
    }
}

void CClientNode::PauseRelayKeepAlive() {
    m_dispatcher->PauseRelayKeepAlive();
}

void CClientNode::ResumeRelayKeepAlive() {
    m_dispatcher->ResumeRelayKeepAlive();
}

void CClientNode::ClosePipeSocket() {
    m_dispatcher->ClosePipeSocket();
}

void CClientNode::OnCommand(const std::shared_ptr<CConnection>& reply, const std::shared_ptr<CPacketInfo>& packet,
                            const Json::Value& command) {
    if (!m_client || !reply || !packet) {
        LogToClient(m_client, kLogError, L"ClientNode trivial check failure: %d-%d-%d", m_client ? 1 : 0, reply ? 1 : 0,
                    packet ? 1 : 0);
        return;
    }
    // JsonCpp does not allow a member lookup by name on an array or a plain value, so anything but
    // an object is replaced by the null value. A body such as [1,2] therefore fails the string
    // test below and is dropped without a reply.
    const Json::Value& nameValue = command.isObject() ? command["command"] : Json::Value::nullSingleton();
    if (!nameValue.isString() || nameValue.asString().empty()) {
        return;
    }
    const std::string name = nameValue.asString();
    // The body stays out of the log: logs travel in problem reports.
    LogTagToClient(m_client, L"COMMAND", kLogInfo, L"Received %s (%u bytes)", Utf8ToWide(name),
                   static_cast<unsigned>(packet->length));
    const Incoming in{reply, packet, command};
    if (IsEqualNoCaseA(name, "status_update")) {
        OnStatusUpdate(in);
        return;
    }
    const std::wstring sender = TrimSpaces(Utf8ToWide(packet->senderName));
    if (TryDispatchAccount(in, name, sender)) {
        return;
    }
    if (CheckSenderSignature(sender, *packet)) {
        const auto& table = SignedSenderTable();
        // A checked sender's command that the table lacks is ignored: no reply goes out, and it
        // does not fall through to RefuseUnchecked.
        if (const auto found = table.find(name); found != table.end()) {
            found->second(*this, in);
        }
        return;
    }
    RefuseUnchecked(in, name, sender);
}

// The result says whether the command is used up, not whether a handler ran. It is false only when
// there is no dispatch account or the sender does not bear its name.
bool CClientNode::TryDispatchAccount(const Incoming& in, const std::string& name, const std::wstring& sender) {
    const auto account = m_client->GetDispatchAccount();
    if (!account || !account->HasName(sender)) {
        return false;
    }
    if (!IsTrustedDispatchAccount(account, *in.packet)) {
        // Returning true ends the matter here. With false, OnCommand would go on to look the same
        // name up among the contacts.
        return true;
    }
    const auto& table = DispatchAccountTable();
    if (const auto found = table.find(name); found != table.end()) {
        // The fourth value, which OnCommand leaves out, lets a handler tell that the command came
        // by the dispatch account's route.
        found->second(*this, Incoming{in.reply, in.packet, in.command, true});
    }
    return true;
}

// Only the account the server configuration pins, when it pins one, speaks for the network.
bool CClientNode::IsTrustedDispatchAccount(const std::shared_ptr<BUDDY_::CItem>& account,
                                           const CPacketInfo& packet) const {
    const auto servers = m_client->GetServers();
    const std::string pinned = servers ? servers->GetDispatchAccountName() : std::string();
    // A pin that does not match refuses the account even over TLS. With no servers or an empty pin
    // this test falls away, and only the TLS or signature condition below decides.
    if (!pinned.empty() && !account->HasName(TrimSpaces(Utf8ToWide(pinned)))) {
        return false;
    }
    return packet.tls || CheckSignature(account, packet);
}

void CClientNode::OnDispatchAccountMessage(const Incoming& in) {
    // A missing on_behalf and a null one count alike: the message is acknowledged and goes no
    // further.
    if (!in.command.isMember("on_behalf") || in.command["on_behalf"].isNull()) {
        ReplySuccess(in);
        return;
    }
    OnMessage(in);
}

bool CClientNode::CheckSignature(const std::shared_ptr<BUDDY_::CItem>& item, const CPacketInfo& packet) const {
    return m_senderCheck.CheckSignature(item, packet);
}

// The packet's flag chooses where the sender is sought: multi-user items when set, buddies when
// not. A flagged packet from "echo" that fails the first search gets a second try with the buddy
// of that name.
bool CClientNode::CheckSenderSignature(const std::wstring& sender, const CPacketInfo& packet) const {
    const auto item = FindSender(sender, packet.c);
    return (item && CheckSignature(item, packet)) || CheckEchoSignature(sender, packet);
}

// The echo service signs its channel-flagged envelopes with the key of the contact "echo".
bool CClientNode::CheckEchoSignature(const std::wstring& sender, const CPacketInfo& packet) const {
    return packet.c && IsEqualNoCase(sender, L"echo") && CheckSignature(FindSender(L"echo", false), packet);
}

std::shared_ptr<BUDDY_::CItem> CClientNode::FindSender(const std::wstring& sender, bool multiUser) const {
    const auto list = m_client->GetBuddyList();
    if (!list || sender.empty()) {
        return nullptr;
    }
    return multiUser ? list->FindMultiUserItem(sender) : std::shared_ptr<BUDDY_::CItem>(list->FindBuddy(sender));
}

void CClientNode::RefuseUnchecked(const Incoming& in, const std::string& name, const std::wstring& sender) {
    const auto channel = in.packet->c ? FindSender(sender, true) : nullptr;
    const auto* keyHolder = dynamic_cast<const BUDDY_::CBuddy*>(channel.get());
    // True only for a channel that was found and has no key yet, so the signature could not be
    // judged at all. A channel that has a key and still failed the check is never held.
    const bool keyless = keyHolder && !keyHolder->GetPublicKey();
    if (in.packet->c && IsEqualNoCaseA(name, "message")) {
        LogToClient(m_client, kLogError, L"Can't check signature for the new channel message");
        if (keyless && IsHoldable(in)) {
            HoldChannelMessage(in, channel);
        }
    }
    if (keyless) {
        LogToClient(m_client, kLogError, L"Can't check signature: Channel %s doesn't have a key yet, skip cmd %s",
                    channel->GetName(), Utf8ToWide(name));
    } else {
        LogToClient(m_client, kLogError, L"Unknown sender or signature verification failed. Do not reply.");
    }
}

// What can be checked before the channel's key is known: the message is signed and names its id and codec. Anybody
// can send that much, so a held message is never replaced by a later one while it waits.
bool CClientNode::IsHoldable(const Incoming& in) {
    return !in.packet->signature.empty() && !session::TextMember(in.command, "message_id").empty() &&
           !session::TextMember(in.command, "codec").empty();
}

void CClientNode::HoldChannelMessage(const Incoming& in, const std::shared_ptr<BUDDY_::CItem>& channel) {
    LogToClient(m_client, kLogInfo, L"Channel %s doesn't have a key yet, put pending", channel->GetName());
    const std::int64_t now = GetUnixTime();
    auto held = std::make_shared<CPendingCommand>(CPendingCommand{in.reply, in.packet, in.command, now});
    THREAD_MISC::CGuard guard(m_lock);
    // One slot per channel key. A new slot starts out null and is filled below under the same
    // lock, which is why the purge can use each entry without a null test.
    auto& entry = m_pendingCommands[channel->GetKey()];
    // An entry gives way once it is more than 10 seconds old. If it arrived at 100, a message at
    // 110 is discarded (100 < 100 is false), while one at 111 takes its place (100 < 101). The
    // purge draws the same boundary.
    if (!entry || entry->arrival < now - kPendingLifetimeSeconds) {
        entry = std::move(held);
    }
    m_hasPending = true;
}

// Held commands go after their lifetime whatever the has-pending flag says, so that nothing stale lingers.
void CClientNode::PurgePendingCommands() {
    const std::int64_t now = GetUnixTime();
    // Collects the removed commands so that logging them, and releasing the connections and
    // packets they hold, happens after the lock is given up.
    std::vector<std::shared_ptr<CPendingCommand>> dropped;
    {
        THREAD_MISC::CGuard guard(m_lock);
        std::erase_if(m_pendingCommands, [&](const auto& entry) {
            if (entry.second->arrival >= now - kPendingLifetimeSeconds) {
                return false;
            }
            dropped.push_back(entry.second);
            return true;
        });
        m_hasPending = !m_pendingCommands.empty();
    }
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        LogToClient(m_client, kLogError, L"Destroying the outdated pending command");
    }
}

// Returns a copy taken under the lock, so a key may already have been purged by the time the
// caller uses it.
std::vector<std::string> CClientNode::PendingKeys() const {
    THREAD_MISC::CGuard guard(m_lock);
    std::vector<std::string> keys;
    for (const auto& entry : m_pendingCommands) {
        keys.push_back(entry.first);
    }
    return keys;
}

ConnectionResult CClientNode::CommandReply(const std::shared_ptr<CConnection>& reply, const std::string& text) {
    CPacketWriter writer("json", m_client->GetUsername(), m_client->GetNetworkName());
    // The address must be in the writer before the envelope is serialised from it. The connection
    // is dereferenced unchecked, relying on OnCommand having turned away a null one.
    session::AddressRoutedRequest(writer, m_client, *reply);
    const SharedBytes envelope = session::SerializeEnvelope(writer, text);
    if (!envelope) {
        return ConnectionResult::NetworkError;
    }
    return reply->SendShared(envelope, envelope->size(), true, false);
}

void CClientNode::ReplySuccess(const Incoming& in) {
    Reply(in, kSuccess);
}

// Aborts the connection whether or not the send worked, so a handler can answer a command once and
// must not use the connection afterwards.
void CClientNode::Reply(const Incoming& in, const std::string& text) {
    CommandReply(in.reply, text);
    in.reply->Abort();
}

void CClientNode::ReplyError(const Incoming& in, const std::string& error) {
    // JsonText has to supply the quotes and escaping, since none are added here: the error bad id
    // becomes {"error":"bad id"}.
    Reply(in, "{\"error\":" + BUDDY_::JsonText(error) + "}");
}
