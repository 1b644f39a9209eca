/*
 * Holds what all kinds of history item share and moves it between memory, JSON and database rows.
 * A kind's own ToJson, BindInsert, LoadFromRow and FromJson call the common parts here and add
 * their members around them. JSON comes in two forms, told apart by the "in" member, and the older
 * one has its recents key computed from the participants instead of read. Delivery status is a set
 * of bits in one atomic word, changed through a fixed transition table so that several threads may
 * report progress at once.
 */
#include "history/CHistoryItem.h"

#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CrosslinkMsgDetailsReaders.h"
#include "foundation/Clocks.h"
#include "foundation/Guid.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "history/CrosslinkMsgDetailsRow.h"
#include "history/EntryColumns.h"
#include "history/HistoryIdText.h"
#include "history/HistoryTime.h"
#include "history/ItemJson.h"
#include "history/ParticipantCollector.h"
#include "history/ResolveContactId.h"
#include "history/sqlite/SQLiteStatement.h"
#include "platform/system/DateTimeFormat.h"

namespace {

constexpr std::uint32_t kPending = 1;
// Bits 2 and 4 are dropped together as soon as the status reaches 8 or 16.
constexpr std::uint32_t kSendingSteps = 2 | 4;
constexpr std::uint32_t kSent = 8;
constexpr std::uint32_t kReceived = 16;
constexpr std::uint32_t kViewed = 32;
// 16 | 32: a viewed message is stored as received too, so a test for either bit succeeds.
constexpr std::uint32_t kViewedStored = 48;
constexpr std::uint32_t kAllSteps = 255;
// Bits 16 to 23, clear of the step bits in the low byte, so a failure and a delivery step can
// stand side by side in one word.
constexpr std::uint32_t kFailed = 0xFF0000;
constexpr std::size_t kHistoryIdLength = 32;

// A non-zero number or true.
bool ReadJsonFlag(const Json::Value& value) {
    if (value.isBool()) {
        return value.asBool();
    }
    return value.isNumeric() && value.asDouble() != 0.0;
}

}  // namespace

CHistoryItem::CHistoryItem() = default;

CHistoryItem::~CHistoryItem() = default;

void CHistoryItem::InitNewMessage() {
    m_historyId = GenerateUniqueId();
    GetSystemFileTime(&m_time);
}

const std::string& CHistoryItem::NoCodec() {
    static const std::string none;
    return none;
}

bool CHistoryItem::SetHistoryId(const std::string& id) {
    const bool taken = history::IsSafeHistoryId(id);
    m_historyId = taken ? id : GenerateUniqueId();
    return taken;
}

bool CHistoryItem::ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage*) {
    object.AddInteger("pr", m_deliveryStatus.load())
        .AddText("time", history::FileTimeToHexText(m_time))
        .AddText("id", m_historyId);
    if (!m_externalId.empty()) {
        object.AddText("eid", m_externalId);
    }
    object.AddText("uid", m_uniqueServerId).AddText("rid", m_recentId);
    if (m_crosslink) {
        m_crosslink->WriteJson(object);
    }
    // "in" must be written for outgoing items too: FromJson takes an object without it for the
    // legacy form. IsRead is virtual, so a kind's own answer is what gets written.
    object.AddInteger("read", IsRead() ? 1 : 0).AddInteger("in", m_incoming ? 1 : 0);
    return true;
}

void CHistoryItem::BindUpdate(Kompex::SQLiteStatement& statement) const {
    BindInsert(statement);
    statement.BindText(history::kUpdateHistoryIdParameter, m_historyId);
}

void CHistoryItem::LoadAdditionalRecipients(Kompex::SQLiteStatement&) {}

bool CHistoryItem::BindAdditionalRecipient(Kompex::SQLiteStatement&, std::size_t) const {
    return false;
}

bool CHistoryItem::HasAdditionalRecipients() const {
    return false;
}

bool CHistoryItem::FromJson(const Json::Value& object) {
    if (!object.isObject()) {
        return false;
    }
    // From here on GetRecentId and BindCommonFields use the stored key and no longer follow
    // changes of the participants.
    m_recentIdFixed = true;
    if (object["in"].isNull()) {
        m_legacyForm = true;
        const bool result = ReadLegacyJson(object);
        // Computed even when the read failed. A kind that reads its contact only after this call
        // has to compute the key again through RecomputeLegacyRecentId.
        m_recentId = ComputeRecentId();
        return result;
    }
    m_legacyForm = false;
    return ReadCurrentJson(object);
}

void CHistoryItem::ReadCommonJsonLeniently(const Json::Value& object) {
    // The qualified name bypasses virtual dispatch; a plain call would enter the kind's override,
    // which may itself have called this method, and recurse without end.
    CHistoryItem::FromJson(object);
    // An undecodable "time" ends the read before the id is reached, which leaves a fresh item
    // without one.
    if (m_historyId.empty()) {
        m_historyId = GenerateUniqueId();
    }
}

