/*
 * Fakes the history and the shared images behind a client node and writes the calls as text into a
 * journal that tests compare. One object plays both parts, so they share the image numbers and the
 * known transfers. Images and locations are pointers made by StandIn over a small value of the
 * fake's own: an int holding the number for an image, a string for a location. ContentNodeServices
 * puts the fake into the node's services, together with picture downloads and emergency callbacks
 * that use the same journal.
 */
#include "tests/session/FakeContent.h"

#include "contacts/CItem.h"
#include "foundation/vocabulary/TextConvert.h"
#include "tests/session/StandIn.h"

namespace test {
namespace {

std::string NameOf(const std::shared_ptr<BUDDY_::CItem>& item) {
    return item ? WideToUtf8(item->GetName()) : std::string("none");
}

// Quotes the reviewer so that an empty name stays visible: state 2 with no reviewer gives "2 ''".
std::string ReviewText(const session::ImageReview& review) {
    return std::to_string(review.state) + " '" + WideToUtf8(review.reviewer) + "'";
}

}  // namespace

FakeContent::FakeContent(std::shared_ptr<Journal> journal) : m_journal(std::move(journal)) {}

CClientNode::Services ContentNodeServices(const std::shared_ptr<FakeContent>& content,
                                          std::shared_ptr<VoiceMessages> messages,
                                          std::shared_ptr<VoiceHistory> history) {
    CClientNode::Services services = VoiceNodeServices(std::move(messages), std::move(history));
    services.contentHistory = content;
    services.images = content;
    // The callbacks below capture the shared journal and not the fake, so they keep the journal
    // alive themselves.
    const auto journal = content->GetJournal();
    // The text is put together when the download is made but enters the journal at its step, so a
    // download that is never stepped leaves no entry.
    services.makePictureRead = [journal](const FakeContent::Image& image, const std::string& server,
                                         const std::string& id, const std::string& contentType, bool thumbnail) {
        return std::make_shared<FakePictureRead>(journal, "PictureRead " + FakeContent::Name(image) + " " + server +
                                                              " " + id + " " + contentType +
                                                              (thumbnail ? " thumbnail" : " full"));
    };
    services.emergencyStarted = [journal](const FakeContent::Item& item, const std::wstring& author,
                                          const std::string& id) {
        journal->Add("EmergencyStarted " + NameOf(item) + " " + WideToUtf8(author) + " " + id);
    };
    services.emergencyEnded = [journal](const FakeContent::Item& item, const std::wstring& author,
                                        const std::string& id) {
        journal->Add("EmergencyEnded " + NameOf(item) + " " + WideToUtf8(author) + " " + id);
    };
    return services;
}

// Numbers start at 1, as the counter is raised before it is used.
FakeContent::Image FakeContent::NewImage() {
    std::lock_guard lock(m_mutex);
    return StandIn<CHistoryItemImage>(std::make_shared<int>(++m_images));
}

std::string FakeContent::Name(const Image& image) {
    if (!image) {
        return "none";
    }
    // Appended: GCC 12's optimiser sees a false overlap in a short literal put before a string.
    std::string name(1, '#');
    // Reads the int that the image pointer really addresses, so this works only for images from
    // NewImage; the first one gives "#1".
    name += std::to_string(*static_cast<const int*>(static_cast<const void*>(image.get())));
    return name;
}

FakeContent::Image FakeContent::AddKnownImage(const Item& item, const std::string& id) {
    // Made before the lock is taken: NewImage locks the same mutex, which is not recursive, so the
    // other order would deadlock.
    const Image image = NewImage();
    std::lock_guard lock(m_mutex);
    // Joins the item's key and the id, as FindImage does. Adding the same pair again replaces the
    // image.
    m_known[item->GetKey() + "/" + id] = image;
    return image;
}

FakeContent::Location FakeContent::LocationFromPush(const Json::Value& command, const Item& item,
                                                    bool fromDispatchAccount) {
    // Noted before the member is checked, so a command that yields no location shows up too.
    m_journal->Add("LocationFromPush " + NameOf(item) + (fromDispatchAccount ? " dispatch" : ""));
    if (!command["usid"].isString()) {
        return nullptr;
    }
    auto owner = std::make_shared<std::string>(command["usid"].asString());
    std::lock_guard lock(m_mutex);
    // Filed under the string's address, which is also the address of the location returned, so
    // GetUniqueServerId can look it up by pointer.
    m_uniqueIds[owner.get()] = *owner;
    return StandIn<CLocationHistoryItem>(owner);
}

std::string FakeContent::GetUniqueServerId(const Location& location) {
    std::lock_guard lock(m_mutex);
    // A location not known here gives an empty text, and the lookup leaves an empty entry behind.
    return m_uniqueIds[location.get()];
}

void FakeContent::QueueItemUpdate(const Image& image) {
    m_journal->Add("QueueItemUpdate " + Name(image));
}

void FakeContent::SetDeliveryStatusById(const Item& item, const std::string& id, int kind, int status) {
    m_journal->Add("SetDeliveryStatusById " + NameOf(item) + " " + id + " " + std::to_string(kind) + " " +
                   std::to_string(status));
}

FakeContent::Image FakeContent::FindImage(const Item& item, const std::string& id) {
    // A search that finds nothing is noted as well.
    m_journal->Add("FindImage " + NameOf(item) + " " + id);
    std::lock_guard lock(m_mutex);
    const auto found = m_known.find(item->GetKey() + "/" + id);
    return found == m_known.end() ? nullptr : found->second;
}

void FakeContent::UpdateReview(const Item& item, const std::wstring& author, const std::string& server,
                               const std::string& id, const session::ImageReview& review) {
    m_journal->Add("UpdateReview " + NameOf(item) + " " + WideToUtf8(author) + " " + server + " " + id + " " +
                   ReviewText(review));
}

FakeContent::Image FakeContent::AddIncomingImage(const Announcement& image) {
    m_journal->Add("AddIncomingImage " + NameOf(image.item) + " " + WideToUtf8(image.author) + " '" +
                   WideToUtf8(image.fullName) + "' " + std::to_string(image.thumbnailTime.value) + " " +
                   std::to_string(image.messageTime.value) + " " + image.contentType + " " + image.server + " " +
                   image.id + " " + std::to_string(image.source));
    // Each announcement gets a new number, and the image is not put among the known ones, so
    // FindImage will not return it.
    return NewImage();
}

void FakeContent::OnReceipt(const Item& item, const std::string& server, const std::string& id, std::int64_t time,
                            const std::string& status) {
    m_journal->Add("OnReceipt " + NameOf(item) + " " + server + " " + id + " " + std::to_string(time) + " " + status);
}

void FakeContent::SetReview(const Image& image, const session::ImageReview& review) {
    m_journal->Add("SetReview " + Name(image) + " " + ReviewText(review));
}

void FakeContent::SetExternalId(const Image& image, const std::string& eid) {
    m_journal->Add("SetExternalId " + Name(image) + " " + eid);
}

void FakeContent::MarkSentOnBehalf(const Image& image) {
    m_journal->Add("MarkSentOnBehalf " + Name(image));
}

void FakeContent::KeepCommandText(const Image& image, const std::string& command) {
    m_journal->Add("KeepCommandText " + Name(image) + " " + command);
}

void FakeContent::SetCrosslink(const Image& image, const std::shared_ptr<CCrosslinkMsgDetails>&) {
    // The details are ignored; only the image is noted.
    m_journal->Add("SetCrosslink " + Name(image));
}

FakePictureRead::FakePictureRead(std::shared_ptr<Journal> journal, std::string entry)
    : m_journal(std::move(journal)), m_entry(std::move(entry)) {}

void FakePictureRead::Step() {
    // Written before the flag is set, so whoever sees the download done also finds its entry.
    m_journal->Add(m_entry);
    m_done = true;
}

}  // namespace test
