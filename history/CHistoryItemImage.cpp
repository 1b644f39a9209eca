/*
 * Holds one picture message: who sent it, when, its content type and source, its review state and
 * the names of its files. The base class handles the common fields, and each store or load here
 * runs that part along with the picture's own. Direction and channel flag decide which peer fields
 * count, so loading sets both before it looks at the author. File names are built from a time and
 * the history id, and none is given for an id that could lead outside the folder.
 */
#include "history/CHistoryItemImage.h"

#include <fmt/format.h>

#include <algorithm>

#include "contacts/CCrosslinkMsgDetails.h"
#include "contacts/CItem.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/EntryColumns.h"
#include "history/HistoryIdText.h"
#include "history/HistoryTime.h"
#include "history/ItemJson.h"
#include "history/ItemText.h"
#include "history/ParticipantCollector.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

constexpr std::size_t kLongestExtension = 8;
constexpr char kDefaultExtension[] = "jpeg";
// A FILETIME counts units of 100 nanoseconds, so 10000 of them make a millisecond.
constexpr std::uint64_t kFileTimePerMs = 10000;
constexpr std::uint64_t kMsPerSecond = 1000;

bool IsAsciiLetterOrDigit(char c) {
    // Explicit ranges keep the test independent of the locale and accept negative char values,
    // which the standard character functions do not.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only a plain extension of the content type may end a file name; a peer's "image/.." or "image/x y" may not.
std::string ExtensionOf(const std::string& contentType) {
    const auto slash = contentType.rfind('/');
    if (slash == std::string::npos) {
        return kDefaultExtension;
    }
    const std::string part = contentType.substr(slash + 1);
    // "image/png" gives "png". "image/svg+xml" gives "svg+xml", short enough at 7 characters but
    // refused for its "+", so "jpeg" is used; "image/" leaves an empty part and ends the same way.
    const bool plain = !part.empty() && part.size() <= kLongestExtension &&
                       std::all_of(part.begin(), part.end(), IsAsciiLetterOrDigit);
    return plain ? part : kDefaultExtension;
}

CHistoryItemImage::Source SourceOfCodec(const Json::Value& codec) {
    if (codec.isString() && codec.asString() == "camera") {
        return CHistoryItemImage::kCamera;
    }
    if (codec.isString() && codec.asString() == "library") {
        return CHistoryItemImage::kLibrary;
    }
    // Also the result for an absent "codec", which is how ToJson writes an unknown source.
    return CHistoryItemImage::kUnknownSource;
}

}  // namespace

CHistoryItemImage::CHistoryItemImage() = default;

CHistoryItemImage::CHistoryItemImage(bool incoming, const BUDDY_::CItem& contact, std::wstring author,
                                     std::wstring authorDisplayName, plat::FILETIME sentTime, plat::FILETIME time,
                                     std::string contentType, Source source)
    : m_sentTime(sentTime), m_contentType(std::move(contentType)), m_source(source) {
    InitNewMessage();
    // Must follow InitNewMessage, which sets the current time and would overwrite this one.
    SetTime(time);
    SetIncoming(incoming);
    m_peer.TakeContact(contact);
    m_peer.author = std::move(author);
    m_peer.authorDisplayName = std::move(authorDisplayName);
    m_channel = contact.IsMultiUser();
}

void CHistoryItemImage::CollectParticipants(history::ParticipantCollector& participants) const {
    // Only the contact takes part in the recents key, not the author, so pictures by different
    // authors in one channel share an entry.
    participants.Add(m_peer.contactId);
}

bool CHistoryItemImage::ToJson(foundation::JsonObjectWriter& object, CHistoryDataStorage* payloadFile) {
    CHistoryItem::ToJson(object, payloadFile);
    // The direction picks the key, and FromJson gets the direction back from whether "to" or
    // "from" is there.
    if (IsIncoming()) {
        object.AddText("from", WideToUtf8(m_peer.contact));
        history::AddWideTextUnlessEmpty(object, "author", m_peer.author);
        history::AddWideTextUnlessEmpty(object, "afn", m_peer.authorDisplayName);
    } else {
        object.AddText("to", WideToUtf8(m_peer.contact));
    }
    object.AddText("tts", history::FileTimeToHexText(m_sentTime)).AddText("ct", m_contentType);
    if (m_source == kCamera || m_source == kLibrary) {
        object.AddText("codec", m_source == kCamera ? "camera" : "library");
    }
    object.AddBool("ch", m_channel).AddText("type", "im");
    m_review.WriteJson(object);
    return true;
}