bool CHistoryItem::ReadCurrentJson(const Json::Value& object) {
    // Read ahead of the time, so a leniently read item keeps its status even when "time" does not
    // decode. In the legacy form the status comes after the time and is then not read.
    ReadJsonDeliveryStatus(object);
    if (!ReadJsonTime(object)) {
        return false;
    }
    ReadJsonHistoryId(object);
    history::ReadJsonText(object["eid"], m_externalId);
    history::ReadJsonText(object["uid"], m_uniqueServerId);
    history::ReadJsonText(object["rid"], m_recentId);
    // Details already attached stay when the object carries none.
    if (auto details = CrosslinkMsgDetailsFromShortKeys(object)) {
        m_crosslink = std::move(details);
    }
    m_read = ReadJsonFlag(object["read"]);
    m_incoming = ReadJsonFlag(object["in"]);
    return true;
}

bool CHistoryItem::ReadLegacyJson(const Json::Value& object) {
    if (!ReadJsonTime(object)) {
        return false;
    }
    m_read = ReadJsonFlag(object["read"]);
    ReadJsonHistoryId(object);
    history::ReadJsonText(object["eid"], m_externalId);
    history::ReadJsonText(object["uid"], m_uniqueServerId);
    ReadJsonDeliveryStatus(object);
    if (auto details = CrosslinkMsgDetailsFromShortKeys(object)) {
        m_crosslink = std::move(details);
    }
    return true;
}

bool CHistoryItem::ReadJsonTime(const Json::Value& object) {
    const Json::Value& time = object["time"];
    return time.isString() && history::HexTextToFileTime(time.asString(), &m_time);
}

// The id names the item's payload file, so one that could leave the payload folder is replaced like one of the
// wrong length.
void CHistoryItem::ReadJsonHistoryId(const Json::Value& object) {
    const Json::Value& id = object["id"];
    // Stricter than SetHistoryId, which sets no length of its own here: JSON ids need exactly 32
    // characters. A replaced id differs on each read of the same object.
    if (id.isString() && id.asString().size() == kHistoryIdLength && history::IsSafeHistoryId(id.asString())) {
        m_historyId = id.asString();
    } else {
        m_historyId = GenerateUniqueId();
    }
}

void CHistoryItem::ReadJsonDeliveryStatus(const Json::Value& object) {
    const Json::Value& status = object["pr"];
    if (status.isUInt()) {
        m_deliveryStatus = status.asUInt();
    } else if (status.isInt()) {
        // Reached by negative numbers, whose bit pattern is kept: -1 becomes 0xFFFFFFFF. A value
        // that is neither kind of integer leaves the status as it was.
        m_deliveryStatus = static_cast<std::uint32_t>(status.asInt());
    }
}

bool CHistoryItem::IsEmpty() const {
    return false;
}

bool CHistoryItem::IsRead() const {
    return m_read;
}

// The defaults from here on describe a kind with no audio, no bytes in the legacy payload file and
// no recipients to wait for; kinds override what differs.
bool CHistoryItem::OverlapsDataRange(DataRange) const {
    return false;
}

bool CHistoryItem::MatchesText(const std::wstring&, const ContactNames&) const {
    return false;
}

bool CHistoryItem::BelongsTo(const std::shared_ptr<BUDDY_::CItem>&) const {
    return false;
}

bool CHistoryItem::HasAudio() const {
    return false;
}

AudioPayload CHistoryItem::GetAudioPayload() {
    return {};
}

void CHistoryItem::ClearDataRange() {}

bool CHistoryItem::IsAudio() const {
    return false;
}

bool CHistoryItem::IsImage() const {
    return false;
}

bool CHistoryItem::IsText() const {
    return false;
}

bool CHistoryItem::IsLocation() const {
    return false;
}

bool CHistoryItem::IsChannelEvent() const {
    return false;
}

bool CHistoryItem::AllRecipientsReached() const {
    return true;
}

bool CHistoryItem::OneRecipientReached() const {
    return true;
}

void CHistoryItem::SetDeliveryStatus(std::uint32_t value) {
    std::uint32_t status = m_deliveryStatus;
    // A failed exchange reloads `status` with the current word, so the transition is worked out
    // anew and a step set by another thread in between is not lost.
    while (!m_deliveryStatus.compare_exchange_weak(status, AppliedDeliveryStatus(status, value))) {
    }
}

void CHistoryItem::ClearDeliveryFailure() {
    // Clears the failure bits in one atomic step and leaves the rest: 0xFF0008 becomes 8.
    m_deliveryStatus.fetch_and(~kFailed);
}

