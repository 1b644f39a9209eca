/*
 * Represents a channel event as a history item that can be stored in a database row, read back and
 * shown as a sentence. A new event gets its channel, target and actor in the constructor and may
 * get an expiry through SetExpiry; a stored one starts empty and is filled by LoadFromRow.
 * BindInsert and LoadFromRow are counterparts, so a field added to one needs its place in the
 * other. An empty m_onBehalf stands for the user throughout: it decides the direction, the title
 * and the wording. GetDisplayText builds on Sentence, which fills the placeholders of the action's
 * text.
 */
#include "history/CHistoryChannelMgmt.h"

#include <algorithm>
#include <cstdint>

#include "contacts/CItem.h"
#include "foundation/CucooClock.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/ChannelEventTexts.h"
#include "history/EntryColumns.h"
#include "history/ItemText.h"
#include "history/ParticipantCollector.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

// Replaces the first `placeholder` of `text`, if any.
void ReplaceFirst(std::wstring& text, std::wstring_view placeholder, const std::wstring& value) {
    // Later occurrences stay as they are, and a text without the placeholder is left unchanged.
    if (const auto at = text.find(placeholder); at != std::wstring::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

CHistoryChannelMgmt::CHistoryChannelMgmt() {
    SetRead(true);
}

CHistoryChannelMgmt::CHistoryChannelMgmt(const BUDDY_::CItem& channel, std::wstring target, std::wstring onBehalf,
                                         int action)
    : m_channelId(channel.GetKey()),
      m_channelName(channel.IsNotAdHoc() ? channel.GetName() : channel.GetDisplayName()),
      m_onBehalf(std::move(onBehalf)),
      m_target(std::move(target)),
      m_action(action) {
    InitNewMessage();
    // Reads the member and not the parameter, which has been moved from by now. An event with a
    // named actor is incoming; one of the user's own is outgoing.
    SetIncoming(!m_onBehalf.empty());
    SetRead(true);
}

void CHistoryChannelMgmt::CollectParticipants(history::ParticipantCollector& participants) const {
    participants.Add(m_channelId);
}

bool CHistoryChannelMgmt::ToJson(foundation::JsonObjectWriter&, CHistoryDataStorage*) {
    // Nothing is written to the object before the refusal.
    return false;
}

void CHistoryChannelMgmt::BindInsert(Kompex::SQLiteStatement& statement) const {
    using namespace history;
    statement.BindInteger(ParameterOf(kColType), static_cast<int>(HistoryItemType::ChannelEvent));
    BindCommonFields(statement);
    statement.BindFlag(ParameterOf(kColChannel), true);
    statement.BindFlag(ParameterOf(kColContactSingle), true);
    statement.BindText(ParameterOf(kColContact), WideToUtf8(m_channelName));
    statement.BindText(ParameterOf(kColContactId), m_channelId);
    // The column named for the author holds the target of the action; who acted goes to
    // kColOnBehalf. Without a target the parameter is not bound, and SQLite treats an unbound
    // parameter as NULL.
    if (!m_target.empty()) {
        statement.BindText(ParameterOf(kColAuthorInChannel), WideToUtf8(m_target));
    }
    if (!m_targetDisplayName.empty()) {
        statement.BindText(ParameterOf(kColAuthorInChannelDisplayName), WideToUtf8(m_targetDisplayName));
    }
    statement.BindInteger(ParameterOf(kColManagementAction), m_action);
    // Bound even when empty, since an empty value is meaningful here: the user acted.
    statement.BindText(ParameterOf(kColOnBehalf), WideToUtf8(m_onBehalf));
    // Period and expiry are stored together or not at all, with the period deciding. An expiry set
    // with a period of 0 is not written.
    if (m_period != 0) {
        statement.BindInteger(ParameterOf(kColPeriod), m_period);
        // The raw FILETIME, unlike every other time column.
        statement.BindInteger64(ParameterOf(kColExpire), static_cast<std::int64_t>(m_expire.value));
    }
}

void CHistoryChannelMgmt::LoadFromRow(const Kompex::SQLiteStatement& row) {
    using namespace history;
    LoadCommonFields(row);
    m_channelName = Utf8ToWide(row.GetColumnString(kColContact));
    m_channelId = row.GetColumnString(kColContactId);
    m_target = Utf8ToWide(row.GetColumnString(kColAuthorInChannel));
    m_targetDisplayName = Utf8ToWide(row.GetColumnString(kColAuthorInChannelDisplayName));
    m_action = row.GetColumnInt(kColManagementAction);
    m_onBehalf = Utf8ToWide(row.GetColumnString(kColOnBehalf));
    m_period = row.GetColumnInt("Period");
    // Undoes the signed cast of BindInsert: SQLite integers are signed, and the round trip through
    // int64 keeps all 64 bits.
    m_expire.value = static_cast<std::uint64_t>(row.GetColumnInt64(kColExpire));
}

bool CHistoryChannelMgmt::FromJson(const Json::Value&) {
    return false;
}

bool CHistoryChannelMgmt::IsEmpty() const {
    // The channel id is what ties the event to a conversation, so an item without one counts as
    // empty, whatever its other fields hold.
    return m_channelId.empty();
}

bool CHistoryChannelMgmt::IsRead() const {
    // Fixed, so the answer does not depend on the read state that a row brings in through
    // LoadCommonFields.
    return true;
}

// Searches the channel's name and both names of the target. Who acted and the wording of the
// sentence are not searched, so text visible on screen may still give no match.
bool CHistoryChannelMgmt::MatchesText(const std::wstring& text, const ContactNames&) const {
    using history::ContainsUpper;
    return ContainsUpper(m_channelName, text) || ContainsUpper(m_target, text) ||
           (!m_targetDisplayName.empty() && ContainsUpper(m_targetDisplayName, text));
}

bool CHistoryChannelMgmt::BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const {
    // No contact means no filter: the event then belongs to the result whatever its channel.
    // Otherwise the ids are compared, so renaming a channel does not detach its events.
    return !contact || contact->GetKey() == m_channelId;
}

CHistoryItem::DataRange CHistoryChannelMgmt::GetDataRange() const {
    return {0, 0};
}

std::wstring CHistoryChannelMgmt::GetTitle(const ContactNames&) const {
    // For a channel "Ops" the title is "You > Ops" for the user's own event and "Anna > Ops" when
    // Anna acted.
    std::wstring title = m_onBehalf.empty() ? L"You" : m_onBehalf;
    title += L" > ";
    title += m_channelName;
    return title;
}

std::wstring CHistoryChannelMgmt::GetAuthorName() const {
    // Empty for the user's own events; the "You" of the title is not supplied here.
    return m_onBehalf;
}

std::wstring CHistoryChannelMgmt::GetAuthorDisplayName() const {
    return m_onBehalf;
}

const std::wstring& CHistoryChannelMgmt::GetContactName() const {
    return m_channelName;
}

const std::wstring& CHistoryChannelMgmt::GetContactDisplayName() const {
    return m_channelName;
}

// The period replaces the last full stop of the sentence alone: a date written with dots keeps them.
std::wstring CHistoryChannelMgmt::GetDisplayText(const CucooClock& clock, bool withDate, bool withBody) const {
    std::wstring text;
    if (withDate) {
        text = FormatLocalDateTime();
        text += L' ';
    }
    // Kept apart from the date until the end, so that the search for the full stop cannot hit a
    // date such as 01.02.
    std::wstring sentence = withBody ? Sentence() : std::wstring();
    if (m_period != 0) {
        std::wstring period = L" (for ";
        // A negative period is raised to 0 first; cast directly to an unsigned type it would
        // become an enormous duration.
        period += clock.FormatDuration(static_cast<std::uint64_t>(std::max(m_period, 0)), true);
        period += L')';
        // "Bob was muted." becomes "Bob was muted (for ...)", with the stop gone. Without a stop,
        // or with an empty sentence because `withBody` is false, the period is appended instead.
        if (const auto stop = sentence.rfind(L'.'); stop != std::wstring::npos) {
            sentence.replace(stop, 1, period);
        } else {
            sentence += period;
        }
    }
    text += sentence;
    return text;
}

// Takes the action's text and puts the names in. For a text such as "%mod% muted $s." with target
// "bob" and no actor the result is "you muted bob."
std::wstring CHistoryChannelMgmt::Sentence() const {
    std::wstring sentence = history::ChannelEventText(m_action);
    const std::wstring& target = m_targetDisplayName.empty() ? m_target : m_targetDisplayName;
    // With no target, a "$s" in the text is left standing and not replaced by nothing.
    if (!target.empty()) {
        ReplaceFirst(sentence, L"$s", target);
    }
    ReplaceFirst(sentence, L"%mod%", m_onBehalf.empty() ? std::wstring(L"you") : m_onBehalf);
    return sentence;
}

bool CHistoryChannelMgmt::IsChannelEvent() const {
    return true;
}

bool CHistoryChannelMgmt::IsChannel() const {
    return true;
}

std::string CHistoryChannelMgmt::GetContactId() const {
    return m_channelId;
}

void CHistoryChannelMgmt::ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) {
    ResolveOwnContactId(contacts, m_channelName, m_channelId);
}

const std::string& CHistoryChannelMgmt::GetCodec() const {
    return NoCodec();
}

void CHistoryChannelMgmt::LoadActionTexts(LNG::CSection& historySection) {
    history::LoadChannelEventTexts(historySection);
}

// A period of 0 means no expiry: BindInsert then stores neither value, and GetDisplayText shows no
// duration.
void CHistoryChannelMgmt::SetExpiry(plat::FILETIME expire, int period) {
    m_expire = expire;
    m_period = period;
}
