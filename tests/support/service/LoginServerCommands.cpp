/*
 * Lets a test choose how a login server answers a named command, from a proper reply to silence or
 * a damaged one. AnswerCommand stores the choice and ties the command to the host on its first
 * use; OnScriptedCommand looks the choice up as each request arrives, so it can be changed while
 * the server runs.
 */
#include "tests/support/service/LocalLoginServer.h"

#include <utility>

#include "foundation/vocabulary/JsonObjectWriter.h"
#include "tests/support/service/ServiceEnvelopes.h"

// The commands a test scripts at a login server, for requests that fail over from one load server to the next.

namespace test {

void LocalLoginServer::AnswerCommand(const std::string& command, CommandAnswer answer, const std::string& body) {
    bool known = false;
    {
        std::lock_guard lock(m_mutex);
        known = m_commandAnswers.count(command) != 0;
        m_commandAnswers[command] = {answer, body};
    }
    // The answer is stored before the handler exists, so the first request already finds it. A
    // command scripted again keeps its one handler.
    if (!known) {
        m_host.OnCommand(command,
                         [this, command](const ServiceMessage& message) { OnScriptedCommand(command, message); });
    }
}

std::size_t LocalLoginServer::Requests(const std::string& command) const {
    return WithCommand(m_host.Received(), command).size();
}

void LocalLoginServer::AnswerChannelList(const ChannelListAnswer& answer) {
    foundation::JsonObjectWriter body;
    for (const auto& [name, value] :
         {std::pair{"channel_list", &answer.channels}, std::pair{"moderator", &answer.moderator},
          std::pair{"my_channel_list", &answer.owned}}) {
        // An empty part is left out of the body, not sent as an empty value. The others are raw
        // JSON and go in unquoted.
        if (!value->empty()) {
            body.AddRaw(name, *value);
        }
    }
    AnswerCommand("channel_list", CommandAnswer::Reply, body.Text());
}

void LocalLoginServer::OnScriptedCommand(const std::string& command, const ServiceMessage& message) {
    std::pair<CommandAnswer, std::string> answer;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that the lock is released before anything is sent.
        answer = m_commandAnswers[command];
    }
    switch (answer.first) {
        case CommandAnswer::Reply:
            Reply(message, answer.second, nullptr);
            break;
        case CommandAnswer::Refuse:
            m_host.Close(message.connection);
            break;
        case CommandAnswer::Silence:
            break;
        case CommandAnswer::Garbage:
            m_host.Answer(message, "this is no envelope\n\n");
            break;
        case CommandAnswer::Enciphered:
            // Here Reply is given the key of the account that asked.
            Reply(message, answer.second, m_config.KeyOf(message.userName));
            break;
        case CommandAnswer::OtherType:
            Reply(message, answer.second, nullptr, "text");
            break;
        case CommandAnswer::CutOff:
            CutOff(message, answer.second);
            break;
    }
}

void LocalLoginServer::CutOff(const ServiceMessage& request, const std::string& body) {
    const std::string envelope =
        ReplyEnvelope(body, request.cid, request.rid, ReplySigning{"", m_config.Network(), m_ownKey, nullptr});
    // The envelope is complete before it is halved: of 301 bytes the first 150 go out, and the
    // connection then ends without the rest.
    m_host.SendOn(request.connection, envelope.substr(0, envelope.size() / 2));
    m_host.Abort(request.connection);
}

}  // namespace test
