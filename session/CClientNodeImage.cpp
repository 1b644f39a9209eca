/*
 * Turns a pushed image command into changes of the shared images and one reply. OnImage first
 * resolves the item and the author, refuses the command if that fails or the server or id is
 * empty, then tries three outcomes in a fixed order: repeat, review of the user's own image, new
 * image. The last of these sets the image's attributes and then queues its download jobs on the
 * client's dispatcher. The review is read once from the command and handed to whichever outcome
 * applies.
 */
#include <string>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/JsonValues.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CNetworkDispatcher.h"
#include "net/CPacketInfo.h"
#include "session/CClientNode.h"
#include "session/CommandMembers.h"
#include "session/ContentHistory.h"
#include "session/SharedImages.h"

// A received "image": a new incoming image in the shared images with its two picture downloads, a repeat that only
// refreshes the review, or a review of the user's own image on a channel. The server is passed on as it came; the
// picture download decides whether it may be fetched.

namespace {

using BUDDY_::MemberOf;

std::wstring TrimmedText(const Json::Value& value) {
    return TrimSpaces(BUDDY_::WideText(value));
}

// A missing time is read as 0 seconds, and the offset is applied to it like to any other value.
plat::FILETIME LocalFileTime(const Json::Value& serverSeconds, int offset) {
    return UnixTimeToFileTime(session::LocalServerSeconds(JsonReadUInt(serverSeconds, 0), offset));
}

}  // namespace

// Without the shared images there is nowhere to put an image, and the command stays unanswered.
void CClientNode::OnImage(const Incoming& in) {
    if (!m_services.images) {
        return;
    }
    // Both are filled in by ResolveImageSender and mean something only when it returns an item.
    std::wstring author;
    bool onBehalf = false;
    const auto item = ResolveImageSender(in, author, onBehalf);
    const std::string server = session::TextMember(in.command, "server");
    const std::string id = session::TextMember(in.command, "id");
    // Tested before the empty fields, so a command that fails both checks is answered "authorise"
    // and not "invalid request".
    if (!item) {
        ReplyError(in, "authorise");
        return;
    }
    if (server.empty() || id.empty()) {
        ReplyError(in, "invalid request");
        return;
    }
    const session::ImageReview review = session::ReadImageReview(in.command);
    // The key is the id followed by the server: id "7" gives "7a" from server "a" and "7b" from
    // server "b", so the two are told apart. This test comes first, so a repeat never reaches the
    // two calls below.
    if (IsRepeatFromSender(in, id + server)) {
        m_services.images->UpdateReview(item, author, server, id, review);
    } else if (!TakeOwnImageReview(in, item, author, review)) {
        AddIncomingImage(in, item, author, onBehalf, review);
    }
    // Reached even if no image was found to review or none was added: success says the command was
    // taken, not that something changed.
    ReplySuccess(in);
}

// A channel's image names its author; any other comes from the contact that sent it, or, from the dispatch account,
// on behalf of the contact it names.
std::shared_ptr<BUDDY_::CItem> CClientNode::ResolveImageSender(const Incoming& in, std::wstring& author,
                                                               bool& onBehalf) const {
    const auto list = m_client->GetBuddyList();
    const std::wstring sender = TrimSpaces(Utf8ToWide(in.packet->senderName));
    if (!list || sender.empty()) {
        return nullptr;
    }
    const Json::Value& authorValue = MemberOf(in.command, "author");
    // The type of "channel" decides here, not its value. Without a text author the command is
    // treated as one from a contact.
    if (MemberOf(in.command, "channel").isBool() && authorValue.isString()) {
        author = TrimmedText(authorValue);
        const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(list->FindMultiUserItem(sender));
        // A multi-user item that is not a CChannel becomes null in the cast and is refused just
        // like a channel that does not allow images.
        return channel && channel->AllowsImages() ? channel : nullptr;
    }
    std::shared_ptr<BUDDY_::CItem> item = list->FindBuddy(sender);
    // A contact found under the sender's own name wins; "on_behalf" is looked at only if there is
    // none and the dispatch account sent the command.
    if (const Json::Value& named = MemberOf(in.command, "on_behalf");
        !item && in.fromDispatchAccount && named.isString()) {
        item = list->FindBuddy(TrimmedText(named));
        // Stays false if the named contact is unknown, in which case the whole command is refused.
        onBehalf = item != nullptr;
    }
    if (item) {
        author = item->GetDisplayName();
    }
    return item;
}

