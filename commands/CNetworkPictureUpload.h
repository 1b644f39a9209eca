#pragma once

#include <memory>
#include <string>

#include "commands/PictureServerCommand.h"
#include "commands/Services.h"

// Uploads one of the user's pictures, or its thumbnail, to a picture server: the raw bytes as the body, in the
// picture's own content type, "upload_image" or "upload_image_thumb" in the envelope's "cmd". Finishes with 20 for a
// reply with an "error" text (an empty one too), logged; a full picture otherwise with 0; a thumbnail takes the
// reply's "id" and "server" when they are texts that are not empty and finishes with 0 when it then has both, else
// with 7. The server that answered becomes a picture host of the service's (`commands::PictureHosts`).
class CNetworkPictureUpload : public PictureServerCommand {
public:
    // `server` is "host:port", empty for the current supernode; `callback` may be null.
    CNetworkPictureUpload(CClient* client, std::string server, std::string id, std::string mimeType, bool thumbnail,
                          std::string bytes, commands::Services services, std::unique_ptr<IConsequence> callback);

private:
    std::string ContentType() const override { return m_mimeType; }
    std::string Cmd() const override;
    const std::string& Payload() const override { return m_bytes; }
    int ReadReply(const Json::Value& reply) override;
    int ReadThumbnailReply(const Json::Value& reply);

    const std::string m_mimeType;
    const bool m_thumbnail;
    const std::string m_bytes;
    const commands::Services m_services;
};
