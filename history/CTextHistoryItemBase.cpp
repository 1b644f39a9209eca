/*
 * Carries a text item between its three forms: the object in memory, a row of `Entries` and a JSON
 * object. An item starts as a text being sent, as a received one, or empty, to be filled by
 * `LoadFromRow` or `FromJson`; `BindInsert` and `ToJson` write it out again. Direction and the
 * channel flag steer much of this: together they decide whether an author is stored in the row,
 * and the direction alone picks the JSON keys for the peer. Both readers therefore settle the
 * direction before the fields that depend on it.
 */
#include "history/CTextHistoryItemBase.h"

#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CItem.h"
#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/EntryColumns.h"
#include "history/HistoryTime.h"
#include "history/ItemJson.h"
#include "history/ItemText.h"
#include "history/ParticipantCollector.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

// A text being sent starts at 4 and moves to 8 or 0xFF0000 in `SetSentResult`; a received one has
// 16 from the start.
constexpr std::uint32_t kStatusSending = 4;
constexpr std::uint32_t kStatusSent = 8;
constexpr std::uint32_t kStatusReceived = 16;
constexpr std::uint32_t kStatusFailed = 0xFF0000;
constexpr int kLowestAlertLevel = 1;
constexpr int kHighestAlertLevel = 3;

// Takes 64 bits so that a stored number can be tested before it is narrowed to `int`.
bool IsAlertLevel(std::int64_t level) {
    return level >= kLowestAlertLevel && level <= kHighestAlertLevel;
}

}  // namespace

CTextHistoryItemBase::CTextHistoryItemBase(HistoryItemType type, int alertLevel)
    : m_type(type), m_alertLevel(alertLevel) {}

// The level starts at 0 and goes through `SetAlertLevel`, so a caller's 5 ends as 0; the
// constructor for an empty item stores its level as given.
CTextHistoryItemBase::CTextHistoryItemBase(HistoryItemType type, int alertLevel, const BUDDY_::CItem& contact,
                                           std::wstring text)
    : m_text(std::move(text)), m_type(type), m_alertLevel(0) {
    InitNewMessage();
    m_peer.TakeContact(contact);
    SetAlertLevel(alertLevel);
    m_channel = contact.IsMultiUser();
    SetDeliveryStatus(kStatusSending);
    m_sentTime = GetTime();
    // Must follow `InitNewMessage`, which prepares the new item's common fields, since the item's
    // own id is copied here as the server's.
    SetUniqueServerId(GetHistoryId());
    SetRead(true);
    SetIncoming(false);
}

CTextHistoryItemBase::CTextHistoryItemBase(HistoryItemType type, const std::shared_ptr<BUDDY_::CItem>& contact,
                                           std::wstring author, std::wstring authorDisplayName, std::wstring text,
                                           plat::FILETIME sentTime)
    : m_text(std::move(text)), m_sentTime(sentTime), m_type(type), m_alertLevel(0) {
    InitNewMessage();
    if (contact) {
        m_peer.TakeContact(*contact);
    }
    m_peer.author = std::move(author);
    m_peer.authorDisplayName = std::move(authorDisplayName);
    // Reads the member, not the parameter, which has been moved from. An empty author makes this a
    // direct message, even if a display name came with it.
    m_channel = !m_peer.author.empty();
    SetDeliveryStatus(kStatusReceived);
    SetRead(false);
    SetIncoming(true);
}

void CTextHistoryItemBase::SetAlertLevel(int level) {
    m_alertLevel = IsAlertLevel(level) ? level : 0;
}

void CTextHistoryItemBase::CollectParticipants(history::ParticipantCollector& participants) const {
    // Only the contact's id is added; the author of a channel message is not.
    participants.Add(m_peer.contactId);
}

bool CTextHistoryItemBase::ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) {
    CHistoryItem::ToJson(object, payloadFile);
    // The time is left out when it equals the item's own; `FromJson` fills the gap by starting
    // from `GetTime()`, so the value survives a round trip.
    if (m_sentTime.value != GetTime().value) {
        object.AddText("stm", history::FileTimeToHexText(m_sentTime));
    }
    // The key itself tells the direction: `ReadJsonDirection` takes "to" for a sent item and
    // "from" for a received one.
    if (IsIncoming()) {
        object.AddText("from", WideToUtf8(m_peer.contact));
        history::AddWideTextUnlessEmpty(object, "author", m_peer.author);
        history::AddWideTextUnlessEmpty(object, "afn", m_peer.authorDisplayName);
    } else {
        object.AddText("to", WideToUtf8(m_peer.contact));
    }
    object.AddBool("ch", m_channel);
    if (m_alertLevel != 0 && m_channel) {
        object.AddInteger("level", m_alertLevel);
    }
    object.AddText("txt", WideToUtf8(m_text)).AddText("type", GetJsonTypeName());
    return true;
}