// True means the command is dealt with, even if the image is no longer found; otherwise OnImage
// would add the user's own picture as an incoming one. False sends it on to AddIncomingImage, for
// example when the review state is 0 or the author is someone else. The name comparison ignores
// case.
bool CClientNode::TakeOwnImageReview(const Incoming& in, const std::shared_ptr<BUDDY_::CItem>& item,
                                     const std::wstring& author, const session::ImageReview& review) {
    if (review.state == 0 || !in.command.isMember("approved") || !item->IsMultiUser() ||
        !IsEqualNoCase(author, Utf8ToWide(m_client->GetUsername()))) {
        return false;
    }
    if (const auto image = m_services.images->FindImage(item, session::TextMember(in.command, "id"))) {
        m_services.images->SetReview(image, review);
        if (m_services.contentHistory) {
            m_services.contentHistory->QueueItemUpdate(image);
        }
    }
    return true;
}

// The order matters: the image must exist before its attributes can be set, and the downloads
// start last, so that a job finds the review, crosslink and other marks in place. If no image
// comes back, nothing is marked and nothing is downloaded.
void CClientNode::AddIncomingImage(const Incoming& in, const std::shared_ptr<BUDDY_::CItem>& item,
                                   const std::wstring& author, bool onBehalf, const session::ImageReview& review) {
    const int offset = m_client->GetServerTimeOffset();
    SharedImages::Announcement announced;
    announced.item = item;
    announced.author = author;
    announced.fullName = BUDDY_::UnescapedWideText(MemberOf(in.command, "author_full_name"));
    announced.thumbnailTime = LocalFileTime(MemberOf(in.command, "tts"), offset);
    announced.messageTime = LocalFileTime(MemberOf(in.command, "sts"), offset);
    announced.contentType = session::TextMember(in.command, "ct");
    announced.server = session::TextMember(in.command, "server");
    announced.id = session::TextMember(in.command, "id");
    announced.source = session::ImageSource(MemberOf(in.command, "s"));
    const auto image = m_services.images->AddIncomingImage(announced);
    if (!image) {
        return;
    }
    if (const std::string eid = session::TextMember(in.command, "eid"); !eid.empty()) {
        m_services.images->SetExternalId(image, eid);
    }
    if (onBehalf) {
        m_services.images->MarkSentOnBehalf(image);
    }
    // The command's text is kept just for images that carry a review state; with state 0 there is
    // none to go back to.
    if (review.state != 0) {
        m_services.images->KeepCommandText(image, BUDDY_::CompactJson(in.command));
    }
    if (const auto crosslink = CrosslinkOf(in.command)) {
        m_services.images->SetCrosslink(image, crosslink);
    }
    m_services.images->SetReview(image, review);
    StartPictureReads(image, announced.server, announced.id, announced.contentType);
}

// The thumbnail first, so that it shows before the full picture has arrived.
void CClientNode::StartPictureReads(const std::shared_ptr<CHistoryItemImage>& image, const std::string& server,
                                    const std::string& id, const std::string& contentType) {
    // Without a dispatcher or a job factory the image stays in the shared images, but no picture
    // is fetched.
    const auto runner = m_client->GetDispatcher();
    if (!runner || !m_services.makePictureRead) {
        return;
    }
    // Two jobs for the same image, server and id, differing in the flag alone; true, the
    // thumbnail, is queued first.
    for (const bool thumbnail : {true, false}) {
        runner->AddJob(m_services.makePictureRead(image, server, id, contentType, thumbnail));
    }
}
