/*
 * Handles picture uploads, downloads and removals on its own host and on other hosts given to
 * ServeOn, all working on the same two maps. A handler does its work on the maps under the mutex,
 * lets go of it, asks ScriptedReply what to send, and passes that to Reply, which chooses the
 * keys. A scripted reply or silence changes only what is sent: uploads are still stored and
 * removals still carried out.
 */
#include "tests/support/service/PictureServer.h"

#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "net/CRsa.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {
namespace {

constexpr const char* kPictureTypes[] = {"image/jpeg", "image/png"};

// The "id" header of an envelope, which the network library's parser does not keep.
std::string IdHeader(const std::string& envelope) {
    // Only the part before the first blank line is searched, so picture bytes that happen to
    // contain "id:" cannot match.
    const std::string header = envelope.substr(0, envelope.find("\n\n"));
    // The leading newline keeps "cid:" and "rid:" from matching, and also means that an id on the
    // very first line is not found. The 4 below is the length of this pattern: in "\nid:ab\n" the
    // start is 0 and the end 6, so 6 - 0 - 4 = 2 characters are taken.
    const auto start = header.find("\nid:");
    if (start == std::string::npos) {
        return {};
    }
    const auto end = header.find('\n', start + 4);
    return header.substr(start + 4, end == std::string::npos ? std::string::npos : end - start - 4);
}

// A missing member and one that is not a string both give an empty text, which the callers then
// look up like any other id.
std::string TextOf(const ServiceMessage& message, const char* member) {
    const Json::Value value = BodyOf(message)[member];
    return value.isString() ? value.asString() : std::string();
}

}  // namespace

PictureServer::PictureServer(const ServiceConfig& config, std::uint32_t host, std::uint16_t port)
    : m_config(config), m_host(nullptr, host, port) {
    ServeOn(m_host);
}

void PictureServer::ServeOn(ServiceHost& host) {
    for (const char* type : kPictureTypes) {
        // The handler keeps the host it was registered on, so the answer leaves through the host
        // the request reached. It also holds this server by pointer, so the server must live as
        // long as another host may still call it.
        host.On(type, [this, &host](const ServiceMessage& message) { OnUpload(host, message); });
    }
    for (const char* command : {"download_image", "download_image_thumb"}) {
        host.OnCommand(command, [this, &host](const ServiceMessage& message) { OnDownload(host, message); });
    }
    host.OnCommand("remove_image", [this, &host](const ServiceMessage& message) { OnRemove(host, message); });
    host.SetBodyKey(m_config.KeyOf(m_config.DispatchAccount()));
}

std::string PictureServer::Address() const {
    return FormatAddress(m_host.TcpAddress(), 0, false, true);
}

void PictureServer::SetPicture(const std::string& id, Picture picture) {
    std::lock_guard lock(m_mutex);
    m_pictures[id] = std::move(picture);
}

std::optional<PictureServer::Picture> PictureServer::PictureOf(const std::string& id) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_pictures.find(id);
    // Returns a copy, which stays valid when an upload or a removal changes the entry later.
    return found == m_pictures.end() ? std::nullopt : std::optional<Picture>(found->second);
}

std::optional<PictureServer::Picture> PictureServer::ThumbnailOf(const std::string& id) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_thumbnails.find(id);
    return found == m_thumbnails.end() ? std::nullopt : std::optional<Picture>(found->second);
}

void PictureServer::SetReply(const std::string& command, const std::string& body) {
    std::lock_guard lock(m_mutex);
    m_replies[command] = body;
}

void PictureServer::MissFor(int count) {
    std::lock_guard lock(m_mutex);
    m_misses = count;
}

void PictureServer::StaySilent(const std::string& command) {
    std::lock_guard lock(m_mutex);
    m_replies[command] = std::nullopt;
}

std::optional<std::string> PictureServer::ScriptedReply(const std::string& command, const std::string& fallback) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_replies.find(command);
    // An absent entry means that the test set nothing, and the fallback is used; an entry holding
    // nullopt means silence. SetReply and StaySilent write the same entry, so the later call wins.
    return found == m_replies.end() ? std::optional<std::string>(fallback) : found->second;
}

void PictureServer::OnUpload(ServiceHost& host, const ServiceMessage& message) {
    // Any other command that comes with a picture type is stored as a full picture.
    const bool thumbnail = message.cmd == "upload_image_thumb";
    std::string id = IdHeader(message.bytes);
    std::string answer = "{}";
    {
        std::lock_guard lock(m_mutex);
        // The counter rises before it is used, so the first id is "picture-1"; the lock keeps
        // uploads on two hosts from getting the same number.
        if (m_assignIds && thumbnail && id.empty()) {
            id = "picture-" + std::to_string(++m_assigned);
            // Names this server's own host, even when the upload arrived at another one.
            answer = foundation::JsonObjectWriter().AddText("id", id).AddText("server", Address()).Text();
        }
        (thumbnail ? m_thumbnails : m_pictures)[id] = Picture{message.contentType, message.body};
    }
    // Has to come after the block above, because ScriptedReply locks the same mutex, which is not
    // recursive.
    if (const auto reply = ScriptedReply(message.cmd, answer)) {
        Reply(host, message, *reply);
    }
}

void PictureServer::OnDownload(ServiceHost& host, const ServiceMessage& message) {
    const std::string command = CommandOf(message);
    const std::string id = TextOf(message, "id");
    std::optional<Picture> picture = command == "download_image_thumb" ? ThumbnailOf(id) : std::nullopt;
    // A thumbnail that is not kept falls back to the full picture of the same id.
    picture = picture ? picture : PictureOf(id);
    bool miss = false;
    {
        std::lock_guard lock(m_mutex);
        // Each download uses up one miss, even if the picture is unknown or a scripted reply is
        // sent instead. After MissFor(2) the count goes 2, 1, 0, and the third download can find
        // its picture.
        miss = m_misses > 0;
        m_misses -= miss ? 1 : 0;
    }
    // An empty reply stands for the picture itself. A scripted empty reply therefore sends the
    // picture too if one is kept, even during a miss.
    const auto reply = ScriptedReply(command, picture && !miss ? std::string() : R"({"error":"not found"})");
    if (!reply) {
        return;
    }
    if (reply->empty() && picture) {
        Reply(host, message, picture->bytes, picture->contentType);
    } else {
        Reply(host, message, *reply);
    }
}

void PictureServer::OnRemove(ServiceHost& host, const ServiceMessage& message) {
    {
        std::lock_guard lock(m_mutex);
        m_pictures.erase(TextOf(message, "id"));
        m_thumbnails.erase(TextOf(message, "id"));
    }
    // Removing an id that was not kept is answered with success as well.
    if (const auto reply = ScriptedReply("remove_image", R"({"status":"success"})")) {
        Reply(host, message, *reply);
    }
}

// A signed-in user's replies go to the key its logon registered, else to the account's own.
void PictureServer::Reply(ServiceHost& host, const ServiceMessage& request, const std::string& body,
                          const std::string& contentType) {
    std::shared_ptr<Crypt::CRsa> receiver;
    // A plain request leaves the receiver null; for an enciphered one, a key text that does not
    // load leads to the account's key.
    if (request.enciphered) {
        receiver = std::make_shared<Crypt::CRsa>();
        if (!receiver->LoadPublicKeyString(m_config.PublicKeyText(request.userName))) {
            receiver = m_config.KeyOf(request.userName);
        }
    }
    host.Answer(request, ReplyEnvelope(body, request.cid, request.rid,
                                       {"", m_config.Network(), m_config.LoginKey(), receiver, contentType}));
}

}  // namespace test
