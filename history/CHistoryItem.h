#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "history/AudioPayload.h"
#include "platform/kernel/Time.h"

class CCrosslinkMsgDetails;
class CHistoryDataStorage;
class CucooClock;

namespace BUDDY_ {
class CBuddyListSnapshot;
class CItem;
}  // namespace BUDDY_

namespace foundation {
class JsonObjectWriter;
}

namespace Kompex {
class SQLiteStatement;
}

namespace history {
class ParticipantCollector;
}

// The `Type` column of an item and the kind of class that holds it.
enum class HistoryItemType : int {
    AudioIn = 1,
    AudioOut = 2,
    CallAlert = 3,
    Image = 4,
    Location = 5,
    ChannelEvent = 6,
    TextMessage = 7,
};

// The record of one message in the user's history; every kind of message derives from it. Items are held by
// shared pointer and shared by the history worker, the network threads and the user interface; the fields here
// are set by one owner while it builds the item, later changes (read, delivery status) are single word writes.
class CHistoryItem {
public:
    // A lower-cased contact name to its display name, given by the caller.
    using ContactNames = std::map<std::wstring, std::wstring>;
    // Start and end of an item's bytes in the legacy payload file.
    using DataRange = std::pair<std::uint32_t, std::uint32_t>;

    CHistoryItem(const CHistoryItem&) = delete;
    CHistoryItem& operator=(const CHistoryItem&) = delete;

    virtual void CollectParticipants(history::ParticipantCollector& participants) const = 0;
    // Writes the common members; kinds append theirs. `payloadFile` is the legacy store's, may be null.
    virtual bool ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile);
    // Binding and row reading throw the database wrapper's exception on a failure.
    virtual void BindInsert(Kompex::SQLiteStatement& statement) const = 0;
    // Every kind binds as for the insert and then the `HistoryId` of the row to change.
    virtual void BindUpdate(Kompex::SQLiteStatement& statement) const;
    virtual void LoadFromRow(const Kompex::SQLiteStatement& row) = 0;
    // Steps through the statement's rows of `AdditionalRecipients`.
    virtual void LoadAdditionalRecipients(Kompex::SQLiteStatement& rows);
    virtual bool BindAdditionalRecipient(Kompex::SQLiteStatement& statement, std::size_t index) const;
    // Whether the item has recipients beyond its first: one read from a row says so until it loaded them.
    virtual bool HasAdditionalRecipients() const;
    // False when the object cannot be an item (an undecodable "time"; the kinds add their own reasons).
    virtual bool FromJson(const Json::Value& object);
    virtual bool IsEmpty() const;
    virtual bool IsRead() const;
    virtual bool OverlapsDataRange(DataRange range) const;
    // `text` is upper-cased by the caller.
    virtual bool MatchesText(const std::wstring& text, const ContactNames& names) const;
    // `contact` may be null.
    virtual bool BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const;
    virtual bool HasAudio() const;
    virtual AudioPayload GetAudioPayload();
    virtual void ClearDataRange();
    virtual DataRange GetDataRange() const = 0;
    virtual std::wstring GetTitle(const ContactNames& names) const = 0;
    virtual std::wstring GetAuthorName() const = 0;
    virtual std::wstring GetAuthorDisplayName() const = 0;
    virtual const std::wstring& GetContactName() const = 0;
    virtual const std::wstring& GetContactDisplayName() const = 0;
    virtual std::wstring GetDisplayText(const CucooClock& clock, bool withDate, bool withBody) const = 0;
    virtual bool IsAudio() const;
    virtual bool IsImage() const;
    virtual bool IsText() const;
    virtual bool IsLocation() const;
    virtual bool IsChannelEvent() const;
    virtual bool IsChannel() const = 0;
    virtual std::string GetContactId() const = 0;
    virtual void ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) = 0;
    virtual const std::string& GetCodec() const = 0;
    virtual bool AllRecipientsReached() const;
    virtual ~CHistoryItem();
    virtual bool OneRecipientReached() const;

    const std::string& GetHistoryId() const { return m_historyId; }
    const std::string& GetExternalId() const { return m_externalId; }
    const std::string& GetUniqueServerId() const { return m_uniqueServerId; }
    const std::string& GetEmergencyId() const { return m_emergencyId; }
    // The id of a new item made for a message that has an id of its own (a received voice message's local id).
    // Taken only when it may name a payload file (IsSafeHistoryId); otherwise, and for an empty id, the item gets a
    // new id. False when `id` was not taken.
    bool SetHistoryId(const std::string& id);
    void SetExternalId(const std::string& id) { m_externalId = id; }
    void SetUniqueServerId(const std::string& id) { m_uniqueServerId = id; }
    void SetEmergencyId(const std::string& id) { m_emergencyId = id; }
    void SetRead(bool read) { m_read = read; }
    void SetDeliveryStatus(std::uint32_t value);
    std::uint32_t GetDeliveryStatus() const { return m_deliveryStatus; }
    // Drops a failure mark that a later delivery disproved (SetDeliveryStatus keeps it beside the delivery bits).
    void ClearDeliveryFailure();
    bool IsStatusSettled() const;
    std::string GetRecentId() const;
    std::string ComputeRecentId() const;
    bool IsRecentIdFixed() const { return m_recentIdFixed; }
    plat::FILETIME GetTime() const { return m_time; }
    bool IsIncoming() const { return m_incoming; }
    bool IsLegacyForm() const { return m_legacyForm; }
    // Set by the history manager while a live voice message is recorded.
    bool IsInProgress() const { return m_inProgress; }
    void SetInProgress(bool inProgress) { m_inProgress = inProgress; }
    const std::shared_ptr<CCrosslinkMsgDetails>& GetCrosslinkDetails() const { return m_crosslink; }
    // The origin of a message relayed from a linked network; the history manager attaches it to a received item.
    void SetCrosslinkDetails(std::shared_ptr<CCrosslinkMsgDetails> details) { m_crosslink = std::move(details); }

    void BindCommonFields(Kompex::SQLiteStatement& statement) const;
    void LoadCommonFields(const Kompex::SQLiteStatement& row);
    // The local date in the user's short form, a blank and the time without seconds; empty when a conversion fails.
    std::wstring FormatLocalDateTime() const;

