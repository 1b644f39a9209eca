/*
 * Keeps the service's knowledge of its users in three maps keyed by user name, all behind one
 * mutex. The Note methods build up a session from sign-ins, envelopes and datagrams, creating it
 * on the first of these, whether or not an account of that name was added. The Find methods read
 * it in both directions, from user to session and from a connection or address back to the user.
 * Lookups hand out copies, so a caller's result stays valid but does not follow later changes.
 */
#include "tests/support/service/Directory.h"

namespace test {

void Directory::AddAccount(const std::string& user, const Account& account) {
    std::lock_guard lock(m_mutex);
    m_accounts[user] = account;
}

std::optional<Directory::Account> Directory::FindAccount(const std::string& user) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_accounts.find(user);
    return it == m_accounts.end() ? std::nullopt : std::optional(it->second);
}

void Directory::NoteConnection(const std::string& user, int connection) {
    std::lock_guard lock(m_mutex);
    Session& session = m_sessions[user];
    // The newest connection replaces the last one here, while the set keeps the earlier ones until
    // they end.
    session.connection = connection;
    session.connections.insert(connection);
}

void Directory::NoteDatagramAddress(const std::string& user, const sockaddr_in& address) {
    std::lock_guard lock(m_mutex);
    m_sessions[user].datagramAddress = address;
}

void Directory::NoteSignIn(const std::string& user, const std::vector<std::string>& locations) {
    std::lock_guard lock(m_mutex);
    Session& session = m_sessions[user];
    session.announced = locations;
    // Only the datagram address is cleared. The connections stay, since other instances of the
    // account may still be signed in on them.
    session.datagramAddress = {};
    ++session.signIns;
}

void Directory::ForgetConnection(int connection) {
    std::lock_guard lock(m_mutex);
    // The session itself stays, with its sign-in count and address. Its connection becomes 0 even
    // when the set still holds others, until the next envelope names one.
    for (auto& [user, session] : m_sessions) {
        if (session.connection == connection) {
            session.connection = 0;
        }
        session.connections.erase(connection);
    }
}

std::vector<int> Directory::OtherConnections(const std::string& user, int connection) const {
    std::lock_guard lock(m_mutex);
    std::vector<int> others;
    if (const auto it = m_sessions.find(user); it != m_sessions.end()) {
        // With 4, 7 and 9 open and 7 given, the result is 4 and 9. An unknown user has none.
        for (const int open : it->second.connections) {
            if (open != connection) {
                others.push_back(open);
            }
        }
    }
    return others;
}

std::optional<Directory::Session> Directory::FindSession(const std::string& user) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(user);
    return it == m_sessions.end() ? std::nullopt : std::optional(it->second);
}

std::optional<std::string> Directory::FindUserAt(const sockaddr_in& address) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [user, session] : m_sessions) {
        // Address and port are compared as stored, both in network byte order, so no conversion is
        // needed.
        if (session.datagramAddress.sin_addr.s_addr == address.sin_addr.s_addr &&
            session.datagramAddress.sin_port == address.sin_port) {
            return user;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Directory::FindUserOn(int connection) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [user, session] : m_sessions) {
        // 0 stands for no connection, so it must not match the sessions that have none.
        if (connection != 0 && session.connection == connection) {
            return user;
        }
    }
    return std::nullopt;
}

void Directory::SetContactList(const std::string& user, const std::string& json) {
    std::lock_guard lock(m_mutex);
    m_contactLists[user] = json;
}

std::string Directory::ContactList(const std::string& user) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_contactLists.find(user);
    return it == m_contactLists.end() ? "{}" : it->second;
}

}  // namespace test
