#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/ServiceHost.h"

namespace test {

// The supernode's answers to the commands about the user's contacts and channels, on a host: "channel_connect",
// "channel_disconnect", "add_contact", "remove_contact" and "get_emergencies", or the commands given. Each is
// answered with the body the test set for its command, any text at all ({"status":"success"} until then), or not at
// all; in the name of the network's dispatch account, signed with its key, carrying the request's ids and going back
// the way it came.
class ContactCommands {
public:
    // Registers the handlers on `host`; `config` must outlive it.
    ContactCommands(ServiceHost& host, const ServiceConfig& config);
    ContactCommands(ServiceHost& host, const ServiceConfig& config, const std::vector<std::string>& commands);

    // Every later request of `command` is answered with `body`.
    void SetReply(const std::string& command, const std::string& body);
    // Every later request of `command` goes unanswered.
    void StaySilent(const std::string& command);

private:
    class Answers;

    std::shared_ptr<Answers> m_answers;
};

}  // namespace test
