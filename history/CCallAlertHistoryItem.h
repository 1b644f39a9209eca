#pragma once

#include <memory>
#include <string>

#include "history/CTextHistoryItemBase.h"
#include "history/ReceivedCallAlert.h"

// A call alert: a request to call back, with an optional text and, in a channel, an alert level. A received alert
// stays unread only while the alert queue still holds the alert it came from.
class CCallAlertHistoryItem : public CTextHistoryItemBase {
public:
    // An empty item to be read from a store.
    CCallAlertHistoryItem();
    // An alert the user sends now to `contact` with `level`.
    CCallAlertHistoryItem(const BUDDY_::CItem& contact, std::wstring text, int level);
    // A received alert; `queued` is the alert queue's entry for it, watched but not kept.
    CCallAlertHistoryItem(const ReceivedCallAlert& alert, std::weak_ptr<const void> queued);

    // Read while the queued alert exists; read in any case once it is gone (or for an alert that had none).
    bool IsRead() const override;
    const char* GetJsonTypeName() const override;
    // The alert's text, or the default text when it has none.
    std::wstring GetText() const override;

    // The text shown for alerts without one, set from the localisation by the main window; any thread.
    static void SetDefaultText(std::wstring text);
    static std::wstring GetDefaultText();

private:
    std::weak_ptr<const void> m_queued;
};
