#pragma once

#include <atomic>
#include <string>

#include "history/CAudioHistoryItem.h"
#include "history/HistoryRecipient.h"

// A sent voice message: to one contact or channel, or to several contacts. The recipients are guarded by the item
// lock; the count of recipients still reached changes on the network threads as recipients refuse.
class CAudioOutHistoryItem : public CAudioHistoryItem {
public:
    // An empty item to be read from a store.
    explicit CAudioOutHistoryItem(THREAD_MISC::CLock* itemLock);
    // The item of a message that starts now, with the codec it is encoded with and the text handed over with it.
    CAudioOutHistoryItem(THREAD_MISC::CLock* itemLock, std::string codec, std::string creationText);

    void CollectParticipants(history::ParticipantCollector& participants) const override;
    // Empties the creation text.
    bool ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) override;
    void BindInsert(Kompex::SQLiteStatement& statement) const override;
    void LoadFromRow(const Kompex::SQLiteStatement& row) override;
    void LoadAdditionalRecipients(Kompex::SQLiteStatement& rows) override;
    // The `index`-th additional recipient in set order; false, with nothing bound, beyond the last.
    bool BindAdditionalRecipient(Kompex::SQLiteStatement& statement, std::size_t index) const override;
    bool HasAdditionalRecipients() const override;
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
    bool AllRecipientsReached() const override;
    bool OneRecipientReached() const override;

    // The number of recipients when the message starts.
    void SetRecipientCount(int count) { m_reachedCount = count; }
    // A recipient refused or interrupted the message.
    void DropReachedRecipient();
    int GetReachedCount() const { return m_reachedCount; }
    // The first contact becomes the primary recipient, later ones join the additional recipients. `contact` may be
    // null.
    void AddRecipientContact(const std::shared_ptr<BUDDY_::CItem>& contact);
    bool HasRecipient(const std::shared_ptr<BUDDY_::CItem>& contact) const;
    HistoryRecipient GetPrimaryRecipient() const;
    // In set order.
    HistoryRecipientSet GetAdditionalRecipients() const;
    const std::string& GetCreationText() const { return m_creationText; }
    // True for the first call only: the history manager queues a sent voice item once.
    bool TestAndSetQueued() { return !m_queued.exchange(true); }

private:
    void ReadJsonRecipient(const Json::Value& element);
    std::string WriteJsonRecipients() const;
    void BindRecipient(Kompex::SQLiteStatement& statement, const HistoryRecipient& recipient) const;

    HistoryRecipientSet m_additional;
    HistoryRecipient m_primary;
    std::string m_creationText;
    std::atomic<int> m_reachedCount = 0;
    std::atomic<bool> m_queued = false;
    // Read from a row that named several recipients, until they are loaded.
    bool m_recipientsToLoad = false;
};
