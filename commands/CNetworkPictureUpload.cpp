/*
 * Supplies what PictureServerCommand needs for an upload: the command name, content type, payload
 * and the reading of the reply. ReadReply turns the reply into the result code, using
 * ReadThumbnailReply for a thumbnail. That step may replace m_id and m_server, so it comes before
 * the server is recorded as a picture host.
 */
#include "commands/CNetworkPictureUpload.h"

#include "commands/PictureHosts.h"
#include "foundation/ClientLog.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

constexpr int kIncomplete = 7;
constexpr int kServerError = 20;

}  // namespace

CNetworkPictureUpload::CNetworkPictureUpload(CClient* client, std::string server, std::string id, std::string mimeType,
                                             bool thumbnail, std::string bytes, commands::Services services,
                                             std::unique_ptr<IConsequence> callback)
    : PictureServerCommand(client, L"NetworkPictureUpload", std::move(server), std::move(id), std::move(callback)),
      m_mimeType(std::move(mimeType)),
      m_thumbnail(thumbnail),
      m_bytes(std::move(bytes)),
      m_services(std::move(services)) {}

std::string CNetworkPictureUpload::Cmd() const {
    return m_thumbnail ? "upload_image_thumb" : "upload_image";
}

int CNetworkPictureUpload::ReadReply(const Json::Value& reply) {
    // An error text ends the reading here, so m_id and m_server keep their values and no host is
    // recorded.
    if (const Json::Value& error = reply["error"]; error.isString()) {
        LogToClient(m_client, kLogError, L"Error '%s' uploading '%s' to %s", Utf8ToWide(error.asString()),
                    m_thumbnail ? L"thumbnail" : L"image", Utf8ToWide(m_server));
        return kServerError;
    }
    const int code = m_thumbnail ? ReadThumbnailReply(reply) : 0;
    // m_server may by now be the one a thumbnail's reply named, and that one is recorded.
    if (code == 0 && m_services.pictureHosts) {
        m_services.pictureHosts->AddUploadServer(m_server);
    }
    return code;
}

int CNetworkPictureUpload::ReadThumbnailReply(const Json::Value& reply) {
    if (const Json::Value& id = reply["id"]; foundation::IsNonEmptyJsonText(id)) {
        m_id = id.asString();
    }
    if (const Json::Value& server = reply["server"]; foundation::IsNonEmptyJsonText(server)) {
        m_server = server.asString();
    }
    // Values the reply leaves out are kept from before, so a reply with just an "id" gives 0 if
    // m_server is already set and 7 if it is empty.
    return !m_id.empty() && !m_server.empty() ? 0 : kIncomplete;
}
