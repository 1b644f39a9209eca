/*
 * Keeps the files of shared pictures and follows their transfers in both directions. A picture the
 * user shares goes through ShareImage into m_outgoing, where OnPictureReceipt finds it again by
 * contact and server id. An announced picture goes through CreateIncoming into m_images; when its
 * downloads end, OnIncomingDone saves it and sends a receipt, or puts it in m_retries until
 * RunDueRetries starts it again. m_incomingLock guards m_images and m_retries, m_outgoingLock
 * guards m_outgoing. File names come from the item, and reads go through FileName so that a
 * picture stored under an alternative name is still found.
 */
#include "history/CGallery.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryManager.h"
#include "history/CIncomingSharedImage.h"
#include "history/CNetworkMessageStatus.h"
#include "history/COutgoingSharedImage.h"
#include "history/ResendReceipt.h"
#include "platform/kernel/Time.h"
#include "platform/system/Files.h"

namespace {

// The item's name of that kind, then its two alternative names.
std::vector<std::string> NamesOf(const CHistoryItemImage& item, CGallery::Kind kind) {
    // The order matters to FileName, which tries the names from front to back and falls back to
    // the front one.
    const bool thumbnail = kind == CGallery::kThumbnail;
    return {item.GetFileName(thumbnail), item.GetFileNameBySentTime(thumbnail, false),
            item.GetFileNameBySentTime(thumbnail, true)};
}

// Gathers the content in a local string and hands it over at the end, so a failure at any point
// leaves `bytes` untouched. An empty file counts as a failure too.
bool ReadWholeFile(int folder, const std::string& name, std::string& bytes) {
    std::FILE* file = plat::OpenPrivateFileAt(folder, name, "rb");
    if (!file) {
        return false;
    }
    std::string content;
    char chunk[65536];
    std::size_t read = 0;
    // fread returns 0 both at the end of the file and on an error, so the loop ends the same way
    // for either. A file of 70000 bytes takes a chunk of 65536, then one of 4464, then the 0 that
    // stops it.
    while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        content.append(chunk, read);
    }
    // Tells a read error from the end of the file; it has to be asked before fclose, which ends
    // the life of the stream.
    const bool complete = !std::ferror(file);
    std::fclose(file);
    if (!complete || content.empty()) {
        return false;
    }
    bytes = std::move(content);
    return true;
}

}  // namespace

CGallery::CGallery(CClient* controller, const std::wstring& settingsFolder, commands::Services services)
    : m_controller(controller), m_services(std::move(services)) {
    // With an empty settings folder m_folder stays null, and the other methods turn that into the
    // folder value -1, which fails saving and reading alike.
    if (!settingsFolder.empty()) {
        m_folder = std::make_unique<PayloadFolder>(std::filesystem::path(settingsFolder) / "SharedImages",
                                                   foundation::ClientLogger(controller));
        m_folder->Open(true);
    }
}

CGallery::~CGallery() = default;

// Picks the name under which the item's file exists. An empty front name is returned at once,
// without trying the alternatives, and callers take it as "no file". A name that comes back is no
// proof that the file exists, since the front name is also the answer when none of the three is
// found.
std::string CGallery::FileName(const CHistoryItemImage& item, Kind kind) const {
    const int folder = m_folder ? m_folder->Open(false) : -1;
    const std::vector<std::string> names = NamesOf(item, kind);
    if (folder < 0 || names.front().empty()) {
        return names.front();
    }
    for (const std::string& name : names) {
        // The entry must be a regular file: a folder of the same name does not count, and the
        // search goes on.
        if (plat::GetFolderEntryAt(folder, name) == plat::FolderEntry::File) {
            return name;
        }
    }
    return names.front();
}

std::filesystem::path CGallery::GetImagePath(const CHistoryItemImage& item, Kind kind) const {
    const std::string name = FileName(item, kind);
    return m_folder && !name.empty() ? m_folder->Path() / name : std::filesystem::path();
}

bool CGallery::HasImageFile(const CHistoryItemImage& item) const {
    const int folder = m_folder ? m_folder->Open(false) : -1;
    const std::string name = FileName(item, kPicture);
    // The entry is looked up again because FileName also returns a name when nothing was found.
    return folder >= 0 && !name.empty() && plat::GetFolderEntryAt(folder, name) == plat::FolderEntry::File;
}

bool CGallery::SaveImageFiles(const CHistoryItemImage& item) {
    const int folder = m_folder ? m_folder->Open(true) : -1;
    const std::string thumbnail = item.GetFileName(true);
    const std::string picture = item.GetFileName(false);
    // An empty thumbnail name stops the save before anything is written. New files get the item's
    // own names; the alternative names serve for finding files and are not written here.
    if (folder < 0 || thumbnail.empty() || !plat::WriteFileAtomicallyAt(folder, thumbnail, item.Bytes(true))) {
        return false;
    }
    if (!plat::WriteFileAtomicallyAt(folder, picture, item.Bytes(false))) {
        // The thumbnail just written took the place of any earlier one of that name, so a failed
        // picture write leaves the item without a thumbnail file, even if it had one before.
        plat::RemoveFileAt(folder, thumbnail);
        return false;
    }
    return true;
}

