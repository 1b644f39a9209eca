/*
 * Builds the announcement's JSON body once, at construction, and reduces the locations' replies to
 * one result code. OnReply updates m_result with each reply it reads, so the code carries over
 * from one reply to the next. OnFinished then settles that code and hands it to m_onSent.
 */
#include "commands/CNetworkPictureSend.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/vocabulary/AsciiText.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CDispatcher.h"

namespace {

constexpr int kFailed = 1;
constexpr int kInvalidRequest = 10;
constexpr int kNotPermitted = 25;

// The name the user's own item shows, for a recipient of many: only a name the user gave (a full name or a job
// title), never the account name alone.
std::string AuthorFullName(CClient* client) {
    const auto list = client->GetBuddyList();
    const auto own = list ? list->GetOwnItem() : nullptr;
    if (!own || (own->GetFullName().empty() && own->GetJobTitle().empty())) {
        return {};
    }
    return WideToUtf8(own->GetDisplayName());
}

std::string ImageBody(CClient* client, const PictureAnnouncement& picture) {
    foundation::JsonObjectWriter body;
    body.AddText("command", "image")
        .AddText("ct", picture.mimeType)
        .AddText("id", picture.id)
        .AddText("server", picture.server)
        .AddText("to", picture.recipient ? WideToUtf8(picture.recipient->GetName()) : std::string())
        .AddText("s", picture.camera ? "camera" : "library")
        .AddInteger("sts", client->ToServerTime(&picture.messageTime))
        .AddInteger("tts", client->ToServerTime(&picture.takenTime));
    // A recipient of many gets the author's name as well, which is empty when AuthorFullName finds
    // no name the user gave.
    if (picture.recipient && picture.recipient->IsMultiUser()) {
        body.AddText("author_full_name", AuthorFullName(client));
    }
    return body.Text();
}

// The two permission refusals and "invalid request" replace the code held so far, while any other
// error only fills in for kUnknown. So "authorise" followed by "busy" stays 25, and "busy"
// followed by "authorise" goes from 1 to 25.
int RefusalCode(const std::string& error, int current) {
    if (error == "authorise" || error == "channel_readonly") {
        return kNotPermitted;
    }
    if (error == "invalid request") {
        return kInvalidRequest;
    }
    return current == CNetworkPictureSend::kUnknown ? kFailed : current;
}

}  // namespace

CNetworkPictureSend::CNetworkPictureSend(CClient* client, const PictureAnnouncement& picture,
                                         std::function<void(int)> onSent)
    : CNetworkDirectConv(client, client->GetSocketDispatcher(), picture.recipient, L"PictureSend"),
      m_onSent(std::move(onSent)),
      m_body(ImageBody(client, picture)) {
    SetBody(m_body);
}

bool CNetworkPictureSend::OnReply(const Json::Value& reply, std::string& error) {
    if (const Json::Value& status = reply["status"];
        status.isString() && foundation::EqualsAsciiNoCase(status.asString(), "success")) {
        m_error.clear();
        m_result = 0;
        return true;
    }
    // A reply with neither a success status nor an error text leaves m_result as it was.
    if (const Json::Value& refusal = reply["error"]; refusal.isString() && !refusal.asString().empty()) {
        m_error = refusal.asString();
        error = m_error;
        m_result = RefusalCode(m_error, m_result);
    }
    return false;
}

void CNetworkPictureSend::OnFinished(bool reached, const std::vector<std::string>&) {
    // kUnknown is a starting value and is not passed on: with no reply that settled the code, 35
    // becomes 1 here.
    if (m_result == kUnknown) {
        m_result = kFailed;
    }
    if (m_onSent) {
        // An acceptance outranks refusals: with `reached` set, a 25 from another location is not
        // reported.
        m_onSent(reached ? 0 : m_result);
    }
}
