/*
 * Answers every query about a history record with fixed values, the first line as the title, the
 * second as the display text and neutral values for the rest, so the row can stand among stored
 * records.
 */
#include "ui/conversation/history/CFakeHistoryItem.h"

#include <utility>

CFakeHistoryItem::CFakeHistoryItem(std::wstring line1, std::wstring line2)
    : m_line1(std::move(line1)), m_line2(std::move(line2)) {}

void CFakeHistoryItem::CollectParticipants(history::ParticipantCollector&) const {}

// Never stored: there is nothing to bind or read.
void CFakeHistoryItem::BindInsert(Kompex::SQLiteStatement&) const {}

void CFakeHistoryItem::LoadFromRow(const Kompex::SQLiteStatement&) {}

CHistoryItem::DataRange CFakeHistoryItem::GetDataRange() const {
    return {0, 0};
}

std::wstring CFakeHistoryItem::GetTitle(const ContactNames&) const {
    return m_line1;
}

std::wstring CFakeHistoryItem::GetAuthorName() const {
    return m_empty;
}

std::wstring CFakeHistoryItem::GetAuthorDisplayName() const {
    return m_empty;
}

// The contact getters return references, so they need a string that lives as long as the row; a
// temporary would dangle.
const std::wstring& CFakeHistoryItem::GetContactName() const {
    return m_empty;
}

const std::wstring& CFakeHistoryItem::GetContactDisplayName() const {
    return m_empty;
}

// The clock and both switches go unused, so the text is the same with or without date and body.
std::wstring CFakeHistoryItem::GetDisplayText(const CucooClock&, bool, bool) const {
    return m_line2;
}

bool CFakeHistoryItem::IsChannel() const {
    return false;
}

std::string CFakeHistoryItem::GetContactId() const {
    return {};
}

void CFakeHistoryItem::ResolveContact(BUDDY_::CBuddyListSnapshot&) {}

const std::string& CFakeHistoryItem::GetCodec() const {
    return NoCodec();
}
