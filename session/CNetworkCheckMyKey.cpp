/*
 * Settles the comparison in its first effective step and is done from then on, so a mismatch is
 * reported at most once.
 */
#include "session/CNetworkCheckMyKey.h"

#include "client/CClient.h"
#include "net/CRsa.h"

CNetworkCheckMyKey::CNetworkCheckMyKey(CClient* client) : m_client(client) {}

void CNetworkCheckMyKey::Step() {
    if (m_done) {
        return;
    }
    const auto known = m_client->GetPublicKey(m_client->GetUsername());
    const auto own = m_client->GetRsa();
    const std::string knownText = known ? known->ExportPublicKey(true) : std::string();
    // An absent known key exports as empty text and counts as a mismatch.
    if (knownText.empty() || !own || knownText != own->ExportPublicKey(true)) {
        m_client->OnServerKeyMismatch();
    }
    m_done = true;
}
