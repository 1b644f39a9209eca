/*
 * Holds one location with its peer, text and times, and carries it between memory, the JSON form
 * and a row of the SQLite store. ToJson and FromJson mirror each other, as do BindInsert and
 * LoadFromRow, so a field changed in one of a pair has to be changed in the other. Whether the
 * item belongs to a channel is not a field: it follows from the author being non-empty, and the
 * title, the stored channel flag and the stored author depend on it. A location the user sends
 * starts with its own creation time, which SetSentResult replaces when the network has answered.
 */
#include "history/CLocationHistoryItem.h"

#include <charconv>

#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CItem.h"
#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/EntryColumns.h"
#include "history/HistoryTime.h"
#include "history/ItemJson.h"
#include "history/ItemText.h"
#include "history/ParticipantCollector.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

constexpr std::uint32_t kStatusSent = 8;
constexpr std::uint32_t kStatusFailed = 0xFF0000;

// As "%f" in the C locale: six decimals, "." as the decimal point, whatever locale the process has.
std::wstring FixedText(double value) {
    // Large enough for any double, so the result of to_chars needs no check: the longest has a
    // sign, 309 digits, the point and six decimals, 317 characters.
    char digits[400];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
    return std::wstring(digits, end);
}

}  // namespace

// The coordinates keep their default of 999 until a loader fills them, so IsEmpty holds for an
// item that was never loaded.
CLocationHistoryItem::CLocationHistoryItem() {
    SetRead(true);
    SetIncoming(true);
}

CLocationHistoryItem::CLocationHistoryItem(const BUDDY_::CItem& contact, std::wstring author,
                                           std::wstring authorDisplayName, double latitude, double longitude,
                                           double accuracy, std::wstring text, plat::FILETIME sentTime,
                                           std::uint32_t locationId, std::string serverId)
    : m_text(std::move(text)),
      m_sentTime(sentTime),
      m_latitude(latitude),
      m_longitude(longitude),
      m_accuracy(accuracy),
      m_locationId(locationId) {
    InitNewMessage();
    m_peer.TakeContact(contact);
    m_peer.author = std::move(author);
    m_peer.authorDisplayName = std::move(authorDisplayName);
    SetUniqueServerId(serverId);
    SetRead(true);
    SetIncoming(true);
}

CLocationHistoryItem::CLocationHistoryItem(const BUDDY_::CItem& contact, double latitude, double longitude,
                                           double accuracy, std::wstring text)
    : m_text(std::move(text)), m_latitude(latitude), m_longitude(longitude), m_accuracy(accuracy) {
    InitNewMessage();
    m_peer.TakeContact(contact);
    m_sentTime = GetTime();
    // No server has named this location yet, so the item's own history id stands in as the unique
    // one.
    SetUniqueServerId(GetHistoryId());
    SetRead(true);
    SetIncoming(false);
}

void CLocationHistoryItem::CollectParticipants(history::ParticipantCollector& participants) const {
    participants.Add(m_peer.contactId);
}

bool CLocationHistoryItem::ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) {
    // The payload file goes to the base alone; a location has no payload of its own, as the range
    // {0, 0} from GetDataRange says.
    CHistoryItem::ToJson(object, payloadFile);
    object.AddText("stm", history::FileTimeToHexText(m_sentTime))
        .AddText("from", WideToUtf8(m_peer.contact))
        .AddText("from_dn", WideToUtf8(m_peer.contactDisplayName))
        .AddText("from_id", m_peer.contactId);
    // Left out when empty, so that an item without an author reads back without one and IsChannel
    // gives the same answer as before.
    history::AddWideTextUnlessEmpty(object, "author", m_peer.author);
    history::AddWideTextUnlessEmpty(object, "afn", m_peer.authorDisplayName);
    object.AddText("txt", WideToUtf8(m_text))
        .AddText("type", "lc")
        .AddRaw("lc_lat", history::JsonRealText(m_latitude))
        .AddRaw("lc_lon", history::JsonRealText(m_longitude))
        .AddRaw("lc_acc", history::JsonRealText(m_accuracy))
        .AddInteger("lc_id", m_locationId);
    return true;
}

