#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/service/ServiceEnvelopes.h"

namespace test {

// The commands the network pushes about presence and the session, for the local supernode to push: written as the
// dispatch account sends them, signed with its key, or as another sign-in of the user's own account sends its
// status. `members` are JSON members without the braces, appended to the command's own.
class NetworkPushes {
public:
    NetworkPushes(std::string dispatchName, std::shared_ptr<Crypt::CRsa> dispatchKey);

    // "status_update" about a contact ("username") and about a channel ("name", with "users_online").
    PushedCommand ContactStatus(const std::string& name, const std::string& status,
                                const std::string& members = {}) const;
    PushedCommand ChannelStatus(const std::string& name, const std::string& status, int usersOnline,
                                const std::string& members = {}) const;
    // The status of the user's own account as another location signs it, with that location's key.
    static PushedCommand StatusFromAnotherLocation(const std::string& userName, const std::shared_ptr<Crypt::CRsa>& key,
                                                   const std::string& status);
    // "push" with its "action".
    PushedCommand Push(const std::string& action, const std::string& members = {}) const;
    // "bulk_command" holding these command bodies.
    PushedCommand Bulk(const std::vector<std::string>& commands) const;
    // Any other command of the dispatch account: the contact-list edits, "location_update", ...
    PushedCommand Command(const std::string& command, const std::string& members = {}) const;

    // The JSON body of `command` with `members`.
    static std::string Body(const std::string& command, const std::string& members);

private:
    const std::string m_dispatchName;
    const std::shared_ptr<Crypt::CRsa> m_dispatchKey;
};

}  // namespace test
