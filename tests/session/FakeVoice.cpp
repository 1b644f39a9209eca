/*
 * Fakes the voice side of a client node: incoming messages, tunnels, outgoing messages and the
 * history records, all writing into one journal of texts. A test registers messages, tunnels and
 * recipients beforehand; the node then finds them by id or by contact. A tunnel owns a current
 * message, which CreateFromTunnel also registers under the tunnel's id and RenewInTunnel detaches
 * once packets were stored. Messages keep just enough state, a base index and a count of packets,
 * to answer the questions about nearness and loss. History records are pointers over an int that
 * holds the delivery status.
 */
#include "tests/session/FakeVoice.h"

#include <algorithm>

#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CItem.h"
#include "contacts/SameItem.h"
#include "foundation/Base64.h"
#include "foundation/vocabulary/TextConvert.h"
#include "tests/session/StandIn.h"

namespace test {

namespace {

// Packets further than this from a tunnel message's base start a new message.
constexpr std::uint32_t kNearPackets = 500;

}  // namespace

// The journal has its own lock and calls nobody back, so the fakes can write to it whether or not
// they hold their own mutex.
void Journal::Add(std::string entry) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> Journal::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

// Counts entries equal to the whole text; a part of an entry does not match.
std::size_t Journal::Count(const std::string& entry) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count(m_entries.begin(), m_entries.end(), entry));
}

FakeIncomingMessage::FakeIncomingMessage(std::shared_ptr<BUDDY_::CItem> contact, std::shared_ptr<Journal> journal)
    : m_contact(std::move(contact)), m_journal(std::move(journal)) {}

std::shared_ptr<MESSAGING::CMessageIn> FakeIncomingMessage::GetMessageIn() {
    // Built over the shared pointer to this message, so the object must already be owned by a
    // shared_ptr when this is called.
    return StandIn<MESSAGING::CMessageIn>(shared_from_this());
}

void FakeIncomingMessage::SetConnection(const std::shared_ptr<CConnection>& connection) {
    // Notes only whether there was a connection, not which one.
    m_journal->Add(connection ? "SetConnection" : "SetConnection null");
}

void FakeIncomingMessage::SetMessageId(const std::string& id) {
    m_journal->Add("SetMessageId " + id);
}

void FakeIncomingMessage::SetEid(const std::string& eid) {
    m_journal->Add("SetEid " + eid);
}

void FakeIncomingMessage::SetUid(const std::string& uid) {
    m_journal->Add("SetUid " + uid);
}

void FakeIncomingMessage::SetEmergencyId(const std::string& id) {
    m_journal->Add("SetEmergencyId " + id);
}

void FakeIncomingMessage::SetCodecName(const std::string& codec) {
    m_journal->Add("SetCodecName " + codec);
}

void FakeIncomingMessage::SetDuration(int duration) {
    m_journal->Add("SetDuration " + std::to_string(duration));
}

void FakeIncomingMessage::SetAuthor(const std::wstring& author) {
    m_journal->Add("SetAuthor " + WideToUtf8(author));
}

void FakeIncomingMessage::SetAuthorFullName(const std::wstring& fullName) {
    m_journal->Add("SetAuthorFullName " + WideToUtf8(fullName));
}

void FakeIncomingMessage::SetCodecHeader(const std::vector<std::uint8_t>& header) {
    // Takes the bytes as characters, so a header made of text can be read in the journal.
    m_journal->Add("SetCodecHeader " + std::string(header.begin(), header.end()));
}

// The real decipher refuses a key that is no base64 before it tries to unwrap it.
bool FakeIncomingMessage::SetupDecipher(const std::string& key, const std::shared_ptr<Crypt::CRsa>&) {
    m_journal->Add("SetupDecipher " + key);
    std::vector<std::uint8_t> bytes;
    // The result depends on the text alone; the RSA key is ignored and may be null.
    return Base64DecodeToBuffer(key.data(), key.size(), bytes);
}

void FakeIncomingMessage::SetTime(const plat::FILETIME& time) {
    m_journal->Add("SetTime " + std::to_string(time.value));
}

void FakeIncomingMessage::SetNotLive() {
    m_live = false;
    m_journal->Add("SetNotLive");
}

void FakeIncomingMessage::SetAddressee(const std::shared_ptr<BUDDY_::CItem>& user) {
    // Kept in a member as well, because the journal holds only the name.
    addressee = user;
    m_journal->Add("SetAddressee " + (user ? WideToUtf8(user->GetName()) : std::string("none")));
}

