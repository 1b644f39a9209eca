/*
 * Fills in a packet writer's addressing fields and joins its serialized header and body into one
 * shared buffer.
 */
#include "session/EnvelopeBytes.h"

#include <algorithm>

#include "client/CClient.h"
#include "net/CConnection.h"
#include "net/CPacketWriter.h"

namespace session {

SharedBytes SerializeEnvelope(CPacketWriter& writer, std::string_view body) {
    if (!writer.Serialize(body)) {
        return nullptr;
    }
    // Header and body are read only after Serialize has succeeded.
    const std::string& header = writer.GetHeader();
    const auto& bytes = writer.GetBody();
    SharedBytes envelope = MakeSharedBytesOfSize(header.size() + bytes.size());
    // The inner copy returns the position just after the header, where the body starts: with a
    // 40-byte header and a 100-byte body, offset 40 of 140.
    std::copy(bytes.begin(), bytes.end(), std::copy(header.begin(), header.end(), envelope->begin()));
    return envelope;
}

void AddressRequest(CPacketWriter& writer, CClient* client, CConnection& connection) {
    writer.SetCid(connection.GetName());
    writer.SetRid(connection.NewRequestId());
    writer.SetSigner(client->GetRsa());
}

// Adds only the route, so ids and signer stay the same as for a server request.
void AddressRoutedRequest(CPacketWriter& writer, CClient* client, CConnection& connection) {
    AddressRequest(writer, client, connection);
    std::string route;
    client->GetOwnLocationText(route);
    writer.SetRt(route);
}

}  // namespace session