void CTextHistoryItemBase::BindInsert(Kompex::SQLiteStatement& statement) const {
    using namespace history;
    // Parameters count from 1 and columns from 0, so the type in column 0 goes to parameter 1 and
    // the message in column 21 to parameter 22.
    statement.BindInteger(ParameterOf(kColType), static_cast<int>(m_type));
    BindCommonFields(statement);
    statement.BindFlag(ParameterOf(kColChannel), m_channel);
    statement.BindFlag(ParameterOf(kColContactSingle), true);
    m_peer.BindContact(statement);
    // Without this condition a sent item, or one outside a channel, would store an author that
    // `LoadFromRow` does not read back.
    if (HasChannelAuthor()) {
        m_peer.BindAuthor(statement);
    }
    statement.BindText(ParameterOf(kColMessage), WideToUtf8(m_text));
    if (m_alertLevel != 0 && m_channel) {
        statement.BindInteger(ParameterOf(kColAlertLevel), m_alertLevel);
    }
    statement.BindInteger64(ParameterOf(kColSentTimestamp), FileTimeToStoredSeconds(m_sentTime));
}

void CTextHistoryItemBase::LoadFromRow(const Kompex::SQLiteStatement& row) {
    using namespace history;
    // The common fields come first, because `HasChannelAuthor` below asks for the direction as
    // well as for `m_channel`.
    LoadCommonFields(row);
    m_channel = row.GetColumnBool(kColChannel);
    m_peer.LoadContact(row);
    if (HasChannelAuthor()) {
        m_peer.LoadAuthor(row);
    }
    m_text = Utf8ToWide(row.GetColumnString(kColMessage));
    const std::int64_t level = row.GetColumnInt64(kColAlertLevel);
    // Checked at full width before the cast: 4294967298 would narrow to 2 and pass for a real
    // level, but becomes 0 here.
    m_alertLevel = IsAlertLevel(level) ? static_cast<int>(level) : 0;
    m_sentTime = StoredSecondsToFileTime(row.GetColumnInt64(kColSentTimestamp));
}

// A false result can come after some fields have changed, for instance when "stm" does not decode,
// so the caller should drop the item then. A missing "txt", "ch" or "level" is no error.
bool CTextHistoryItemBase::FromJson(const Json::Value& object) {
    if (!object.isObject()) {
        return false;
    }
    ReadCommonJsonLeniently(object);
    if (!ReadJsonDirection(object)) {
        return false;
    }
    m_channel = object["ch"].isBool() && object["ch"].asBool();
    history::ReadNonEmptyWideText(object["txt"], m_text);
    const Json::Value& level = object["level"];
    // `isInt` guards `asInt`, which throws in JsonCpp for a number outside the range of `int`. So
    // 2 stays 2, while 7, a text or a missing member gives 0.
    m_alertLevel = foundation::IsJsonInteger(level) && level.isInt() && IsAlertLevel(level.asInt()) ? level.asInt() : 0;
    // The default for a missing "stm"; it has to follow the common members, which include the
    // item's own time.
    m_sentTime = GetTime();
    const Json::Value& sent = object["stm"];
    if (foundation::IsNonEmptyJsonText(sent) && !history::HexTextToFileTime(sent.asString(), &m_sentTime)) {
        return false;
    }
    // Needs the direction that `ReadJsonDirection` has set.
    ReadJsonDeliveryStatus(object);
    RecomputeLegacyRecentId(true);
    return true;
}

// "to" names the recipient of a sent item and wins over "from", the sender of a received one.
bool CTextHistoryItemBase::ReadJsonDirection(const Json::Value& object) {
    if (history::ReadNonEmptyWideText(object["to"], m_peer.contact)) {
        SetIncoming(false);
        return true;
    }
    if (!history::ReadNonEmptyWideText(object["from"], m_peer.contact)) {
        return false;
    }
    SetIncoming(true);
    history::ReadNonEmptyWideText(object["author"], m_peer.author);
    history::ReadNonEmptyWideText(object["afn"], m_peer.authorDisplayName);
    return true;
}