void FakeIncomingMessage::SetAttachedItem(const std::shared_ptr<BUDDY_::CItem>& subChannel) {
    attached = subChannel;
    // Tells only whether there is a sub-channel; the item itself is found in the member.
    m_journal->Add(subChannel ? "SetAttachedItem" : "SetAttachedItem none");
}

void FakeIncomingMessage::SetCrosslink(const std::shared_ptr<CCrosslinkMsgDetails>& details) {
    // The details are used without a check, so they must not be null.
    m_journal->Add("SetCrosslink " + details->GetLinkId() + " " + WideToUtf8(details->GetOriginalSender()) + " " +
                   WideToUtf8(details->GetCompanyName()) + " " + details->GetCompanyLogo());
}

bool FakeIncomingMessage::IsNearPacket(std::uint32_t index) const {
    if (!hasBase) {
        return true;
    }
    // Subtracts the smaller from the larger, since the unsigned difference would wrap otherwise.
    // With a base of 1000 the indexes 501 to 1499 are near, while 500 and 1500 are not.
    return (index > base ? index - base : base - index) < kNearPackets;
}

// The first packet sets the base and is accepted; the base then stays. After a first index of 10,
// packet 12 is accepted and packet 9 is not.
bool FakeIncomingMessage::OnTunnelPacketNumber(std::uint32_t index) {
    if (!hasBase) {
        hasBase = true;
        base = index;
    }
    return index >= base;
}

void FakeIncomingMessage::ProcessBuffer(const SharedBytes& payload, std::size_t length, std::uint32_t index,
                                        std::uint64_t, int duration) {
    // Counts calls, so a packet delivered twice or without a payload counts too; GetMissingPercent
    // and RenewInTunnel rely on this number.
    ++stored;
    // The length must not exceed the payload's size, as the range is not checked.
    const std::string bytes = payload ? std::string(payload->begin(), payload->begin() + length) : std::string();
    m_journal->Add("ProcessBuffer " + std::to_string(index) + " " + bytes + " " + std::to_string(duration));
}

// As the message library rounds it: to the nearest whole per cent.
int FakeIncomingMessage::GetMissingPercent(std::uint32_t size) const {
    // Also keeps a size of 0 away from the division below.
    if (stored == 0 || size == 0) {
        return 100;
    }
    // Widened to 64 bits so that the multiplication by 200 below cannot overflow.
    const std::int64_t missing = std::int64_t{size} - stored;
    // Doubling both parts and adding the size rounds to the nearest per cent in whole numbers.
    // With 7 of 8 packets stored, 1 is missing: (200 + 8) / 16 gives 13 for the exact 12.5.
    return static_cast<int>((missing * 200 + size) / (2 * std::int64_t{size}));
}

void FakeIncomingMessage::SetHistoryItem(const std::shared_ptr<CHistoryItem>& item) {
    m_record = item;
    m_journal->Add("SetHistoryItem");
}

FakeTunnel::FakeTunnel(std::shared_ptr<FakeIncomingMessage> current, std::shared_ptr<Journal> journal)
    : m_current(std::move(current)), m_journal(std::move(journal)) {}

std::shared_ptr<IncomingMessage> FakeTunnel::RenewInTunnel(const std::string& uid) {
    m_journal->Add("RenewInTunnel " + uid);
    // A message without packets is left in place and nothing is detached, so a repeated
    // announcement does not produce empty messages.
    if (m_current->stored == 0) {
        return nullptr;
    }
    // The old message goes to the caller with its packets, while the tunnel continues with a fresh
    // one for the same contact.
    auto detached = m_current;
    m_current = std::make_shared<FakeIncomingMessage>(detached->GetContact(), m_journal);
    m_current->tunnel = true;
    return detached;
}

void FakeTunnel::OnKeepAliveReceived() {
    m_journal->Add("OnKeepAliveReceived");
}

std::shared_ptr<MESSAGING::CMessageOut> FakeOutgoingMessage::GetMessageOut() {
    return StandIn<MESSAGING::CMessageOut>(shared_from_this());
}

FakeVoiceMessages::FakeVoiceMessages(std::shared_ptr<Journal> journal) : m_journal(std::move(journal)) {}

std::vector<std::shared_ptr<FakeIncomingMessage>> FakeVoiceMessages::Created() const {
    std::lock_guard lock(m_mutex);
    return m_created;
}

