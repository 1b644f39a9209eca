#pragma once

#include <string_view>

#include "foundation/SharedBytes.h"

class CPacketWriter;

namespace session {

// The whole envelope that `writer` makes of `body`, header and body in one buffer, as a connection sends it; null
// when the writer cannot serialize it.
SharedBytes SerializeEnvelope(CPacketWriter& writer, std::string_view body);

}  // namespace session
