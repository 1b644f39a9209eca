#pragma once

#include <string_view>

#include "foundation/SharedBytes.h"

class CClient;
class CConnection;
class CPacketWriter;

namespace session {

// The whole envelope that `writer` makes of `body`, header and body in one buffer, as a connection sends it; null
// when the writer cannot serialize it.
SharedBytes SerializeEnvelope(CPacketWriter& writer, std::string_view body);

// Addresses a request the client signs on `connection`: the connection's id, a new request id on it, the client's key
// as the signer.
void AddressRequest(CPacketWriter& writer, CClient* client, CConnection& connection);
// The same for a request to a peer rather than a server, which also names the client's own location as the route
// ("rt") of its answers.
void AddressRoutedRequest(CPacketWriter& writer, CClient* client, CConnection& connection);

}  // namespace session
