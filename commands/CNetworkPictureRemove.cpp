/*
 * Asks a picture server to remove one picture and turns its reply into a result code; the body is
 * built once, at construction.
 */
#include "commands/CNetworkPictureRemove.h"

#include "foundation/ClientLog.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

constexpr int kServerError = 20;

std::string RemoveBody(const std::string& id) {
    return foundation::JsonObjectWriter().AddText("command", "remove_image").AddText("id", id).Text();
}

}  // namespace

// The id is copied into the base, not moved, because the body is built from it afterwards.
CNetworkPictureRemove::CNetworkPictureRemove(CClient* client, std::string server, std::string id,
                                             std::unique_ptr<IConsequence> callback)
    : PictureServerCommand(client, L"NetworkPictureRemove", std::move(server), id, std::move(callback)),
      m_body(RemoveBody(id)) {}

int CNetworkPictureRemove::ReadReply(const Json::Value& reply) {
    const Json::Value& error = reply["error"];
    // The type decides, not the content: {"error":""} gives 20, while {"error":null} or no such
    // key gives 0.
    if (!error.isString()) {
        return 0;
    }
    LogToClient(m_client, kLogError, L"Error '%s' removing '%s' from %s", Utf8ToWide(error.asString()),
                Utf8ToWide(m_id), Utf8ToWide(m_server));
    return kServerError;
}
