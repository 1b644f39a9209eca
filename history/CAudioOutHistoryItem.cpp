/*
 * Keeps a sent voice message with its recipients: one primary and a set of additional ones. The
 * history row holds the primary alone; the others are bound one at a time for rows of their own,
 * and come back in a second step, LoadAdditionalRecipients, after LoadFromRow. The total is
 * therefore the size of the set plus one, and m_reachedCount is compared with it to tell how many
 * were reached. The item lock guards the recipients, while the count is atomic and can drop
 * without that lock.
 */
#include "history/CAudioOutHistoryItem.h"

#include <algorithm>

#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CItem.h"
#include "foundation/CLock.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/EntryColumns.h"
#include "history/ItemText.h"
#include "history/ParticipantCollector.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

// The contact's key becomes the recipient's Id, which is what BelongsTo and HasRecipient later
// compare with GetKey.
HistoryRecipient RecipientOf(const BUDDY_::CItem& contact) {
    return HistoryRecipient{contact.GetName(), contact.GetDisplayName(), contact.GetKey()};
}

// Writes the three keys that ReadJsonRecipient looks for, even when a value is empty.
std::string RecipientJson(const HistoryRecipient& recipient) {
    foundation::JsonObjectWriter object;
    object.AddText("name", WideToUtf8(recipient.Name))
        .AddText("dname", WideToUtf8(recipient.DisplayName))
        .AddText("id", recipient.Id);
    return object.Text();
}

}  // namespace

CAudioOutHistoryItem::CAudioOutHistoryItem(THREAD_MISC::CLock* itemLock) : CAudioHistoryItem(itemLock) {
    SetIncoming(false);
}

CAudioOutHistoryItem::CAudioOutHistoryItem(THREAD_MISC::CLock* itemLock, std::string codec, std::string creationText)
    : CAudioOutHistoryItem(itemLock) {
    InitNewMessage();
    SetCodec(std::move(codec));
    m_creationText = std::move(creationText);
}

void CAudioOutHistoryItem::CollectParticipants(history::ParticipantCollector& participants) const {
    THREAD_MISC::CGuard guard(ItemLock());
    participants.Add(m_primary.Id);
    for (const HistoryRecipient& recipient : m_additional) {
        participants.Add(recipient.Id);
    }
}

bool CAudioOutHistoryItem::ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) {
    WriteAudioJson(object, payloadFile);
    // The recipients are already finished JSON, so they go in raw; as text they would become one
    // quoted string.
    object.AddRaw("to", WriteJsonRecipients()).AddText("type", "ao");
    m_creationText.clear();
    return true;
}

// The primary comes first because FromJson fills the primary recipient from the front of the
// array. It is written in any case, so the array has at least one element and a comma before each
// further one is enough: one primary and two others give three elements and two commas.
std::string CAudioOutHistoryItem::WriteJsonRecipients() const {
    THREAD_MISC::CGuard guard(ItemLock());
    std::string array(1, '[');
    array += RecipientJson(m_primary);
    for (const HistoryRecipient& recipient : m_additional) {
        array += ',';
        array += RecipientJson(recipient);
    }
    array += ']';
    return array;
}

void CAudioOutHistoryItem::BindInsert(Kompex::SQLiteStatement& statement) const {
    using namespace history;
    statement.BindInteger(ParameterOf(kColType), static_cast<int>(HistoryItemType::AudioOut));
    BindCommonFields(statement);
    {
        THREAD_MISC::CGuard guard(ItemLock());
        // Asks m_primary rather than the item's own IsChannel, which would take the item lock a
        // second time.
        statement.BindFlag(ParameterOf(kColChannel), m_primary.IsChannel());
        // False tells a later LoadFromRow that there are more recipients to fetch than this row
        // names.
        statement.BindFlag(ParameterOf(kColContactSingle), m_additional.empty());
        statement.BindText(ParameterOf(kColContact), WideToUtf8(m_primary.Name));
        statement.BindText(ParameterOf(kColContactId), m_primary.Id);
        statement.BindText(ParameterOf(kColContactDisplayName), WideToUtf8(m_primary.DisplayName));
    }
    BindAudioColumns(statement);
}

void CAudioOutHistoryItem::LoadFromRow(const Kompex::SQLiteStatement& row) {
    using namespace history;
    LoadCommonFields(row);
    {
        THREAD_MISC::CGuard guard(ItemLock());
        m_primary.Name = Utf8ToWide(row.GetColumnString(kColContact));
        m_primary.Id = row.GetColumnString("ContactId");
        m_primary.DisplayName = Utf8ToWide(row.GetColumnString(kColContactDisplayName));
    }
    LoadAudioColumns(row);
    const bool single = row.GetColumnBool(kColContactSingle);
    // Provisional, since the row says only whether there were several recipients. With 2 here and
    // the set still empty, the total works out as 1, so neither AllRecipientsReached nor
    // OneRecipientReached answers true until the others are loaded.
    m_reachedCount = single ? 1 : 2;
    THREAD_MISC::CGuard guard(ItemLock());
    m_recipientsToLoad = !single;
}

