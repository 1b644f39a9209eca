#pragma once

#include <netinet/in.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test {

// What the local service knows of its users: their accounts, the sessions of those it has heard from, and their
// contact lists. Any thread.
class Directory {
public:
    struct Account {
        std::string password;
        std::string network;
    };
    // Where a user is reached: the connection the user's envelopes last came on (0 for none) and the address their
    // last datagram came from (zero for none).
    struct Session {
        int connection = 0;
        sockaddr_in datagramAddress{};
        // Every open connection the user's envelopes came on: the sign-ins of other instances of the account too.
        std::set<int> connections;
        // The locations its newest sign-in announced.
        std::vector<std::string> announced;
        // The sign-ins of the account so far: a restarted client is a new session, whose contacts tell it their
        // presence again.
        unsigned signIns = 0;
    };

    void AddAccount(const std::string& user, const Account& account);
    std::optional<Account> FindAccount(const std::string& user) const;

    void NoteConnection(const std::string& user, int connection);
    void NoteDatagramAddress(const std::string& user, const sockaddr_in& address);
    // A new sign-in of `user` announcing `locations`: the datagrams of an earlier one no longer reach the user.
    void NoteSignIn(const std::string& user, const std::vector<std::string>& locations);
    // Forgets a connection that ended in every session that named it.
    void ForgetConnection(int connection);
    std::optional<Session> FindSession(const std::string& user) const;
    // The user's open connections other than `connection`.
    std::vector<int> OtherConnections(const std::string& user, int connection) const;
    // The user whose datagrams last came from `address`.
    std::optional<std::string> FindUserAt(const sockaddr_in& address) const;
    // The user whose envelopes last came on `connection`.
    std::optional<std::string> FindUserOn(int connection) const;

    void SetContactList(const std::string& user, const std::string& json);
    // The user's contact list as JSON text, "{}" when none was set.
    std::string ContactList(const std::string& user) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, Account> m_accounts;
    std::map<std::string, Session> m_sessions;
    std::map<std::string, std::string> m_contactLists;
};

}  // namespace test