void CHistoryItemImage::BindInsert(Kompex::SQLiteStatement& statement) const {
    using namespace history;
    statement.BindInteger(ParameterOf(kColType), static_cast<int>(HistoryItemType::Image));
    BindCommonFields(statement);
    statement.BindFlag(ParameterOf(kColChannel), m_channel);
    statement.BindFlag(ParameterOf(kColContactSingle), true);
    m_peer.BindContact(statement);
    // LoadFromRow reads the author under the same condition; the two have to change together.
    if (HasChannelAuthor()) {
        m_peer.BindAuthor(statement);
    }
    statement.BindInteger64(ParameterOf(kColSentTimestamp), FileTimeToStoredSeconds(m_sentTime));
    statement.BindText(ParameterOf(kColImageContentType), m_contentType);
    // One flag cannot hold three sources: an unknown one is stored as not camera and LoadFromRow
    // returns it as kLibrary. The JSON form keeps the three apart.
    statement.BindFlag(ParameterOf(kColImageSourceCamera), m_source == kCamera);
    m_review.Bind(statement);
}

void CHistoryItemImage::LoadFromRow(const Kompex::SQLiteStatement& row) {
    using namespace history;
    // Comes first because HasChannelAuthor needs the direction and the review needs the item's
    // time. The channel flag likewise has to be set before HasChannelAuthor is asked.
    LoadCommonFields(row);
    m_channel = row.GetColumnBool(kColChannel);
    m_peer.LoadContact(row);
    if (HasChannelAuthor()) {
        m_peer.LoadAuthor(row);
    }
    m_sentTime = StoredSecondsToFileTime(row.GetColumnInt64(kColSentTimestamp));
    m_contentType = row.GetColumnString(kColImageContentType);
    m_source = row.GetColumnBool(kColImageSourceCamera) ? kCamera : kLibrary;
    m_review.LoadFromRow(row, GetTime());
}

// A "tts" that does not decode leaves the sent time at the item's time, never partly filled.
bool CHistoryItemImage::FromJson(const Json::Value& object) {
    if (!object.isObject()) {
        return false;
    }
    // An undecodable "time" does not reject the picture. The call also settles the item's time,
    // which the sent time and the review below take as their fallback.
    ReadCommonJsonLeniently(object);
    m_sentTime = GetTime();
    if (object["tts"].isString()) {
        history::HexTextToFileTime(object["tts"].asString(), &m_sentTime);
    }
    const Json::Value& channel = object["ch"];
    // "to" wins when both keys hold text. The direction set here overrides the common "in" member,
    // which a legacy object lacks.
    if (history::ReadNonEmptyWideText(object["to"], m_peer.contact)) {
        m_channel = channel.isBool() && channel.asBool();
        SetIncoming(false);
    } else if (history::ReadNonEmptyWideText(object["from"], m_peer.contact)) {
        history::ReadNonEmptyWideText(object["author"], m_peer.author);
        history::ReadNonEmptyWideText(object["afn"], m_peer.authorDisplayName);
        SetIncoming(true);
        // Without a boolean "ch" the author decides: a received picture naming an author besides
        // its contact is taken for a channel's, one with "from" alone for a single contact's.
        m_channel = channel.isBool() ? channel.asBool() : !m_peer.author.empty();
    } else {
        // The common members have already been taken over by now, so an item that returns false is
        // not left unchanged.
        return false;
    }
    history::ReadNonEmptyText(object["ct"], m_contentType);
    m_source = SourceOfCodec(object["codec"]);
    m_review.ReadJson(object, GetTime());
    // No contact id is read from the object, so it counts as empty. For a legacy item this
    // replaces the key the base computed; ResolveContact renews it once the id is looked up.
    RecomputeLegacyRecentId(true);
    return true;
}

bool CHistoryItemImage::HasChannelAuthor() const {
    return IsIncoming() && m_channel;
}

bool CHistoryItemImage::IsEmpty() const {
    return m_peer.contact.empty();
}