// Second half of loading a row with several recipients. The count is taken from the set and not
// from the rows fetched, so it matches the total AllRecipientsReached uses: three additional
// recipients give 4.
void CAudioOutHistoryItem::LoadAdditionalRecipients(Kompex::SQLiteStatement& rows) {
    using namespace history;
    THREAD_MISC::CGuard guard(ItemLock());
    while (rows.FetchRow()) {
        m_additional.insert(HistoryRecipient{Utf8ToWide(rows.GetColumnString(kRecipientColContact)),
                                             Utf8ToWide(rows.GetColumnString("ContactDisplayName")),
                                             rows.GetColumnString(kRecipientColContactId)});
    }
    m_reachedCount = static_cast<int>(m_additional.size()) + 1;
    m_recipientsToLoad = false;
}

bool CAudioOutHistoryItem::HasAdditionalRecipients() const {
    THREAD_MISC::CGuard guard(ItemLock());
    // Between the two loading steps the set is still empty, so the flag has to answer for it.
    return m_recipientsToLoad || !m_additional.empty();
}

// Can be called with 0, 1, 2 and so on until it returns false. The lock is released between calls,
// so the recipients must not change during such a loop, or an index may come to mean another
// recipient.
bool CAudioOutHistoryItem::BindAdditionalRecipient(Kompex::SQLiteStatement& statement, std::size_t index) const {
    THREAD_MISC::CGuard guard(ItemLock());
    if (index >= m_additional.size()) {
        return false;
    }
    BindRecipient(statement, *std::next(m_additional.begin(), static_cast<std::ptrdiff_t>(index)));
    return true;
}

void CAudioOutHistoryItem::BindRecipient(Kompex::SQLiteStatement& statement, const HistoryRecipient& recipient) const {
    using namespace history;
    // The history id ties the recipient's row to the item it belongs to.
    statement.BindText(kRecipientHistoryId, GetHistoryId());
    statement.BindText(kRecipientContact, WideToUtf8(recipient.Name));
    statement.BindText(kRecipientContactId, recipient.Id);
    statement.BindText(kRecipientDisplayName, WideToUtf8(recipient.DisplayName));
    statement.BindFlag(kRecipientChannel, recipient.IsChannel());
}

// Needs a non-empty "to" array. Elements that cannot be read are skipped without failing the whole
// object; if none gives a name, a fresh item has no primary name and IsEmpty reports it as empty.
bool CAudioOutHistoryItem::FromJson(const Json::Value& object) {
    if (!ReadAudioJson(object)) {
        return false;
    }
    const Json::Value& to = object["to"];
    if (!to.isArray() || to.empty()) {
        return false;
    }
    {
        THREAD_MISC::CGuard guard(ItemLock());
        for (const Json::Value& element : to) {
            ReadJsonRecipient(element);
        }
        // JSON carries no count, so everyone named is taken as reached: a primary and two others
        // give 3.
        m_reachedCount = static_cast<int>(m_additional.size()) + 1;
    }
    RecomputeLegacyRecentId(true);
    return true;
}

// Until one with an id arrives, each element replaces the primary recipient's name.
void CAudioOutHistoryItem::ReadJsonRecipient(const Json::Value& element) {
    HistoryRecipient recipient;
    // A recipient is either a bare string, which is a name without an id, or an object that must
    // have a text "name". Anything else is ignored.
    if (element.isString()) {
        recipient.Name = Utf8ToWide(element.asString());
    } else if (element.isObject() && element["name"].isString()) {
        recipient.Name = Utf8ToWide(element["name"].asString());
        if (element["dname"].isString()) {
            recipient.DisplayName = Utf8ToWide(element["dname"].asString());
        }
        if (element["id"].isString()) {
            recipient.Id = element["id"].asString();
        }
    } else {
        return;
    }
    if (m_primary.Id.empty()) {
        m_primary.Name = recipient.Name;
        m_primary.Id = recipient.Id;
    } else {
        m_additional.insert(std::move(recipient));
    }
}

// Without a primary name the item counts as empty even if it has audio. The lock is released
// before the base class looks at the audio.
bool CAudioOutHistoryItem::IsEmpty() const {
    {
        THREAD_MISC::CGuard guard(ItemLock());
        if (m_primary.Name.empty()) {
            return true;
        }
    }
    return HasNoAudioData();
}

// Compares only the names stored with the recipients; the name list passed in is not consulted.
bool CAudioOutHistoryItem::MatchesText(const std::wstring& text, const ContactNames&) const {
    using history::ContainsUpper;
    const auto matches = [&](const HistoryRecipient& recipient) {
        return ContainsUpper(recipient.Name, text) || ContainsUpper(recipient.DisplayName, text);
    };
    THREAD_MISC::CGuard guard(ItemLock());
    return matches(m_primary) || std::any_of(m_additional.begin(), m_additional.end(), matches);
}

