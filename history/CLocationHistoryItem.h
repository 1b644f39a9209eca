#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

#include "history/CHistoryItem.h"
#include "history/ItemPeer.h"

class CClient;

// A location sent or received (an emergency's among them): coordinates with their accuracy and a place text. A
// location in a channel has the sender as its author. No lock of its own: its fields are set while one owner builds
// it.
class CLocationHistoryItem : public CHistoryItem {
public:
    // The coordinate of a location not known.
    static constexpr double kUnknownCoordinate = 999.0;

    // An empty item to be read from a store: read, received, nowhere.
    CLocationHistoryItem();
    // A location received now from `contact` (a channel's when `author` is not empty).
    CLocationHistoryItem(const BUDDY_::CItem& contact, std::wstring author, std::wstring authorDisplayName,
                         double latitude, double longitude, double accuracy, std::wstring text, plat::FILETIME sentTime,
                         std::uint32_t locationId, std::string serverId);
    // A location the user sends now: its own id as the server's.
    CLocationHistoryItem(const BUDDY_::CItem& contact, double latitude, double longitude, double accuracy,
                         std::wstring text);

    // The item of a received location or emergency command of `contact`: its coordinates, text, ids and sent time
    // ("timestamp" for an emergency, else "sts", in the server's seconds); null without a contact or when the
    // latitude or the longitude is not a finite number (with a log line through `controller`).
    static std::shared_ptr<CLocationHistoryItem> FromPushJson(CClient* controller, const Json::Value& command,
                                                              const std::shared_ptr<BUDDY_::CItem>& contact,
                                                              bool emergency);

    void CollectParticipants(history::ParticipantCollector& participants) const override;
    // Always with "from", also for a location the user sent.
    bool ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) override;
    void BindInsert(Kompex::SQLiteStatement& statement) const override;
    void LoadFromRow(const Kompex::SQLiteStatement& row) override;
    // False without a "from" text, with coordinates that are not real numbers, or with an "stm" that does not
    // decode.
    bool FromJson(const Json::Value& object) override;
    // Nobody's, or nowhere: such a location is not kept.
    bool IsEmpty() const override;
    bool IsRead() const override;
    bool MatchesText(const std::wstring& text, const ContactNames& names) const override;
    bool BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const override;
    DataRange GetDataRange() const override;
    std::wstring GetTitle(const ContactNames& names) const override;
    std::wstring GetAuthorName() const override;
    std::wstring GetAuthorDisplayName() const override;
    const std::wstring& GetContactName() const override;
    const std::wstring& GetContactDisplayName() const override;
    // The date (with `withDate`) and two blanks, then the place text (with `withBody`).
    std::wstring GetDisplayText(const CucooClock& clock, bool withDate, bool withBody) const override;
    bool IsLocation() const override;
    bool IsChannel() const override;
    std::string GetContactId() const override;
    void ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) override;
    const std::string& GetCodec() const override;

    // The place text shown as the location's title (what the display text gives with the body alone); may be empty.
    std::wstring GetTypeText() const;
    // The map service's page of the place: `mapService` (the setting), then "/maps/place/" with the coordinates,
    // written with "." as the decimal point whatever the process's locale.
    std::wstring GetMapLink(const std::wstring& mapService) const;
    // The coordinates as the notices name them: the latitude, a comma and the longitude, with "." as the decimal
    // point.
    std::wstring GetCoordinateText() const;
    // The network's answer to a location the user sent: the sent time becomes now, the status sent or failed.
    void SetSentResult(bool sent);

    double GetLatitude() const { return m_latitude; }
    double GetLongitude() const { return m_longitude; }
    double GetAccuracy() const { return m_accuracy; }
    std::uint32_t GetLocationId() const { return m_locationId; }
    const std::wstring& GetText() const { return m_text; }
    plat::FILETIME GetSentTime() const { return m_sentTime; }

private:
    bool HasChannelAuthor() const;

    history::ItemPeer m_peer;
    std::wstring m_text;
    plat::FILETIME m_sentTime;
    double m_latitude = kUnknownCoordinate;
    double m_longitude = kUnknownCoordinate;
    double m_accuracy = 1.0;
    std::uint32_t m_locationId = 0;
};
