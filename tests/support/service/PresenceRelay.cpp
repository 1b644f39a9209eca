/*
 * Turns each "status_update" command that reaches the host into pushes between users. The handler
 * holds the shared Statuses, which filters the message, settles its location, files it under a
 * lock and then, outside the lock, walks a snapshot of the kept statuses. Two contact lists decide
 * the pushes: the other user's list for passing the new status on, the sender's own list for
 * catching up after a sign-in.
 */
#include "tests/support/service/PresenceRelay.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "foundation/CSettingsTextWriter.h"
#include "foundation/vocabulary/CaseFold.h"
#include "tests/support/service/ServiceEnvelopes.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {

// The last status of each user whose presence lasts, shared by the handler the host keeps.
class PresenceRelay::Statuses {
public:
    Statuses(LocalSupernode& supernode, const ServiceConfig& config) : m_supernode(supernode), m_config(config) {}

    void OnStatusUpdate(const ServiceMessage& message);

private:
    bool Lists(const std::string& watcher, const std::string& user) const;
    Json::Value LocationsOf(const std::string& user) const;
    PushedCommand StatusOf(const std::string& user, Json::Value body) const;

    // The sign-in of `user` its statuses come from now; 0 for none.
    unsigned SignInOf(const std::string& user) const;

    LocalSupernode& m_supernode;
    const ServiceConfig& m_config;
    // Guards m_last and m_signIns, which are written and erased together, so a user is in both or
    // in neither.
    std::mutex m_mutex;
    std::map<std::string, Json::Value> m_last;
    // The sign-in each user's last status came from.
    std::map<std::string, unsigned> m_signIns;
};

PresenceRelay::PresenceRelay(LocalSupernode& supernode, const ServiceConfig& config)
    : m_statuses(std::make_shared<Statuses>(supernode, config)) {
    supernode.Host().OnCommand(
        "status_update", [statuses = m_statuses](const ServiceMessage& message) { statuses->OnStatusUpdate(message); });
}

void PresenceRelay::Statuses::OnStatusUpdate(const ServiceMessage& message) {
    Json::Value body = BodyOf(message);
    const std::string& user = message.userName;
    if (user.empty() || body.isMember("redirect_to") || !body["status"].isString()) {
        return;
    }
    const bool offline = IsEqualNoCaseA(body["status"].asString(), "offline");
    // Locations the host knows replace a "location" the client wrote itself; when the host knows
    // none, the client's own stays.
    if (Json::Value locations = LocationsOf(user); !locations.empty()) {
        body["location"] = std::move(locations);
    }
    const unsigned signIn = SignInOf(user);
    bool first = false;
    std::map<std::string, Json::Value> present;
    {
        std::lock_guard lock(m_mutex);
        // Going offline erases the user, so the next status counts as first even within the same
        // sign-in. With a status kept under sign-in 1, one under sign-in 2 is first and a second
        // one under 2 is not.
        first = m_last.count(user) == 0 || m_signIns[user] != signIn;
        if (offline) {
            m_last.erase(user);
            m_signIns.erase(user);
        } else {
            m_last[user] = body;
            m_signIns[user] = signIn;
        }
        // The pushes below work on this copy, so the lock is not held while the supernode sends.
        present = m_last;
    }
    for (const auto& [other, status] : present) {
        if (other == user) {
            continue;
        }
        // An "offline" is passed on here too: it comes from `body`, not from the map the sender
        // has just left.
        if (Lists(other, user)) {
            m_supernode.PushToUser(other, StatusOf(user, body));
        }
        if (first && !offline && Lists(user, other)) {
            m_supernode.PushToUser(user, StatusOf(other, status));
        }
    }
}

unsigned PresenceRelay::Statuses::SignInOf(const std::string& user) const {
    const auto session = m_supernode.Host().Users().FindSession(user);
    return session ? session->signIns : 0;
}

bool PresenceRelay::Statuses::Lists(const std::string& watcher, const std::string& user) const {
    const auto account = m_config.FindAccount(watcher);
    return account && std::find(account->contacts.begin(), account->contacts.end(), user) != account->contacts.end();
}

// Where the user's datagrams come from, as the network tells the user's contacts; before the first, the locations
// the user's sign-in announced.
Json::Value PresenceRelay::Statuses::LocationsOf(const std::string& user) const {
    Json::Value locations(Json::arrayValue);
    const auto session = m_supernode.Host().Users().FindSession(user);
    // Port 0 means that no datagram of the user has been noted yet.
    if (session && session->datagramAddress.sin_port != 0) {
        locations.append(UdpLocationOf(session->datagramAddress).text);
    } else if (session) {
        for (const std::string& announced : session->announced) {
            locations.append(announced);
        }
    }
    return locations;
}

PushedCommand PresenceRelay::Statuses::StatusOf(const std::string& user, Json::Value body) const {
    // `body` is this method's own copy, so the kept status stays without the name.
    body["username"] = user;
    const std::string& dispatch = m_config.DispatchAccount();
    return {CSettingsTextWriter::Compact(body), dispatch, m_config.KeyOf(dispatch)};
}

}  // namespace test