bool CAudioOutHistoryItem::BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const {
    if (!contact) {
        return true;
    }
    // Key and name are fetched before locking, so no call into the contact is made while the item
    // lock is held.
    const std::string key = contact->GetKey();
    const std::wstring name = contact->GetName();
    THREAD_MISC::CGuard guard(ItemLock());
    if (key == m_primary.Id) {
        return true;
    }
    return std::any_of(m_additional.begin(), m_additional.end(), [&](const HistoryRecipient& recipient) {
        // A recipient stored without an id can be matched only by name, ignoring case. One that
        // has an id is matched by that alone, so an equal name with a different key does not
        // count.
        return recipient.Id.empty() ? IsEqualNoCase(recipient.Name, name) : recipient.Id == key;
    });
}

// The primary shows its stored display name when it has one. Additional contacts are looked up in
// the name list, while channels keep their plain name: "Ann, Bob, Ops".
std::wstring CAudioOutHistoryItem::GetTitle(const ContactNames& names) const {
    THREAD_MISC::CGuard guard(ItemLock());
    std::wstring title = m_primary.DisplayName.empty() ? m_primary.Name : m_primary.DisplayName;
    for (const HistoryRecipient& recipient : m_additional) {
        title += L", ";
        title += recipient.IsChannel() ? recipient.Name : history::DisplayNameOf(names, recipient.Name);
    }
    return title;
}

// A sent message has no author to name, so both author getters return empty text.
std::wstring CAudioOutHistoryItem::GetAuthorName() const {
    return {};
}

std::wstring CAudioOutHistoryItem::GetAuthorDisplayName() const {
    return {};
}

const std::wstring& CAudioOutHistoryItem::GetContactName() const {
    return m_primary.Name;
}

const std::wstring& CAudioOutHistoryItem::GetContactDisplayName() const {
    return m_primary.DisplayName;
}

bool CAudioOutHistoryItem::IsChannel() const {
    THREAD_MISC::CGuard guard(ItemLock());
    return m_primary.IsChannel();
}

std::string CAudioOutHistoryItem::GetContactId() const {
    THREAD_MISC::CGuard guard(ItemLock());
    return m_primary.Id;
}

// Works from a copy so that the contact lookup runs without the item lock, which is taken again
// only to store the result. A channel or a name already present is left alone.
void CAudioOutHistoryItem::ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) {
    const HistoryRecipient primary = GetPrimaryRecipient();
    if (!primary.DisplayName.empty() || primary.IsChannel()) {
        return;
    }
    if (auto contact = contacts.FindByKey(primary.Id)) {
        THREAD_MISC::CGuard guard(ItemLock());
        m_primary.DisplayName = contact->GetDisplayName();
    }
}

// With two additional recipients the total is 3: a count of 3 gives true, and after one
// DropReachedRecipient the 2 left gives false.
bool CAudioOutHistoryItem::AllRecipientsReached() const {
    THREAD_MISC::CGuard guard(ItemLock());
    const int reached = m_reachedCount;
    return reached != 0 && reached == static_cast<int>(m_additional.size()) + 1;
}

// Comes out true exactly when the count is 1: for 1 of 1 and 1 of 3, but not for 3 of 3 or 0 of 3.
bool CAudioOutHistoryItem::OneRecipientReached() const {
    THREAD_MISC::CGuard guard(ItemLock());
    const int reached = m_reachedCount;
    if (reached == static_cast<int>(m_additional.size()) + 1) {
        return m_additional.empty();
    }
    return reached == 1;
}

// Lowers the count without the lock and never below zero. A failed exchange reloads `reached`, so
// the test runs again on the fresh value: if two threads start from 1, one stores 0 and the other
// then sees 0 and stops.
void CAudioOutHistoryItem::DropReachedRecipient() {
    int reached = m_reachedCount;
    while (reached > 0 && !m_reachedCount.compare_exchange_weak(reached, reached - 1)) {
    }
}

void CAudioOutHistoryItem::AddRecipientContact(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (!contact) {
        return;
    }
    HistoryRecipient recipient = RecipientOf(*contact);
    THREAD_MISC::CGuard guard(ItemLock());
    // An empty Id marks the primary place as free. The reached count is not touched here; it is
    // set separately through SetRecipientCount.
    if (m_primary.Id.empty()) {
        m_primary = std::move(recipient);
    } else {
        m_additional.insert(std::move(recipient));
    }
}

// Stricter than BelongsTo: a null contact gives false, and there is no fallback to the name for
// recipients without an id.
bool CAudioOutHistoryItem::HasRecipient(const std::shared_ptr<BUDDY_::CItem>& contact) const {
    if (!contact) {
        return false;
    }
    const std::string key = contact->GetKey();
    THREAD_MISC::CGuard guard(ItemLock());
    return key == m_primary.Id || std::any_of(m_additional.begin(), m_additional.end(),
                                              [&](const HistoryRecipient& recipient) { return recipient.Id == key; });
}

HistoryRecipient CAudioOutHistoryItem::GetPrimaryRecipient() const {
    THREAD_MISC::CGuard guard(ItemLock());
    return m_primary;
}

// Returned as a copy, so the caller can walk it after the lock is released.
HistoryRecipientSet CAudioOutHistoryItem::GetAdditionalRecipients() const {
    THREAD_MISC::CGuard guard(ItemLock());
    return m_additional;
}
