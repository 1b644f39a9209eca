#pragma once

#include <memory>
#include <string>

#include "history/CTextHistoryItemBase.h"

// A text message sent or received.
class CTextMessageHistoryItem : public CTextHistoryItemBase {
public:
    // An empty item to be read from a store.
    CTextMessageHistoryItem();
    // A text the user sends now: pending, its own id as the server's.
    CTextMessageHistoryItem(const BUDDY_::CItem& contact, std::wstring text);
    // A text received now from `contact` (a channel's when `author` is not empty), sent at `sentTime`.
    CTextMessageHistoryItem(const std::shared_ptr<BUDDY_::CItem>& contact, std::wstring author,
                            std::wstring authorDisplayName, std::wstring text, plat::FILETIME sentTime);

    const char* GetJsonTypeName() const override;
};
