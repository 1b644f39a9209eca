/*
 * Keeps the commands of running emergencies in one list and answers "get_emergencies" from it.
 * Note() feeds the list from pushed command texts, while the handler registered on the host
 * filters it by channel and replies as the dispatch account. Both sides share the Record, which
 * the handler keeps alive, and its mutex.
 */
#include "tests/support/service/RunningEmergencies.h"

#include <json/reader.h>
#include <json/value.h>

#include <mutex>
#include <vector>

#include "foundation/CSettingsTextWriter.h"
#include "tests/support/service/ServiceEnvelopes.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {
namespace {

// An empty object for a text that is none.
Json::Value ParsedObject(const std::string& text) {
    Json::Value value;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors) || !value.isObject()) {
        return Json::Value(Json::objectValue);
    }
    return value;
}

std::string TextOf(const Json::Value& object, const char* key) {
    // A missing or non-string member reads as empty text, so callers need no checks of their own.
    return object[key].isString() ? object[key].asString() : std::string();
}

}  // namespace

class RunningEmergencies::Record {
public:
    Record(ServiceHost& host, const ServiceConfig& config) : m_host(host), m_config(config) {}

    void Note(const std::string& body) {
        Json::Value command = ParsedObject(body);
        const std::string name = TextOf(command, "command");
        const std::string id = TextOf(command, "emergency_id");
        if (id.empty()) {
            return;
        }
        std::lock_guard lock(m_mutex);
        if (name == "emergency_end") {
            // Drops the start and the locations alike: with a start and a location of "e1" and a
            // start of "e2" kept, the end of "e1" leaves the start of "e2".
            std::erase_if(m_commands, [&](const Json::Value& kept) { return TextOf(kept, "emergency_id") == id; });
        } else if (name == "emergency_start" || name == "send_location") {
            // The reply is filtered by "to", so it is set before the command is kept; "channel"
            // stays beside it.
            command["to"] = command["channel"];
            m_commands.push_back(command);
        }
    }

    void OnRequest(const ServiceMessage& message) {
        const std::string channel = TextOf(BodyOf(message), "channel");
        Json::Value reply;
        reply["status"] = "success";
        // Set before the loop so that a channel without emergencies is answered with an empty
        // array, not with a missing member.
        reply["emergencies"] = Json::Value(Json::arrayValue);
        {
            std::lock_guard lock(m_mutex);
            for (const Json::Value& command : m_commands) {
                // Matches come out in the order they were noted, so a start stands before the
                // locations that followed it.
                if (TextOf(command, "to") == channel) {
                    reply["emergencies"].append(command);
                }
            }
        }
        const std::string& account = m_config.DispatchAccount();
        // Sent after the lock is released. The reply is signed with the dispatch account's key
        // and, having no receiver key, is not enciphered.
        m_host.Answer(message, ReplyEnvelope(CSettingsTextWriter::Compact(reply), message.cid, message.rid,
                                             {account, m_config.Network(), m_config.KeyOf(account), nullptr}));
    }

private:
    ServiceHost& m_host;
    const ServiceConfig& m_config;
    std::mutex m_mutex;
    std::vector<Json::Value> m_commands;
};

RunningEmergencies::RunningEmergencies(ServiceHost& host, const ServiceConfig& config)
    : m_record(std::make_shared<Record>(host, config)) {
    host.OnCommand("get_emergencies",
                   [record = m_record](const ServiceMessage& message) { record->OnRequest(message); });
}

void RunningEmergencies::Note(const std::string& body) {
    m_record->Note(body);
}

}  // namespace test
