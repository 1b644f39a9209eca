/*
 * Holds one received alert: the creation fields are constant and read without a lock, the showings
 * are an atomic count, and the late author details and history record sit behind m_lock. The
 * caption joins the constant fields with the author details, read through the locking getters. The
 * mutex is not recursive, so a method that holds it must not call those getters.
 */
#include "app/controller/CAlert.h"

#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CItem.h"
#include "history/CHistoryItem.h"

namespace {

std::string KeyOf(const std::shared_ptr<BUDDY_::CItem>& contact) {
    return contact ? contact->GetKey() : std::string();
}

}  // namespace

// m_fields is declared before the key and the count, so both are read from it after the move;
// reordering the members would break this.
CAlert::CAlert(Fields fields)
    : m_fields(std::move(fields)), m_contactKey(KeyOf(m_fields.contact)), m_remainingShowings(m_fields.maxShowings) {}

void CAlert::UseShowing() {
    int remaining = m_remainingShowings.load();
    // A failed exchange reloads the count, so callers on several threads each take one showing and
    // none goes below zero: 2 becomes 1, then 0, and stays there, while -1 never enters the loop.
    while (remaining > 0 && !m_remainingShowings.compare_exchange_weak(remaining, remaining - 1)) {
    }
}

std::wstring CAlert::GetAuthorFullName() const {
    std::lock_guard guard(m_lock);
    return m_authorFullName;
}

void CAlert::SetAuthorFullName(std::wstring name) {
    std::lock_guard guard(m_lock);
    m_authorFullName = std::move(name);
}

std::shared_ptr<CCrosslinkMsgDetails> CAlert::GetAuthorLink() const {
    std::lock_guard guard(m_lock);
    return m_authorLink;
}

void CAlert::SetAuthorLink(std::shared_ptr<CCrosslinkMsgDetails> link) {
    std::lock_guard guard(m_lock);
    m_authorLink = std::move(link);
}

std::shared_ptr<CHistoryItem> CAlert::GetHistoryItem() const {
    std::lock_guard guard(m_lock);
    // Null before a record is linked, and again once the record's last owner has let it go.
    return m_historyItem.lock();
}

std::wstring CAlert::FormatCaption(const std::wstring& format) const {
    const std::size_t at = format.find(L"$s");
    if (!m_fields.contact || at == std::wstring::npos) {
        return format;
    }
    std::wstring caption = format;
    caption.replace(at, 2, CaptionSender());
    return caption;
}

// Needs a contact, which FormatCaption checks first. Author "ann" in channel "Ops" gives "ann >
// Ops"; a full name replaces "ann", formatted by the author link when there is one.
std::wstring CAlert::CaptionSender() const {
    const std::wstring channel = m_fields.contact->GetDisplayName();
    if (!m_incoming || m_fields.authorName.empty()) {
        return channel;
    }
    std::wstring author = m_fields.authorName;
    const std::wstring fullName = GetAuthorFullName();
    if (!fullName.empty()) {
        const auto link = GetAuthorLink();
        author = link ? link->FormatSender(fullName) : fullName;
    }
    return author + L" > " + channel;
}

void CAlert::LinkHistoryItem(const std::shared_ptr<CHistoryItem>& item) {
    if (!item) {
        return;
    }
    // The record may already be on its way to the store on the history's thread: it is written only where it differs,
    // which for a record made from this alert is nowhere.
    if (item->GetExternalId() != m_fields.eid) {
        item->SetExternalId(m_fields.eid);
    }
    if (item->GetUniqueServerId() != m_fields.uid) {
        item->SetUniqueServerId(m_fields.uid);
    }
    if (item->GetEmergencyId() != m_fields.emergencyId) {
        item->SetEmergencyId(m_fields.emergencyId);
    }
    // The ids above come from constant fields and need no lock; the author link and the weak
    // pointer do.
    std::lock_guard guard(m_lock);
    if (m_authorLink && item->GetCrosslinkDetails() != m_authorLink) {
        item->SetCrosslinkDetails(m_authorLink);
    }
    m_historyItem = item;
}

void CAlert::MarkHistoryItemRead() {
    if (const auto item = GetHistoryItem()) {
        item->SetRead(true);
    }
}
