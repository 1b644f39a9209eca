#pragma once

#include <memory>
#include <string>

#include "history/CHistoryItem.h"
#include "history/ItemPeer.h"

// The common base of the text message and the call alert: a text sent to or received from a contact, channel or
// conversation, with the sender inside a channel as its author. It has no lock of its own: its fields are set while
// one owner builds it.
class CTextHistoryItemBase : public CHistoryItem {
public:
    void CollectParticipants(history::ParticipantCollector& participants) const override;
    // The common members, then "stm" (only when it differs from "time"), "from" with "author" and "afn" for a
    // received item or "to" for a sent one, "ch", "level" (only for a channel and a level), "txt" and "type".
    bool ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) override;
    void BindInsert(Kompex::SQLiteStatement& statement) const override;
    void LoadFromRow(const Kompex::SQLiteStatement& row) override;
    // False without a "to" or a "from" text, or with an "stm" that does not decode.
    bool FromJson(const Json::Value& object) override;
    bool IsEmpty() const override;
    bool MatchesText(const std::wstring& text, const ContactNames& names) const override;
    bool BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const override;
    DataRange GetDataRange() const override;
    std::wstring GetTitle(const ContactNames& names) const override;
    std::wstring GetAuthorName() const override;
    std::wstring GetAuthorDisplayName() const override;
    const std::wstring& GetContactName() const override;
    const std::wstring& GetContactDisplayName() const override;
    // The date (with `withDate`) and two blanks, then the text (with `withBody`).
    std::wstring GetDisplayText(const CucooClock& clock, bool withDate, bool withBody) const override;
    bool IsText() const override;
    bool IsChannel() const override;
    std::string GetContactId() const override;
    void ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) override;
    const std::string& GetCodec() const override;

    // "tm" or "ca".
    virtual const char* GetJsonTypeName() const = 0;
    // The text shown for the item.
    virtual std::wstring GetText() const;

    // The network's answer to a text the user sent: the sent time becomes now, the status sent or failed.
    void SetSentResult(bool sent);
    plat::FILETIME GetSentTime() const { return m_sentTime; }
    int GetAlertLevel() const { return m_alertLevel; }
    const std::wstring& GetStoredText() const { return m_text; }

protected:
    // An empty item to be read.
    CTextHistoryItemBase(HistoryItemType type, int alertLevel);
    // A text the user sends now to `contact`.
    CTextHistoryItemBase(HistoryItemType type, int alertLevel, const BUDDY_::CItem& contact, std::wstring text);
    // A text received now from `contact` (`contact` may be null), sent at `sentTime`; a channel's when it has an
    // author.
    CTextHistoryItemBase(HistoryItemType type, const std::shared_ptr<BUDDY_::CItem>& contact, std::wstring author,
                         std::wstring authorDisplayName, std::wstring text, plat::FILETIME sentTime);

    void SetChannel(bool channel) { m_channel = channel; }
    void SetSentTime(plat::FILETIME time) { m_sentTime = time; }
    // Levels other than 1 to 3 become 0.
    void SetAlertLevel(int level);

private:
    // False without a contact.
    bool ReadJsonDirection(const Json::Value& object);
    void ReadJsonDeliveryStatus(const Json::Value& object);
    // An author and its display name are kept only for a received channel item.
    bool HasChannelAuthor() const;

    history::ItemPeer m_peer;
    std::wstring m_text;
    plat::FILETIME m_sentTime;
    HistoryItemType m_type;
    int m_alertLevel;
    bool m_channel = false;
};
