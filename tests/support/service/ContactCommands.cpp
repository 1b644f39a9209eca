/*
 * Answers a fixed set of commands with bodies a test can replace or suppress at any time. One
 * handler per command looks up the current body under a mutex and sends it, wrapped in a signed
 * reply envelope, after releasing the lock. The handlers share ownership of the bodies, so they
 * keep working after the ContactCommands object is gone.
 */
#include "tests/support/service/ContactCommands.h"

#include <map>
#include <mutex>
#include <optional>

#include "tests/support/service/ServiceEnvelopes.h"

namespace test {
namespace {

const std::vector<std::string> kContactCommands = {"channel_connect", "channel_disconnect", "add_contact",
                                                   "remove_contact", "get_emergencies"};
constexpr const char* kSuccess = R"({"status":"success"})";

}  // namespace

// The answers, shared by the handlers the host keeps.
class ContactCommands::Answers {
public:
    Answers(ServiceHost& host, const ServiceConfig& config) : m_host(host), m_config(config) {}

    // None for silence.
    void Set(const std::string& command, std::optional<std::string> body) {
        std::lock_guard lock(m_mutex);
        m_bodies[command] = std::move(body);
    }

    void OnRequest(const std::string& command, const ServiceMessage& message) {
        // Stays in force for a command that was never set. An entry in the map replaces it, even
        // an empty optional, which is how silence differs from having no entry.
        std::optional<std::string> body = kSuccess;
        {
            std::lock_guard lock(m_mutex);
            if (const auto it = m_bodies.find(command); it != m_bodies.end()) {
                body = it->second;
            }
        }
        if (!body) {
            return;
        }
        const std::string& account = m_config.DispatchAccount();
        m_host.Answer(message, ReplyEnvelope(*body, message.cid, message.rid,
                                             {account, m_config.Network(), m_config.KeyOf(account), nullptr}));
    }

private:
    ServiceHost& m_host;
    const ServiceConfig& m_config;
    std::mutex m_mutex;
    std::map<std::string, std::optional<std::string>> m_bodies;
};

ContactCommands::ContactCommands(ServiceHost& host, const ServiceConfig& config)
    : ContactCommands(host, config, kContactCommands) {}

ContactCommands::ContactCommands(ServiceHost& host, const ServiceConfig& config,
                                 const std::vector<std::string>& commands)
    : m_answers(std::make_shared<Answers>(host, config)) {
    for (const std::string& command : commands) {
        // The command's name is captured by value, because the handler outlives the list it came
        // from.
        host.OnCommand(command, [answers = m_answers, command](const ServiceMessage& message) {
            answers->OnRequest(command, message);
        });
    }
}

void ContactCommands::SetReply(const std::string& command, const std::string& body) {
    m_answers->Set(command, body);
}

// Stores an entry without a body instead of erasing it, as erasing would bring the success reply
// back. A later SetReply ends the silence.
void ContactCommands::StaySilent(const std::string& command) {
    m_answers->Set(command, std::nullopt);
}

}  // namespace test
