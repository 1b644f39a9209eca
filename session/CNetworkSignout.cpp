/*
 * Steps the supernode unsubscription to its end, then tells the client that the user is signed
 * out.
 */
#include "session/CNetworkSignout.h"

#include "client/CClient.h"

CNetworkSignout::CNetworkSignout(CClient* client, std::shared_ptr<CDispatcher> dispatcher, int value,
                                 plat::DWORD waitLimitMs)
    : m_client(client), m_signOut(client, std::move(dispatcher)), m_value(value) {
    m_signOut.LimitWaits(waitLimitMs);
}

void CNetworkSignout::Step() {
    if (m_done) {
        return;
    }
    m_signOut.Step();
    if (m_signOut.IsDone()) {
        ReportSignedOut();
        m_done = true;
    }
}

void CNetworkSignout::Cancel() {
    m_signOut.Cancel();
    ReportSignedOut();
    m_done = true;
}

void CNetworkSignout::ReportSignedOut() {
    // The exchange admits one caller, so a Cancel racing a finishing Step cannot call OnSignedOut
    // twice.
    if (!m_reported.exchange(true)) {
        m_client->OnSignedOut(m_value, std::string());
    }
}
