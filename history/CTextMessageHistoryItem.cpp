/*
 * Gives the shared text item its message type: the constructors pass the type on to the base,
 * which does the filling, and the two that take a level pass 0, so a message starts without an
 * alert level.
 */
#include "history/CTextMessageHistoryItem.h"

CTextMessageHistoryItem::CTextMessageHistoryItem() : CTextHistoryItemBase(HistoryItemType::TextMessage, 0) {}

CTextMessageHistoryItem::CTextMessageHistoryItem(const BUDDY_::CItem& contact, std::wstring text)
    : CTextHistoryItemBase(HistoryItemType::TextMessage, 0, contact, std::move(text)) {}

CTextMessageHistoryItem::CTextMessageHistoryItem(const std::shared_ptr<BUDDY_::CItem>& contact, std::wstring author,
                                                 std::wstring authorDisplayName, std::wstring text,
                                                 plat::FILETIME sentTime)
    : CTextHistoryItemBase(HistoryItemType::TextMessage, contact, std::move(author), std::move(authorDisplayName),
                           std::move(text), sentTime) {}

// Written by the base's `ToJson` as the "type" member, so changing it changes the stored JSON.
const char* CTextMessageHistoryItem::GetJsonTypeName() const {
    return "tm";
}
