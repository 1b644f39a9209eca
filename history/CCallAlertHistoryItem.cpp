/*
 * Represents a call alert, sent or received, on top of the common text item. It adds two things: a
 * read state tied to the alert queue, and one process-wide default text that stands in for an
 * empty one.
 */
#include "history/CCallAlertHistoryItem.h"

#include <mutex>

namespace {

struct DefaultText {
    std::mutex mutex;
    std::wstring text;
};

DefaultText& TheDefaultText() {
    // Created on first use and not destroyed, so it stays usable while other static objects are
    // torn down at exit.
    static auto* text = new DefaultText;
    return *text;
}

}  // namespace

CCallAlertHistoryItem::CCallAlertHistoryItem() : CTextHistoryItemBase(HistoryItemType::CallAlert, 2) {
    SetRead(true);
    SetIncoming(false);
}

CCallAlertHistoryItem::CCallAlertHistoryItem(const BUDDY_::CItem& contact, std::wstring text, int level)
    : CTextHistoryItemBase(HistoryItemType::CallAlert, level, contact, std::move(text)) {}

CCallAlertHistoryItem::CCallAlertHistoryItem(const ReceivedCallAlert& alert, std::weak_ptr<const void> queued)
    : CTextHistoryItemBase(HistoryItemType::CallAlert, alert.contact, alert.author, alert.authorDisplayName, alert.text,
                           alert.sentTime),
      m_queued(std::move(queued)) {
    SetAlertLevel(alert.alertLevel);
    // Must follow SetAlertLevel, because a level other than 0 is what marks the alert as a channel
    // one.
    SetChannel(GetAlertLevel() != 0);
    SetTime(alert.time);
    SetExternalId(alert.externalId);
    SetUniqueServerId(alert.uniqueServerId);
    SetEmergencyId(alert.emergencyId);
    SetCrosslinkDetails(alert.crosslink);
}

bool CCallAlertHistoryItem::IsRead() const {
    // An m_queued that was never set counts as expired, so stored and sent alerts are always read.
    return m_queued.expired() || CTextHistoryItemBase::IsRead();
}

const char* CCallAlertHistoryItem::GetJsonTypeName() const {
    return "ca";
}

std::wstring CCallAlertHistoryItem::GetText() const {
    const std::wstring& text = GetStoredText();
    return text.empty() ? GetDefaultText() : text;
}

void CCallAlertHistoryItem::SetDefaultText(std::wstring text) {
    DefaultText& shared = TheDefaultText();
    std::lock_guard lock(shared.mutex);
    shared.text = std::move(text);
}

std::wstring CCallAlertHistoryItem::GetDefaultText() {
    DefaultText& shared = TheDefaultText();
    std::lock_guard lock(shared.mutex);
    return shared.text;
}