// Gives the word that follows when `value` is reported on top of `status`. 0, 255 and the failure
// mark replace everything; 1, 2 and 4 accumulate; 8 and 16 clear the steps before them; 32 and 48
// both end at 48. So 1, 2, 8, 16, 32 in turn give 1, 3, 8, 16, 48. A late 8 after 16 gives 24 and
// does not take the received bit away. Other values, such as 3, change nothing.
std::uint32_t CHistoryItem::AppliedDeliveryStatus(std::uint32_t status, std::uint32_t value) {
    switch (value) {
        case 0:
        case kAllSteps:
        case kFailed:
            return value;
        case kPending:
        case 2:
        case 4:
            return status | value;
        case kSent:
            return (status & ~(kPending | kSendingSteps)) | kSent;
        case kReceived:
            return (status & ~(kPending | kSendingSteps | kSent)) | kReceived;
        case kViewed:
        case kViewedStored:
            return kViewedStored;
        default:
            return status;
    }
}

bool CHistoryItem::IsStatusSettled() const {
    // An item without a server id counts as settled. With one, 8 alone is not enough, while 16, 48
    // and 255 are, and so is a failure mark that has the received bit beside it.
    return m_uniqueServerId.empty() || (m_deliveryStatus & (kReceived | kViewed)) != 0;
}

std::string CHistoryItem::GetRecentId() const {
    return m_recentIdFixed ? m_recentId : ComputeRecentId();
}

std::string CHistoryItem::ComputeRecentId() const {
    // Virtual: the kind supplies its participants, so the key is only as complete as the contact
    // ids known at this moment.
    history::ParticipantCollector participants;
    CollectParticipants(participants);
    return participants.Key();
}

void CHistoryItem::RecomputeLegacyRecentId(bool contactIdWasEmpty) {
    // A key built while the contact id was already known stays, as does one read from the current
    // form or a row.
    if (m_legacyForm && contactIdWasEmpty) {
        m_recentId = ComputeRecentId();
    }
}

void CHistoryItem::ResolveOwnContactId(BUDDY_::CBuddyListSnapshot& contacts, const std::wstring& name,
                                       std::string& contactId) {
    // Noted before the assignment below overwrites the id.
    const bool idWasEmpty = contactId.empty();
    contactId = ResolveContactId(contacts, *this, name);
    RecomputeLegacyRecentId(idWasEmpty);
}

void CHistoryItem::BindCommonFields(Kompex::SQLiteStatement& statement) const {
    using namespace history;
    statement.BindText(ParameterOf(kColHistoryId), m_historyId);
    statement.BindInteger64(ParameterOf(kColDeliveryStatus), m_deliveryStatus.load());
    statement.BindFlag(ParameterOf(kColRead), IsRead());
    statement.BindInteger64(ParameterOf(kColTimestamp), FileTimeToStoredSeconds(m_time));
    statement.BindFlag(ParameterOf(kColIncoming), m_incoming);
    statement.BindText(ParameterOf(kColExternalId), m_externalId);
    // An unfixed key is computed at bind time. A fixed but empty one leaves the parameter
    // untouched instead of binding an empty text.
    if (!m_recentIdFixed) {
        statement.BindText(ParameterOf(kColRecentId), ComputeRecentId());
    } else if (!m_recentId.empty()) {
        statement.BindText(ParameterOf(kColRecentId), m_recentId);
    }
    statement.BindText(ParameterOf(kColUniqueServerId), m_uniqueServerId);
    statement.BindText(ParameterOf(kColEmergencyId), m_emergencyId);
    if (m_crosslink) {
        BindToStatement(*m_crosslink, statement);
    }
}

void CHistoryItem::LoadCommonFields(const Kompex::SQLiteStatement& row) {
    using namespace history;
    m_historyId = row.GetColumnString(kColHistoryId);
    m_read = row.GetColumnBool(kColRead);
    // The column is read as 64 bits because a status with its top bit set does not fit a signed
    // 32-bit integer.
    m_deliveryStatus = static_cast<std::uint32_t>(row.GetColumnInt64(kColDeliveryStatus));
    m_time = StoredSecondsToFileTime(row.GetColumnInt64(kColTimestamp));
    m_incoming = row.GetColumnBool("Incoming");
    m_externalId = row.GetColumnString(kColExternalId);
    m_uniqueServerId = row.GetColumnString(kColUniqueServerId);
    m_emergencyId = row.GetColumnString(kColEmergencyId);
    m_recentId = row.GetColumnString(kColRecentId);
    // Saving the item again then writes back the key its row had, even if the contact ids have
    // changed since.
    m_recentIdFixed = true;
    // Unlike the JSON readers, this replaces earlier details even when the row has none.
    m_crosslink = CrosslinkMsgDetailsFromRow(row);
}

std::wstring CHistoryItem::FormatLocalDateTime() const {
    return plat::FormatLocalDateTime(m_time, L" ", false);
}
