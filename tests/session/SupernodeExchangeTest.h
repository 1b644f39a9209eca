#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "contacts/CBuddyList.h"
#include "session/SupernodeJobKind.h"
#include "tests/session/LoginServiceTest.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/service/SupernodeCommands.h"

namespace test {

// Alice's supernode link against the local supernode, which answers the session's requests in the name of the
// network's dispatch account and opens bodies enciphered for it, beside the login servers that hand out the network's
// keys. The controller's dispatch account is kept as the controller keeps it.
class SupernodeExchangeTest : public LinkTest {
protected:
    struct Outcome {
        bool result = false;
        bool success = false;
        std::string error;
    };

    SupernodeExchangeTest();

    // One exchange of a job of `kind` with the supernode at `location`, run blocking on a thread of the platform
    // layer while the clock keeps pace with real time.
    Outcome Exchange(SupernodeJobKind kind, const CNetworkLocation& location, bool sparePipe = false,
                     const std::string& body = R"({"command":"subscribe"})");
    CNetworkLocation TcpLocation() const { return TcpLocationOf(m_service.TcpAddress(), 0); }
    std::string DispatchAccountName();
    // The requests of `command` the supernode received.
    std::vector<ServiceMessage> Requests(const std::string& command) const;

    LoginServices m_login{m_client};
    SupernodeCommands m_commands{m_service.Host(), m_login.config};
    std::shared_ptr<BUDDY_::CBuddyList> m_list;
    std::mutex m_mutex;
    std::shared_ptr<BUDDY_::CItem> m_dispatchAccount;
};

}  // namespace test
