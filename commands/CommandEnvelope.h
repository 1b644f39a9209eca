#pragma once

#include <string_view>

class CConnection;
class CPacketWriter;

namespace commands {

// Hands the envelope that `writer` makes of `body` to `connection`, expecting a reply: true when the connection took
// it (sent, or sending). False when the envelope cannot be made or the connection refused it.
bool SendRequest(CConnection& connection, CPacketWriter& writer, std::string_view body);

}  // namespace commands
