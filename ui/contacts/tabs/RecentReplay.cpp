/*
 * Ties each prepared message to the play that asked for it by comparing request numbers.
 */
#include "ui/contacts/tabs/RecentReplay.h"

#include <utility>

namespace contactsui {

std::uint64_t RecentReplay::Begin(std::string key, Item partner) {
    m_key = std::move(key);
    m_partner = std::move(partner);
    m_current = ++m_last;
    return m_current;
}

void RecentReplay::Clear() {
    m_key.clear();
    m_partner.reset();
    // m_last keeps counting, so numbers are not reused: after request 1 is cleared the next is 2,
    // and a late answer to 1 is dropped.
    m_current = 0;
}

RecentReplay::Ready RecentReplay::OnReady(std::uint64_t request, bool failed) {
    if (m_current == 0 || request != m_current) {
        return Ready::kDrop;
    }
    if (failed) {
        Clear();
        return Ready::kFailed;
    }
    return Ready::kPlay;
}

void RecentReplayRequest::OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) {
    m_handOff(m_request, std::move(message), failed);
}

}  // namespace contactsui