bool CGallery::ReadImageFile(const CHistoryItemImage& item, Kind kind, std::string& bytes) const {
    const int folder = m_folder ? m_folder->Open(false) : -1;
    const std::string name = FileName(item, kind);
    return folder >= 0 && !name.empty() && ReadWholeFile(folder, name, bytes);
}

bool CGallery::LoadImageFile(CHistoryItemImage& item, Kind kind) {
    // The item's own buffer is the target, so bytes it already holds survive a failed read.
    return ReadImageFile(item, kind, item.Bytes(kind == kThumbnail));
}

bool CGallery::LoadImageFiles(CHistoryItemImage& item, bool thumbnailOnly) {
    // The thumbnail is read first and on its own line, so that it is loaded even when the picture
    // loads as well; inside the final condition it could be skipped.
    const bool thumbnail = LoadImageFile(item, kThumbnail);
    if (thumbnailOnly) {
        return thumbnail;
    }
    // With the picture file missing and the thumbnail present the result is true, and the item
    // then holds the thumbnail alone.
    return LoadImageFile(item, kPicture) || thumbnail;
}

bool CGallery::LoadImage(const std::shared_ptr<CHistoryItemImage>& item, bool thumbnailOnly) {
    // The files are read before the lock is taken, so a slow disk does not hold up the transfers
    // that need m_incomingLock. An item whose files cannot be loaded is not listed.
    if (!item || !LoadImageFiles(*item, thumbnailOnly)) {
        return false;
    }
    THREAD_MISC::CGuard guard(m_incomingLock);
    m_images.push_back(item);
    return true;
}

void CGallery::StoreOutgoing(const std::shared_ptr<CHistoryItemImage>& item) {
    // The item is queued whether or not its files could be written, so a picture sent from a
    // gallery without a folder still reaches the history.
    SaveImageFiles(*item);
    if (const auto manager = m_controller ? m_controller->GetHistoryManager() : nullptr) {
        manager->QueueItem(item);
    }
}

std::shared_ptr<COutgoingSharedImage> CGallery::ShareImage(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                                           const history::SharedImageValues& values,
                                                           std::string thumbnail, std::string picture,
                                                           const std::string& externalId) {
    if (!recipient) {
        return nullptr;
    }
    const std::wstring author = m_controller ? Utf8ToWide(m_controller->GetUsername()) : std::wstring();
    plat::FILETIME now{};
    plat::GetSystemTimeAsFileTime(&now);
    // A taken time of 0 is replaced by the current time, so the item's two times are then equal;
    // any other value is kept and only the second time is now.
    const plat::FILETIME taken = values.takenTime.value != 0 ? values.takenTime : now;
    auto item = COutgoingSharedImage::Create(weak_from_this(), recipient, author, taken, now, values.contentType,
                                             values.source);
    item->SetExternalId(externalId);
    // Bytes and external id are set before Start, because the upload begins there.
    item->Bytes(true) = std::move(thumbnail);
    item->Bytes(false) = std::move(picture);
    item->Start();
    THREAD_MISC::CGuard guard(m_outgoingLock);
    m_outgoing.push_back(item);
    return item;
}

std::shared_ptr<CIncomingSharedImage> CGallery::CreateIncoming(const SharedImages::Announcement& announcement) {
    if (!announcement.item) {
        return nullptr;
    }
    auto item = CIncomingSharedImage::Create(
        weak_from_this(), announcement.item, announcement.author, announcement.fullName, announcement.thumbnailTime,
        announcement.messageTime, announcement.contentType, static_cast<CHistoryItemImage::Source>(announcement.source),
        announcement.server, announcement.id);
    item->SetUniqueServerId(announcement.id);
    // Listed before any download has run, so ApplyReview can find the picture while it is still
    // being fetched.
    THREAD_MISC::CGuard guard(m_incomingLock);
    m_images.push_back(item);
    return item;
}

// The caller must hold m_outgoingLock. Both the contact's key and the server id have to match, so
// a receipt from one contact cannot change a picture sent to another. Recipients need no null
// check, as ShareImage refuses to list an item without one.
std::shared_ptr<COutgoingSharedImage> CGallery::FindOutgoingLocked(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                   const std::string& serverId) {
    if (!contact) {
        return nullptr;
    }
    for (const auto& item : m_outgoing) {
        if (item->GetRecipient()->GetKey() == contact->GetKey() && item->GetUniqueServerId() == serverId) {
            return item;
        }
    }
    return nullptr;
}

std::shared_ptr<COutgoingSharedImage> CGallery::FindOutgoing(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                             const std::string& serverId) {
    THREAD_MISC::CGuard guard(m_outgoingLock);
    return FindOutgoingLocked(contact, serverId);
}