bool CHistoryItemImage::MatchesText(const std::wstring& text, const ContactNames& names) const {
    using history::ContainsUpper;
    // Tries the stored names and the relay details first; the display name looked up in `names`
    // comes last, for the author or, without one, for the contact.
    if (ContainsUpper(m_peer.contact, text) ||
        (!m_peer.authorDisplayName.empty() && ContainsUpper(m_peer.authorDisplayName, text)) ||
        (GetCrosslinkDetails() && GetCrosslinkDetails()->MatchesText(text))) {
        return true;
    }
    return ContainsUpper(history::DisplayNameOf(names, m_peer.author.empty() ? m_peer.contact : m_peer.author), text);
}

bool CHistoryItemImage::BelongsTo(const std::shared_ptr<BUDDY_::CItem>& contact) const {
    if (!contact) {
        // No contact means no restriction, so the picture matches, whereas the base class answers
        // false.
        return true;
    }
    return !m_peer.contact.empty() && IsEqualNoCase(m_peer.contact, contact->GetName());
}

CHistoryItem::DataRange CHistoryItemImage::GetDataRange() const {
    // An empty range, as a picture has no bytes in the legacy payload file.
    return {0, 0};
}

std::wstring CHistoryItemImage::GetTitle(const ContactNames& names) const {
    return m_peer.Title(GetCrosslinkDetails().get(), names);
}

std::wstring CHistoryItemImage::GetAuthorName() const {
    // An outgoing picture has no author name, even if one was given to the constructor.
    if (!IsIncoming()) {
        return {};
    }
    return m_peer.author.empty() ? m_peer.contact : m_peer.author;
}

std::wstring CHistoryItemImage::GetAuthorDisplayName() const {
    // Falls back from display name to author to contact; for an outgoing picture without a display
    // name the result is empty.
    return m_peer.authorDisplayName.empty() ? GetAuthorName() : m_peer.authorDisplayName;
}

const std::wstring& CHistoryItemImage::GetContactName() const {
    return m_peer.contact;
}

const std::wstring& CHistoryItemImage::GetContactDisplayName() const {
    return m_peer.contactDisplayName;
}

std::wstring CHistoryItemImage::GetDisplayText(const CucooClock&, bool withDate, bool) const {
    std::wstring text;
    if (withDate) {
        text = FormatLocalDateTime();
        text += L"  ";
    }
    return text;
}

bool CHistoryItemImage::IsImage() const {
    return true;
}

bool CHistoryItemImage::IsChannel() const {
    return m_channel;
}

std::string CHistoryItemImage::GetContactId() const {
    return m_peer.contactId;
}

void CHistoryItemImage::ResolveContact(BUDDY_::CBuddyListSnapshot& contacts) {
    ResolveOwnContactId(contacts, m_peer.contact, m_peer.contactId);
}

const std::string& CHistoryItemImage::GetCodec() const {
    return NoCodec();
}

std::string CHistoryItemImage::GetFileName(bool thumbnail) const {
    return FileNameOf(GetTimeSeconds(), thumbnail);
}

std::string CHistoryItemImage::GetFileNameBySentTime(bool thumbnail, bool roundUp) const {
    std::uint64_t ms = m_sentTime.value / kFileTimePerMs;
    // With `roundUp`, 5000 ms becomes 5999, while 5250 already has a fraction and stays. The name
    // then differs from the one without `roundUp` only for times on a whole second.
    if (roundUp && ms % kMsPerSecond == 0) {
        ms += kMsPerSecond - 1;
    }
    return FileNameOf(ms, thumbnail);
}

std::string CHistoryItemImage::FileNameOf(std::uint64_t number, bool thumbnail) const {
    // Checked before the id enters the name, since the result is used as a file name; callers must
    // handle the empty string.
    if (!history::IsSafeHistoryId(GetHistoryId())) {
        return {};
    }
    // Zero padding to 16 digits makes names sort by time. For 1700000000 and a "image/png"
    // thumbnail the name is "0000001700000000-", the id and "-0.png"; the full picture ends in
    // "-1".
    std::string name = fmt::format("{:016}-", number);
    name += GetHistoryId();
    if (thumbnail) {
        name += "-0.";
        name += ExtensionOf(m_contentType);
    } else {
        name += "-1";
    }
    return name;
}

void CHistoryItemImage::SetReview(int state, std::wstring reviewer) {
    m_review.Set(state, std::move(reviewer));
}

void CHistoryItemImage::SetOriginalCommand(std::string command) {
    m_review.SetOriginalCommand(std::move(command));
}

std::uint32_t CHistoryItemImage::GetTimeSeconds() const {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(history::FileTimeToStoredSeconds(GetTime()), 0, UINT32_MAX));
}
