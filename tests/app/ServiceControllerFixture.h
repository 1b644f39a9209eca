#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/ScopedNetInterfaces.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/service/LocalService.h"

namespace test {

// Alice and bob list each other.
inline constexpr const char* kListingAccounts = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"]},
                 {"name": "bob", "password": "b", "contacts": ["alice"]}]})";

// The password as the settings and the sign-in take it.
std::wstring PasswordText(const std::string& password);

// A controller with an adapter of its own against the local service in this process.
class ServiceControllerFixture : public ControllerFixture {
protected:
    static constexpr std::uint64_t kLimitMs = 120000;

    // `serverMembers`: further members of the server configuration, each with its leading comma.
    explicit ServiceControllerFixture(const std::string& service = kListingAccounts,
                                      const std::string& serverMembers = {});
    // The controller goes before the service that its sign-out talks to.
    ~ServiceControllerFixture() override { ReleaseController(); }

    std::string Servers() const;
    // Starts the sign-in of `name` and runs the clock until it has ended one way or the other.
    bool SignInAs(const std::wstring& name, const std::string& password);
    bool RunUntilState(const std::function<bool()>& done);
    SessionState State() const { return m_controller->GetSessionState(); }

    plat::ScopedNetInterfaces m_net;
    std::unique_ptr<LocalService> m_service;
    const std::string m_serverMembers;
};

}  // namespace test
