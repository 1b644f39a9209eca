#pragma once

#include <string>

#include "history/CAudioHistoryItem.h"
#include "history/IncomingVoiceMessage.h"

// A received voice message: from a contact, or from a channel with the speaker as its author.
class CAudioInHistoryItem : public CAudioHistoryItem {
public:
    // An empty item to be read from a store.
    explicit CAudioInHistoryItem(THREAD_MISC::CLock* itemLock);
    // The item of a message that starts now: a new id and the message's details.
    CAudioInHistoryItem(THREAD_MISC::CLock* itemLock, const IncomingVoiceDetails& message);

    void CollectParticipants(history::ParticipantCollector& participants) const override;
    bool ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) override;
    void BindInsert(Kompex::SQLiteStatement& statement) const override;
    void LoadFromRow(const Kompex::SQLiteStatement& row) override;
    bool FromJson(const Json::Value& object) override;
    bool IsEmpty() const override;
    bool MatchesText(const std::wstring& text, const ContactNames& names) const override;
    bool BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const override;
    std::wstring GetTitle(const ContactNames& names) const override;
    std::wstring GetAuthorName() const override;
    std::wstring GetAuthorDisplayName() const override;
    const std::wstring& GetContactName() const override;
    const std::wstring& GetContactDisplayName() const override;
    bool IsChannel() const override;
    std::string GetContactId() const override;
    void ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) override;

    void TakeMessageDetails(const IncomingVoiceDetails& message);
    // The header first, then the stored packets; the length is the sum of the stored packets' durations.
    void TakeFinalPackets(const IncomingVoicePackets& message);
    // True for the first call since construction or since ClearReceiptSent: only then is the receipt sent.
    bool TestAndSetReceiptSent();
    void ClearReceiptSent();

private:
    std::wstring m_from;
    std::wstring m_fromDisplayName;
    std::string m_fromId;
    std::wstring m_author;
    std::wstring m_authorDisplayName;
    bool m_receiptSent = false;
};