void CLocationHistoryItem::BindInsert(Kompex::SQLiteStatement& statement) const {
    using namespace history;
    statement.BindInteger(ParameterOf(kColType), static_cast<int>(HistoryItemType::Location));
    BindCommonFields(statement);
    statement.BindFlag(ParameterOf(kColChannel), IsChannel());
    statement.BindFlag(ParameterOf(kColContactSingle), true);
    m_peer.BindContact(statement);
    // The author columns are bound for incoming channel items alone; LoadFromRow applies the same
    // condition. The location id is not bound at all, so an item loaded from a row into a new
    // object keeps the id 0.
    if (HasChannelAuthor()) {
        m_peer.BindAuthor(statement);
    }
    statement.BindText(ParameterOf(kColMessage), WideToUtf8(m_text));
    statement.BindInteger64(ParameterOf(kColSentTimestamp), FileTimeToStoredSeconds(m_sentTime));
    statement.BindReal(ParameterOf(kColLat), m_latitude);
    statement.BindReal(ParameterOf(kColLon), m_longitude);
    statement.BindReal(ParameterOf(kColAccuracy), m_accuracy);
}

void CLocationHistoryItem::LoadFromRow(const Kompex::SQLiteStatement& row) {
    using namespace history;
    LoadCommonFields(row);
    m_peer.LoadContact(row);
    // The row's channel flag is asked here, not IsChannel(), which looks at the author and would
    // still answer false because the author is loaded just below.
    if (IsIncoming() && row.GetColumnBool(kColChannel)) {
        m_peer.LoadAuthor(row);
    }
    m_text = Utf8ToWide(row.GetColumnString(kColMessage));
    m_sentTime = StoredSecondsToFileTime(row.GetColumnInt64(kColSentTimestamp));
    m_latitude = row.GetColumnDouble(kColLat);
    m_longitude = row.GetColumnDouble(kColLon);
    m_accuracy = row.GetColumnDouble(kColAccuracy);
}

bool CLocationHistoryItem::FromJson(const Json::Value& object) {
    // JsonCpp's lookup by name needs an object or a null value, so other values are turned away
    // before the first lookup. A later refusal can leave fields already filled in; the caller must
    // then drop the item.
    if (!object.isObject()) {
        return false;
    }
    ReadCommonJsonLeniently(object);
    if (!history::ReadNonEmptyWideText(object["from"], m_peer.contact)) {
        return false;
    }
    history::ReadNonEmptyWideText(object["author"], m_peer.author);
    history::ReadNonEmptyWideText(object["afn"], m_peer.authorDisplayName);
    history::ReadNonEmptyWideText(object["from_dn"], m_peer.contactDisplayName);
    history::ReadNonEmptyText(object["from_id"], m_peer.contactId);
    history::ReadNonEmptyWideText(object["txt"], m_text);
    if (!history::IsJsonReal(object["lc_lat"]) || !history::IsJsonReal(object["lc_lon"])) {
        return false;
    }
    m_latitude = object["lc_lat"].asDouble();
    m_longitude = object["lc_lon"].asDouble();
    // A missing or unusable accuracy does not cost the location: it falls back to 1.0, the same
    // default as a new item has.
    m_accuracy = history::IsJsonReal(object["lc_acc"]) ? object["lc_acc"].asDouble() : 1.0;
    // The value must fit 32 unsigned bits, otherwise the id becomes 0: both -1 and 4294967296 end
    // as 0.
    m_locationId =
        object["lc_id"].isUInt() && foundation::IsJsonInteger(object["lc_id"]) ? object["lc_id"].asUInt() : 0;
    // The item's own time is set first and stays when "stm" is absent, empty or not text. A
    // non-empty text that does not decode refuses the whole item instead.
    m_sentTime = GetTime();
    const Json::Value& sent = object["stm"];
    if (foundation::IsNonEmptyJsonText(sent) && !history::HexTextToFileTime(sent.asString(), &m_sentTime)) {
        return false;
    }
    RecomputeLegacyRecentId(true);
    return true;
}

bool CLocationHistoryItem::HasChannelAuthor() const {
    return IsIncoming() && IsChannel();
}