// Decides under the lock what the receipt asks for, and does it after the lock is released. An
// unknown status changes nothing but still returns the item. After "error_resend" the returned
// item is the failed one, not its replacement.
std::shared_ptr<COutgoingSharedImage> CGallery::OnPictureReceipt(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                 const std::string& serverId,
                                                                 const std::string& status) {
    std::shared_ptr<COutgoingSharedImage> item;
    std::shared_ptr<CNetworkJob> remove;
    bool resend = false;
    {
        THREAD_MISC::CGuard guard(m_outgoingLock);
        item = FindOutgoingLocked(contact, serverId);
        if (!item) {
            return nullptr;
        }
        const bool channel = item->GetRecipient()->IsMultiUser();
        if (status == "error_fatal" || status == "error_resend") {
            item->SetDeliveryStatus(history::kImageFailed);
            // A failed item leaves the list, so a second error receipt for the same server id
            // finds nothing and cannot cause a second resend.
            m_outgoing.remove(item);
            resend = status == "error_resend";
            // The one failure without a removal job is a resend in a channel. "error_fatal" makes
            // the job for channels and single contacts alike, "error_resend" for single contacts
            // alone.
            remove = resend && channel ? nullptr : item->MakeRemove(m_controller);
        } else if (status == "viewed") {
            item->SetDeliveryStatus(history::kImageViewed);
        } else if (status == "received") {
            item->SetDeliveryStatus(history::kImageReceived);
            // In a channel one member's receipt does not speak for the others, so no removal job
            // is made; with a single recipient there is nobody left to wait for.
            remove = channel ? nullptr : item->MakeRemove(m_controller);
        }
    }
    // ShareImage takes m_outgoingLock itself, so it must run after the block above. It gets copies
    // of the bytes, and the old item's sent time as the taken time, so the new transfer keeps the
    // picture's original date.
    if (resend) {
        ShareImage(item->GetRecipient(), {item->GetContentType(), item->GetSource(), item->GetSentTime()},
                   item->Bytes(true), item->Bytes(false), item->GetExternalId());
    }
    if (remove) {
        PostJob(remove);
    }
    return item;
}

bool CGallery::ApplyReview(const std::wstring& name, const std::string& pictureId, const std::string& serverId,
                           int state, const std::wstring& reviewer) {
    std::shared_ptr<CHistoryItemImage> found;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        for (const auto& item : m_images) {
            // m_images also holds pictures loaded from the history, which need not be incoming
            // transfers; the cast passes over those. Name, server id and picture id must all
            // match, the name without regard to case.
            const auto incoming = std::dynamic_pointer_cast<CIncomingSharedImage>(item);
            if (incoming && IsEqualNoCase(incoming->GetContactName(), name) &&
                incoming->GetUniqueServerId() == serverId && incoming->GetPictureId() == pictureId) {
                found = item;
                break;
            }
        }
    }
    if (!found) {
        return false;
    }
    found->SetReview(state, reviewer);
    if (m_controller) {
        m_controller->OnSharedImageProgress(true, found);
    }
    return true;
}

void CGallery::RunDueRetries() {
    const std::uint64_t now = GetTickCount64Ms();
    std::shared_ptr<CIncomingSharedImage> due;
    {
        THREAD_MISC::CGuard guard(m_incomingLock);
        const auto it =
            std::find_if(m_retries.begin(), m_retries.end(), [now](const auto& item) { return item->IsRetryDue(now); });
        if (it == m_retries.end()) {
            return;
        }
        due = *it;
        // Taken off the list before it starts, so an attempt that ends incomplete is listed afresh
        // by OnIncomingDone and does not stand there twice.
        m_retries.erase(it);
    }
    due->Start();
}

void CGallery::OnIncomingDone(const std::shared_ptr<CIncomingSharedImage>& item) {
    if (!item) {
        return;
    }
    // Empty bytes are the sign of a part that did not arrive: a thumbnail without its picture goes
    // to the retry list, and no receipt is sent yet.
    const bool complete = !item->Bytes(true).empty() && !item->Bytes(false).empty();
    if (!complete) {
        THREAD_MISC::CGuard guard(m_incomingLock);
        m_retries.push_back(item);
        return;
    }
    if (!SaveImageFiles(*item)) {
        // A failed save is not retried: the sender is told of a fatal error, and the item does not
        // enter m_retries. In a gallery without a folder every complete download ends here.
        SendReceipt(item->GetSender(), item, CNetworkMessageStatus::kFatalError);
        return;
    }
    // The change is reported after the save, so whoever reacts to it can already find the files.
    if (m_controller) {
        m_controller->OnHistoryItemChanged(item);
    }
    SendReceipt(item->GetSender(), item, CNetworkMessageStatus::kReceived);
}

void CGallery::SendReceipt(const std::shared_ptr<BUDDY_::CItem>& sender, const std::shared_ptr<CHistoryItem>& item,
                           int status) {
    if (!sender || !item) {
        return;
    }
    PostJob(history::MakeReceipt(m_controller, sender, item, CNetworkMessageStatus::kImage, status));
}

void CGallery::PostJob(const std::shared_ptr<CNetworkJob>& job) {
    // A null job is accepted and dropped, so callers can pass on the result of a job factory
    // unchecked.
    if (m_controller && job) {
        m_controller->PostNetworkJob(job);
    }
}
