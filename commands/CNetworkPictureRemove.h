#pragma once

#include <memory>
#include <string>

#include "commands/PictureServerCommand.h"

// Drops one of the user's pictures from its server ("remove_image"). Finishes with 20 for a reply with an "error"
// text (an empty one too), logged with the picture and the server, and with 0 for any other reply object.
class CNetworkPictureRemove : public PictureServerCommand {
public:
    // `server` is "host:port", empty for the current supernode; `callback` may be null.
    CNetworkPictureRemove(CClient* client, std::string server, std::string id, std::unique_ptr<IConsequence> callback);

    const std::string& GetBody() const { return m_body; }

private:
    std::string ContentType() const override { return "json"; }
    std::string Cmd() const override { return {}; }
    const std::string& Payload() const override { return m_body; }
    int ReadReply(const Json::Value& reply) override;

    const std::string m_body;
};