bool CLocationHistoryItem::IsEmpty() const {
    // The exact comparison works because 999 is assigned, not computed. It cannot meet a real
    // latitude, which lies between -90 and 90.
    return m_peer.contact.empty() || m_latitude == kUnknownCoordinate;
}

bool CLocationHistoryItem::IsRead() const {
    // A location has no unread state, whatever SetRead was given.
    return true;
}

bool CLocationHistoryItem::MatchesText(const std::wstring& text, const ContactNames&) const {
    using history::ContainsUpper;
    return ContainsUpper(m_peer.contact, text) || ContainsUpper(m_peer.contactDisplayName, text) ||
           (!m_peer.author.empty() && ContainsUpper(m_peer.author, text)) ||
           (GetCrosslinkDetails() && GetCrosslinkDetails()->MatchesText(text));
}

bool CLocationHistoryItem::BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const {
    // A null contact means no filter, so the item then belongs.
    return !contact || contact->GetKey() == m_peer.contactId;
}

CHistoryItem::DataRange CLocationHistoryItem::GetDataRange() const {
    return {0, 0};
}

std::wstring CLocationHistoryItem::GetTitle(const ContactNames& names) const {
    // Without an author the peer's display name is the whole title. With one, the author comes
    // first, as in "Author > Channel".
    if (m_peer.author.empty()) {
        return m_peer.contactDisplayName;
    }
    std::wstring title =
        history::ShownAuthorName(GetCrosslinkDetails().get(), m_peer.authorDisplayName, m_peer.author, names);
    title += L" > ";
    title += m_peer.contactDisplayName;
    return title;
}

std::wstring CLocationHistoryItem::GetAuthorName() const {
    return m_peer.author;
}

std::wstring CLocationHistoryItem::GetAuthorDisplayName() const {
    return m_peer.authorDisplayName;
}

const std::wstring& CLocationHistoryItem::GetContactName() const {
    return m_peer.contact;
}

const std::wstring& CLocationHistoryItem::GetContactDisplayName() const {
    return m_peer.contactDisplayName;
}

std::wstring CLocationHistoryItem::GetDisplayText(const CucooClock&, bool withDate, bool withBody) const {
    std::wstring text;
    if (withDate) {
        text = FormatLocalDateTime();
        text += L"  ";
    }
    if (withBody) {
        text += m_text;
    }
    return text;
}

std::wstring CLocationHistoryItem::GetTypeText() const {
    return m_text;
}

bool CLocationHistoryItem::IsLocation() const {
    return true;
}

bool CLocationHistoryItem::IsChannel() const {
    // An incoming item from a channel whose author came empty therefore counts as a direct one,
    // also in the store.
    return !m_peer.author.empty();
}

std::string CLocationHistoryItem::GetContactId() const {
    return m_peer.contactId;
}

void CLocationHistoryItem::ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) {
    ResolveOwnContactId(contacts, m_peer.contact, m_peer.contactId);
}

const std::string& CLocationHistoryItem::GetCodec() const {
    return NoCodec();
}

std::wstring CLocationHistoryItem::GetCoordinateText() const {
    // Six decimals each: 52.5 and 13.4 give "52.500000,13.400000".
    return FixedText(m_latitude) + L"," + FixedText(m_longitude);
}

std::wstring CLocationHistoryItem::GetMapLink(const std::wstring& mapService) const {
    const std::wstring latitude = FixedText(m_latitude);
    const std::wstring longitude = FixedText(m_longitude);
    // The setting is joined as it stands, so it should not end in a slash. For 52.5 and 13.4 the
    // added part is "/maps/place/52.500000+13.400000/@52.500000,13.400000,16z".
    std::wstring link = mapService;
    link += L"/maps/place/";
    link += latitude;
    link += L'+';
    link += longitude;
    link += L"/@";
    link += latitude;
    link += L',';
    link += longitude;
    link += L",16z";
    return link;
}

void CLocationHistoryItem::SetSentResult(bool sent) {
    // The time is replaced on failure as well, so it then tells when the attempt ended.
    GetSystemFileTime(&m_sentTime);
    SetDeliveryStatus(sent ? kStatusSent : kStatusFailed);
}
