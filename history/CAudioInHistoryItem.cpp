/*
 * Carries a received voice message between its four forms: network message, history row, JSON
 * object and the names shown to the user. The kind of message hangs on m_author: when it is empty,
 * m_from is the contact who spoke; otherwise m_from is the channel and m_author the speaker.
 * Titles, search, contact matching and name lookup branch on this, directly or through IsChannel.
 * The audio itself and the common fields are left to the base class, which each store or load step
 * calls alongside its own fields.
 */
#include "history/CAudioInHistoryItem.h"

#include "contacts/CBuddy.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CCrosslinkMsgDetails.h"
#include "foundation/CLock.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/EntryColumns.h"
#include "history/ItemJson.h"
#include "history/ItemText.h"
#include "history/ParticipantCollector.h"
#include "history/sqlite/SQLiteStatement.h"

// The other constructor delegates here, so an item read from a store and a new one are both marked
// as incoming.
CAudioInHistoryItem::CAudioInHistoryItem(THREAD_MISC::CLock* itemLock) : CAudioHistoryItem(itemLock) {
    SetIncoming(true);
}

CAudioInHistoryItem::CAudioInHistoryItem(THREAD_MISC::CLock* itemLock, const IncomingVoiceDetails& message)
    : CAudioInHistoryItem(itemLock) {
    // The message's details go in after the new-message setup, so the time and codec it carries
    // are the ones that stay.
    InitNewMessage();
    TakeMessageDetails(message);
}

void CAudioInHistoryItem::CollectParticipants(history::ParticipantCollector& participants) const {
    // Only the contact or channel id is reported; the speaker in a channel is known here by name
    // alone.
    participants.Add(m_fromId);
}

bool CAudioInHistoryItem::ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) {
    WriteAudioJson(object, payloadFile);
    object.AddText("from", WideToUtf8(m_from));
    // "from" is written even when empty, while these optional fields are left out. A direct
    // message therefore has no "author" key.
    history::AddWideTextUnlessEmpty(object, "from_fn", m_fromDisplayName);
    history::AddTextUnlessEmpty(object, "fid", m_fromId);
    history::AddWideTextUnlessEmpty(object, "author", m_author);
    history::AddWideTextUnlessEmpty(object, "afn", m_authorDisplayName);
    object.AddText("type", "ai");
    return true;
}

void CAudioInHistoryItem::BindInsert(Kompex::SQLiteStatement& statement) const {
    using namespace history;
    statement.BindInteger(ParameterOf(kColType), static_cast<int>(HistoryItemType::AudioIn));
    BindCommonFields(statement);
    // Derived from m_author, so the flag and the author column in one row agree.
    statement.BindFlag(ParameterOf(kColChannel), IsChannel());
    // A received message has exactly one contact, so this is constant; the outgoing item works it
    // out from its recipients.
    statement.BindFlag(ParameterOf(kColContactSingle), true);
    statement.BindText(ParameterOf(kColContact), WideToUtf8(m_from));
    statement.BindText(ParameterOf(kColContactId), m_fromId);
    statement.BindText(ParameterOf(kColContactDisplayName), WideToUtf8(m_fromDisplayName));
    statement.BindText(ParameterOf(kColAuthorInChannel), WideToUtf8(m_author));
    statement.BindText(ParameterOf(kColAuthorInChannelDisplayName), WideToUtf8(m_authorDisplayName));
    BindAudioColumns(statement);
}

void CAudioInHistoryItem::LoadFromRow(const Kompex::SQLiteStatement& row) {
    using namespace history;
    LoadCommonFields(row);
    m_from = Utf8ToWide(row.GetColumnString(kColContact));
    m_fromId = row.GetColumnString(kColContactId);
    m_fromDisplayName = Utf8ToWide(row.GetColumnString(kColContactDisplayName));
    m_author = Utf8ToWide(row.GetColumnString(kColAuthorInChannel));
    m_authorDisplayName = Utf8ToWide(row.GetColumnString(kColAuthorInChannelDisplayName));
    LoadAudioColumns(row);
}

bool CAudioInHistoryItem::FromJson(const Json::Value& object) {
    if (!ReadAudioJson(object)) {
        return false;
    }
    history::ReadJsonWideText(object["from"], m_from);
    history::ReadJsonWideText(object["from_fn"], m_fromDisplayName);
    history::ReadJsonWideText(object["author"], m_author);
    history::ReadJsonWideText(object["afn"], m_authorDisplayName);
    history::ReadJsonText(object["fid"], m_fromId);
    // An object that names neither a contact nor an author is refused. Fields may already have
    // been filled by then, so an item for which this returned false should not be used.
    if (m_from.empty() && m_author.empty()) {
        return false;
    }
    RecomputeLegacyRecentId(true);
    return true;
}

bool CAudioInHistoryItem::IsEmpty() const {
    return HasNoAudioData();
}