// Received items are received; a sent item of the old form tells its status in "dlv".
void CTextHistoryItemBase::ReadJsonDeliveryStatus(const Json::Value& object) {
    const Json::Value& delivery = object["dlv"];
    if (IsIncoming()) {
        // "dlv" is ignored for a received item. A sent item whose "dlv" is missing or no text
        // keeps the status it had before this call.
        SetDeliveryStatus(kStatusReceived);
    } else if (delivery.isString()) {
        const std::string text = delivery.asString();
        SetDeliveryStatus(text == "sent" ? kStatusReceived : text == "fail" ? kStatusFailed : kStatusSending);
    }
}

bool CTextHistoryItemBase::HasChannelAuthor() const {
    return IsIncoming() && m_channel;
}

// An item with a contact but no text still counts as filled, and so does a text without a contact.
bool CTextHistoryItemBase::IsEmpty() const {
    return m_peer.contact.empty() && m_text.empty();
}

// Looks in the contact, the author and the text, then in the cross-network details if the item has
// them. The display names kept in `m_peer` are not searched here.
bool CTextHistoryItemBase::MatchesText(const std::wstring& text, const ContactNames&) const {
    using history::ContainsUpper;
    return ContainsUpper(m_peer.contact, text) || ContainsUpper(m_peer.author, text) || ContainsUpper(m_text, text) ||
           (GetCrosslinkDetails() && GetCrosslinkDetails()->MatchesText(text));
}

bool CTextHistoryItemBase::BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const {
    // No contact means no filter, so the item passes.
    if (!contact) {
        return true;
    }
    // The kind has to agree as well as the name: a channel "Ops" does not collect the messages of
    // a user "ops", though the names are equal without regard to case. An item without a contact
    // name belongs to no given contact.
    return !m_peer.contact.empty() && contact->IsMultiUser() == m_channel &&
           IsEqualNoCase(m_peer.contact, contact->GetName());
}

CHistoryItem::DataRange CTextHistoryItemBase::GetDataRange() const {
    // A text has no payload in the data file, so its range is empty.
    return {0, 0};
}

std::wstring CTextHistoryItemBase::GetTitle(const ContactNames& names) const {
    return m_peer.Title(GetCrosslinkDetails().get(), names);
}

std::wstring CTextHistoryItemBase::GetAuthorName() const {
    return m_peer.author;
}

std::wstring CTextHistoryItemBase::GetAuthorDisplayName() const {
    return m_peer.authorDisplayName;
}

const std::wstring& CTextHistoryItemBase::GetContactName() const {
    return m_peer.contact;
}

const std::wstring& CTextHistoryItemBase::GetContactDisplayName() const {
    return m_peer.contactDisplayName;
}

std::wstring CTextHistoryItemBase::GetDisplayText(const CucooClock&, bool withDate, bool withBody) const {
    std::wstring text;
    if (withDate) {
        text = FormatLocalDateTime();
        text += L"  ";
    }
    if (withBody) {
        // Goes through the virtual `GetText`, so a derived class can show another text than the
        // stored one that `GetStoredText` returns.
        text += GetText();
    }
    return text;
}

bool CTextHistoryItemBase::IsText() const {
    return true;
}

bool CTextHistoryItemBase::IsChannel() const {
    return m_channel;
}

std::string CTextHistoryItemBase::GetContactId() const {
    return m_peer.contactId;
}

void CTextHistoryItemBase::ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) {
    ResolveOwnContactId(contacts, m_peer.contact, m_peer.contactId);
}

const std::string& CTextHistoryItemBase::GetCodec() const {
    return NoCodec();
}

std::wstring CTextHistoryItemBase::GetText() const {
    return m_text;
}

void CTextHistoryItemBase::SetSentResult(bool sent) {
    // Replaces the time set when the item was made, on failure as well as on success; the item's
    // own time from `GetTime()` is not set here.
    GetSystemFileTime(&m_sentTime);
    SetDeliveryStatus(sent ? kStatusSent : kStatusFailed);
}