std::shared_ptr<FakeIncomingMessage> FakeVoiceMessages::AddMessage(const Item& contact, const std::string& id,
                                                                   bool tunnel) {
    auto message = std::make_shared<FakeIncomingMessage>(contact, m_journal);
    message->tunnel = tunnel;
    std::lock_guard lock(m_mutex);
    // A message already registered under this id is replaced.
    m_messages[id] = message;
    return message;
}

std::shared_ptr<FakeTunnel> FakeVoiceMessages::AddTunnel(const Item& contact, const std::string& id) {
    auto current = std::make_shared<FakeIncomingMessage>(contact, m_journal);
    current->tunnel = true;
    auto tunnel = std::make_shared<FakeTunnel>(current, m_journal);
    std::lock_guard lock(m_mutex);
    // Keyed by the contact, so each contact has at most one tunnel; the id is stored beside it.
    // The current message cannot be found by id until CreateFromTunnel registers it.
    m_tunnels[contact->GetKey()] = {id, tunnel};
    return tunnel;
}

void FakeVoiceMessages::AddOutgoing(const Item& recipient, const std::string& id,
                                    std::shared_ptr<FakeOutgoingMessage> message) {
    std::lock_guard lock(m_mutex);
    m_outgoing.push_back({recipient, id, std::move(message)});
}

std::shared_ptr<IncomingMessage> FakeVoiceMessages::CreateMessageIn(const Item& item,
                                                                    const std::shared_ptr<CDispatcher>& link) {
    m_journal->Add(link ? "CreateMessageIn" : "CreateMessageIn without link");
    auto message = std::make_shared<FakeIncomingMessage>(item, m_journal);
    std::lock_guard lock(m_mutex);
    // The setting is copied at creation, so a later change of it does not reach this message.
    message->codecHeaderUsable = m_codecHeadersUsable;
    // Numbered and appended under one lock, so the numbers follow the order of the created list.
    // The message is not registered under an id here, so FindMessage does not return it yet.
    message->number = m_nextNumber++;
    m_created.push_back(message);
    return message;
}

std::shared_ptr<IncomingMessage> FakeVoiceMessages::FindMessage(const std::string& id) {
    std::lock_guard lock(m_mutex);
    const auto found = m_messages.find(id);
    return found == m_messages.end() ? nullptr : found->second;
}

std::shared_ptr<IncomingMessage> FakeVoiceMessages::FindMessage(const Item& item, const std::string& id) {
    std::lock_guard lock(m_mutex);
    const auto found = m_messages.find(id);
    // The id alone is not enough: the message must belong to the same contact. A null item or a
    // message without a contact finds nothing.
    const bool same = found != m_messages.end() && item && found->second->GetContact() &&
                      BUDDY_::IsSameItem(*item, *found->second->GetContact());
    return same ? found->second : nullptr;
}

VoiceMessages::Item FakeVoiceMessages::FindTunnelContact(const std::string& id) {
    std::lock_guard lock(m_mutex);
    // Searches all tunnels, because the map is keyed by contact and the id is part of the value.
    for (const auto& [key, tunnel] : m_tunnels) {
        if (tunnel.first == id) {
            return tunnel.second->Current()->GetContact();
        }
    }
    return nullptr;
}

// The sender's tunnel, when the packet names the id it announced, turns its current message into a registered one.
std::shared_ptr<IncomingMessage> FakeVoiceMessages::CreateFromTunnel(const Item& sender, const std::string& id,
                                                                     std::uint32_t index) {
    m_journal->Add("CreateFromTunnel " + id + " " + std::to_string(index));
    std::lock_guard lock(m_mutex);
    // A null sender is treated like one without a tunnel.
    const auto found = sender ? m_tunnels.find(sender->GetKey()) : m_tunnels.end();
    if (found == m_tunnels.end() || found->second.first != id) {
        return nullptr;
    }
    // The same object is now both the registered message and the tunnel's current one, until
    // RenewInTunnel replaces the latter.
    m_messages[id] = found->second.second->Current();
    return m_messages[id];
}

bool FakeVoiceMessages::HoldEarlyPacket(const std::string& id, std::uint32_t index, const SharedBytes&, std::size_t,
                                        int) {
    std::lock_guard lock(m_mutex);
    // The room is a countdown: with room for 2, two packets are held and the third is refused. The
    // bytes are not kept, only the id and the index are noted.
    if (m_earlyRoom == 0) {
        m_journal->Add("HoldEarlyPacket refused " + id);
        return false;
    }
    --m_earlyRoom;
    m_journal->Add("HoldEarlyPacket " + id + " " + std::to_string(index));
    return true;
}

