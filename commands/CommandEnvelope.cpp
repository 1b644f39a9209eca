/*
 * Serializes a request body into a shared envelope and passes it to a connection; a null envelope
 * ends the call before the connection is touched.
 */
#include "commands/CommandEnvelope.h"

#include "net/CConnection.h"
#include "session/EnvelopeBytes.h"

namespace commands {

bool SendRequest(CConnection& connection, CPacketWriter& writer, std::string_view body) {
    const SharedBytes envelope = session::SerializeEnvelope(writer, body);
    if (!envelope) {
        return false;
    }
    const ConnectionResult sent = connection.SendShared(envelope, envelope->size(), true, false);
    return net::IsStarted(sent);
}

}  // namespace commands