// The stored names are tried first, then the crosslink details. The name list is consulted last,
// for the speaker in a channel or else the contact, so that lookup is skipped when a stored name
// already matches.
bool CAudioInHistoryItem::MatchesText(const std::wstring& text, const ContactNames& names) const {
    using history::ContainsUpper;
    if (ContainsUpper(m_from, text) || (!m_author.empty() && ContainsUpper(m_author, text)) ||
        (!m_authorDisplayName.empty() && ContainsUpper(m_authorDisplayName, text))) {
        return true;
    }
    if (GetCrosslinkDetails() && GetCrosslinkDetails()->MatchesText(text)) {
        return true;
    }
    return ContainsUpper(history::DisplayNameOf(names, m_author.empty() ? m_from : m_author), text);
}

bool CAudioInHistoryItem::BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const {
    // No contact means no filter, so the item belongs.
    if (!contact) {
        return true;
    }
    // The kinds must agree before the names count: a message from the channel "Ops" is not listed
    // under a user called "Ops". Case is ignored in the name.
    return contact->IsMultiUser() == IsChannel() && IsEqualNoCase(m_from, contact->GetName());
}

// A direct message shows just the contact. In a channel the speaker comes first: speaker "Bob" in
// channel "Ops" gives "Bob > Ops", with the channel's display name used when there is one.
std::wstring CAudioInHistoryItem::GetTitle(const ContactNames& names) const {
    if (m_author.empty()) {
        return history::DisplayNameOf(names, m_from);
    }
    return history::ShownAuthorName(GetCrosslinkDetails().get(), m_authorDisplayName, m_author, names) + L" > " +
           (m_fromDisplayName.empty() ? m_from : m_fromDisplayName);
}

std::wstring CAudioInHistoryItem::GetAuthorName() const {
    return m_author.empty() ? m_from : m_author;
}

// Falls back in two steps: the author's display name, then the author, then m_from for a direct
// message.
std::wstring CAudioInHistoryItem::GetAuthorDisplayName() const {
    return m_authorDisplayName.empty() ? GetAuthorName() : m_authorDisplayName;
}

const std::wstring& CAudioInHistoryItem::GetContactName() const {
    return m_from;
}

const std::wstring& CAudioInHistoryItem::GetContactDisplayName() const {
    return m_fromDisplayName;
}

bool CAudioInHistoryItem::IsChannel() const {
    return !m_author.empty();
}

std::string CAudioInHistoryItem::GetContactId() const {
    return m_fromId;
}

// Fills in only a display name that is still empty, so a name that came with the message is kept.
// The id step comes first because the direct case below looks the contact up by m_fromId. A
// channel's speaker has no stored id and is looked up by name instead.
void CAudioInHistoryItem::ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) {
    ResolveOwnContactId(contacts, m_from, m_fromId);
    if (!m_author.empty()) {
        if (m_authorDisplayName.empty()) {
            if (auto author = contacts.FindBuddy(m_author)) {
                m_authorDisplayName = author->GetDisplayName();
            }
        }
    } else if (m_fromDisplayName.empty()) {
        if (auto contact = contacts.FindByKey(m_fromId)) {
            m_fromDisplayName = contact->GetDisplayName();
        }
    }
}

void CAudioInHistoryItem::TakeMessageDetails(const IncomingVoiceDetails& message) {
    SetTime(message.time);
    SetCodec(message.codecName);
    // The author is taken only together with a named sender. Otherwise a new item could count as a
    // channel message without having a channel name.
    if (message.sender && !message.sender->GetName().empty()) {
        m_from = message.sender->GetName();
        m_fromId = message.sender->GetKey();
        m_fromDisplayName = message.sender->GetDisplayName();
        m_author = message.author;
    }
    if (message.crosslink) {
        SetCrosslinkDetails(message.crosslink);
    }
    m_authorDisplayName = message.authorDisplayName;
}

// The records are gathered in a local list and handed over in one call. The extra slot reserved is
// for the header, which adds no duration: a header and three packets of 60 ms make four records
// and 180 ms.
void CAudioInHistoryItem::TakeFinalPackets(const IncomingVoicePackets& message) {
    std::vector<AudioPacketRecord> packets;
    packets.reserve(message.packets.size() + 1);
    packets.push_back(message.header);
    std::uint32_t duration = 0;
    for (const AudioPacketRecord& packet : message.packets) {
        packets.push_back(packet);
        duration += packet.durationMs;
    }
    ReplacePackets(std::move(packets), duration);
}

// Testing and setting happen under one lock, so of two threads calling at once only one gets true.
// The flag is not stored, so an item read back starts with it cleared.
bool CAudioInHistoryItem::TestAndSetReceiptSent() {
    THREAD_MISC::CGuard guard(ItemLock());
    const bool first = !m_receiptSent;
    m_receiptSent = true;
    return first;
}

void CAudioInHistoryItem::ClearReceiptSent() {
    THREAD_MISC::CGuard guard(ItemLock());
    m_receiptSent = false;
}