protected:
    CHistoryItem();

    // A new message's item: a new `HistoryId` and the current time.
    void InitNewMessage();
    // The codec name of the kinds without voice.
    static const std::string& NoCodec();
    void SetIncoming(bool incoming) { m_incoming = incoming; }
    void SetTime(plat::FILETIME time) { m_time = time; }
    void ResetDeliveryStatus() { m_deliveryStatus = 0; }
    // After a kind found its contact id: an item of the old JSON form keys its recents entry by it.
    void RecomputeLegacyRecentId(bool contactIdWasEmpty);
    // A kind's contact id `contactId` from the contact list for the contact `name` (ResolveContactId), and the
    // recents key of an item of the old JSON form whose id was empty.
    void ResolveOwnContactId(BUDDY_::CBuddyListSnapshot& contacts, const std::wstring& name, std::string& contactId);
    // The common members for a kind that keeps an item whatever they hold (texts, images, locations): an object
    // whose "time" does not decode still gives an item, of time 0, and one with no id read gets a new id so that
    // such items never share one row.
    void ReadCommonJsonLeniently(const Json::Value& object);

private:
    static std::uint32_t AppliedDeliveryStatus(std::uint32_t status, std::uint32_t value);
    bool ReadCurrentJson(const Json::Value& object);
    bool ReadLegacyJson(const Json::Value& object);
    bool ReadJsonTime(const Json::Value& object);
    void ReadJsonHistoryId(const Json::Value& object);
    void ReadJsonDeliveryStatus(const Json::Value& object);

    // Written by the network threads and the user interface while the history worker reads them.
    std::atomic<std::uint32_t> m_deliveryStatus = 0;
    plat::FILETIME m_time;
    std::string m_historyId;
    std::string m_externalId;
    std::string m_uniqueServerId;
    std::string m_emergencyId;
    std::string m_recentId;
    std::shared_ptr<CCrosslinkMsgDetails> m_crosslink;
    std::atomic<bool> m_read = false;
    bool m_recentIdFixed = false;
    bool m_incoming = false;
    std::atomic<bool> m_inProgress = false;
    bool m_legacyForm = false;
};
