/*
 * Hands out the next seeded piece of the stream on each read, then the chosen end result once
 * nothing is left.
 */
#include "fuzz/support/ScriptedConnection.h"

namespace fuzz {

ConnectionResult ScriptedConnection::Read(SharedBytes& buffer, std::size_t& size, bool) {
    if (m_stream.empty()) {
        size = 0;
        return m_end;
    }
    size = m_splits.Next(m_stream.size());
    buffer = MakeSharedBytes(m_stream.first(size));
    m_stream = m_stream.subspan(size);
    return ConnectionResult::Success;
}

}  // namespace fuzz