std::shared_ptr<IncomingTunnel> FakeVoiceMessages::FindInTunnel(const Item& item) {
    std::lock_guard lock(m_mutex);
    const auto found = item ? m_tunnels.find(item->GetKey()) : m_tunnels.end();
    return found == m_tunnels.end() ? nullptr : found->second.second;
}

void FakeVoiceMessages::RemoveInTunnel(const Item& item) {
    // Noted even when the contact has no tunnel; erasing a missing key does nothing. The item must
    // not be null.
    m_journal->Add("RemoveInTunnel " + WideToUtf8(item->GetName()));
    std::lock_guard lock(m_mutex);
    m_tunnels.erase(item->GetKey());
}

void FakeVoiceMessages::CollectRecipients(std::vector<Item>& recipients) {
    std::lock_guard lock(m_mutex);
    for (const auto& outgoing : m_outgoing) {
        // Appends to what the caller passed in. A contact with two outgoing messages appears
        // twice.
        recipients.push_back(outgoing.recipient);
    }
}

std::shared_ptr<OutgoingMessage> FakeVoiceMessages::FindMessageOut(const Item& item, const std::string& id) {
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_outgoing.begin(), m_outgoing.end(), [&](const Outgoing& outgoing) {
        // An empty id matches any message to the contact, and the one added first wins.
        return BUDDY_::IsSameItem(*outgoing.recipient, *item) && (id.empty() || outgoing.id == id);
    });
    return found == m_outgoing.end() ? nullptr : found->message;
}

void FakeVoiceMessages::RemoveContactFromMessage(const std::shared_ptr<OutgoingMessage>&, const Item& item) {
    // Only noted: the outgoing list stays as it is, so FindMessageOut still finds the message
    // afterwards.
    m_journal->Add("RemoveContactFromMessage " + WideToUtf8(item->GetName()));
}

FakeVoiceHistory::FakeVoiceHistory(std::shared_ptr<Journal> journal) : m_journal(std::move(journal)) {}

VoiceHistory::Record FakeVoiceHistory::NewRecord() {
    auto status = std::make_shared<int>(0);
    std::lock_guard lock(m_mutex);
    // The fake holds the number too, not only the record handed out.
    m_statuses.push_back(status);
    return StandIn<CHistoryItem>(status);
}

VoiceHistory::Record FakeVoiceHistory::AddRecord(const std::string& key, const std::string& uid) {
    // NewRecord locks the same mutex itself, so it has to return before the lock is taken here.
    auto record = NewRecord();
    std::lock_guard lock(m_mutex);
    m_byUid[key + "/" + uid] = record;
    return record;
}

int FakeVoiceHistory::Status(const Record& item) const {
    std::lock_guard lock(m_mutex);
    // Reads the int behind the record, so the record must come from NewRecord and must not be
    // null.
    return *static_cast<const int*>(static_cast<const void*>(item.get()));
}

VoiceHistory::Record FakeVoiceHistory::BeginInMessage(const std::shared_ptr<IncomingMessage>&) {
    m_journal->Add("BeginInMessage");
    // Each call gives a new record with status 0 that is not filed under a uid, so FindItemByUid
    // does not return it.
    return NewRecord();
}

VoiceHistory::Record FakeVoiceHistory::FindItemByUid(const std::string& key, const std::string& uid) {
    std::lock_guard lock(m_mutex);
    const auto found = m_byUid.find(key + "/" + uid);
    return found == m_byUid.end() ? nullptr : found->second;
}

void FakeVoiceHistory::ClearStoredVoice(const Record&) {
    m_journal->Add("ClearStoredVoice");
}

void FakeVoiceHistory::MarkReceiving(const Record&) {
    m_journal->Add("MarkReceiving");
}

void FakeVoiceHistory::ClearInUse(const Record&) {
    m_journal->Add("ClearInUse");
}

void FakeVoiceHistory::SetDeliveryStatus(const Record& item, int status) {
    m_journal->Add("SetDeliveryStatus " + std::to_string(status));
    // Status reads the number under the same mutex, so a test may ask for it while the node
    // writes.
    std::lock_guard lock(m_mutex);
    *static_cast<int*>(static_cast<void*>(item.get())) = status;
}

}  // namespace test
