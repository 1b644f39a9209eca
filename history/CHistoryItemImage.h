#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "history/CHistoryItem.h"
#include "history/ImageReview.h"
#include "history/ItemPeer.h"

// A picture sent to or received from a contact or channel, with its review state. Its two picture files (the
// thumbnail and the full picture) lie in the shared-image folder under the names it gives. No lock of its own: its
// fields are set while one owner builds it.
class CHistoryItemImage : public CHistoryItem {
public:
    // Where a picture came from.
    enum Source : int { kUnknownSource = 0, kCamera = 1, kLibrary = 2 };

    // An empty item to be read from a store.
    CHistoryItemImage();
    // A picture of `contact` sent (`incoming` false) or received, with a new id.
    CHistoryItemImage(bool incoming, const BUDDY_::CItem& contact, std::wstring author, std::wstring authorDisplayName,
                      plat::FILETIME sentTime, plat::FILETIME time, std::string contentType, Source source);

    void CollectParticipants(history::ParticipantCollector& participants) const override;
    bool ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) override;
    void BindInsert(Kompex::SQLiteStatement& statement) const override;
    void LoadFromRow(const Kompex::SQLiteStatement& row) override;
    // False without a "to" or a "from" text.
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
    // The date (with `withDate`) and two blanks; a picture has no text.
    std::wstring GetDisplayText(const CucooClock& clock, bool withDate, bool withBody) const override;
    bool IsImage() const override;
    bool IsChannel() const override;
    std::string GetContactId() const override;
    void ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) override;
    const std::string& GetCodec() const override;

    // The name of the thumbnail (`thumbnail`) or of the full picture: the item's time in seconds as 16 digits, its
    // id and "-0" with an extension for the thumbnail, "-1" without one for the picture. Empty for an id that could
    // name a file outside the folder. The extension is the content type's part after its last "/" when that is 1 to
    // 8 ASCII letters or digits, else "jpeg".
    std::string GetFileName(bool thumbnail) const;
    // The same with the sent time in milliseconds since 1601, a whole second raised by 999 with `roundUp`.
    std::string GetFileNameBySentTime(bool thumbnail, bool roundUp) const;

    // A state outside 0 to 5 is none.
    void SetReview(int state, std::wstring reviewer);
    // The received command that asked for the review of a waiting picture.
    void SetOriginalCommand(std::string command);
    const history::ImageReview& GetReview() const { return m_review; }
    // The bytes of the full picture (`thumbnail` false) or of the thumbnail, as a transfer or a load from the
    // picture files left them; empty when none are held.
    std::string& Bytes(bool thumbnail) { return thumbnail ? m_thumbnail : m_picture; }
    const std::string& Bytes(bool thumbnail) const { return thumbnail ? m_thumbnail : m_picture; }
    // The item's time in whole seconds since 1970.
    std::uint32_t GetTimeSeconds() const;
    plat::FILETIME GetSentTime() const { return m_sentTime; }
    const std::string& GetContentType() const { return m_contentType; }
    Source GetSource() const { return m_source; }

private:
    std::string FileNameOf(std::uint64_t number, bool thumbnail) const;
    bool HasChannelAuthor() const;

    plat::FILETIME m_sentTime;
    std::string m_contentType;
    Source m_source = kUnknownSource;
    history::ItemPeer m_peer;
    bool m_channel = false;
    history::ImageReview m_review;
    std::string m_picture;
    std::string m_thumbnail;
};
