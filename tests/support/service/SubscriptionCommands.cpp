/*
 * Answers a client's subscription requests the way a test has chosen for each command. The
 * constructor registers one handler per command on the host; the handlers and the public methods
 * work on one shared Answers object, whose mutex guards the choices and the held reply. A request
 * becomes a JSON body, then an envelope signed or left unsigned, which is sent whole, sent in
 * halves or kept until ReleaseHeld.
 */
#include "tests/support/service/SubscriptionCommands.h"

#include <map>
#include <mutex>
#include <utility>

#include "foundation/vocabulary/JsonObjectWriter.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace test {
namespace {

using Answer = SubscriptionCommands::Answer;
using Reply = SubscriptionCommands::Reply;

constexpr const char* kCommands[] = {"subscribe",   "part_unsubscribe", "reconnect",
                                     "offline_get", "check_user",       "disable_udp"};

std::string AnswerBody(const Answer& answer, bool reconnect, std::int64_t clts, std::int64_t cts) {
    foundation::JsonObjectWriter body;
    switch (answer.reply) {
        // Error and NoStatus return at once, so their bodies carry neither "mkey" nor the
        // reconnect times, even when these are set.
        case Reply::Error:
            return body.AddText("error", answer.error).Text();
        case Reply::NoStatus:
            return body.AddText("result", "done").Text();
        case Reply::SuccessInCapitals:
            body.AddText("status", "Success");
            break;
        // Success and Held come here, so a held reply reads as a success once released. OnRequest
        // has already dropped Silence.
        default:
            body.AddText("status", "success");
            break;
    }
    if (answer.mkey) {
        body.AddText("mkey", *answer.mkey);
    }
    if (reconnect) {
        body.AddInteger("clts", clts).AddInteger("cts", cts);
    }
    return body.Text();
}

}  // namespace

// Each handler holds a shared pointer to this object, so it lives as long as the host keeps the
// handlers. The host and the configuration are plain references and must still exist when a
// request arrives.
class SubscriptionCommands::Answers {
public:
    Answers(ServiceHost& host, const ServiceConfig& config) : m_host(host), m_config(config) {}

    void Set(const std::string& command, const Answer& answer) {
        std::lock_guard lock(m_mutex);
        m_answers[command] = answer;
    }
    void SetReconnectTimes(std::int64_t clts, std::int64_t cts) {
        std::lock_guard lock(m_mutex);
        m_clts = clts;
        m_cts = cts;
    }
    void PushWithReconnectReply(const std::string& envelope) {
        std::lock_guard lock(m_mutex);
        // Replaces an envelope still waiting; they do not queue.
        m_pushed = envelope;
    }
    bool ReleaseHeld();
    bool IsHolding() {
        std::lock_guard lock(m_mutex);
        return m_held.has_value();
    }
    void OnRequest(const std::string& command, const ServiceMessage& message);

private:
    ServiceHost& m_host;
    const ServiceConfig& m_config;
    std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::int64_t m_clts = 0;
    std::int64_t m_cts = 0;
    std::string m_pushed;
    // A single slot: a reply held later replaces the one before it.
    std::optional<std::pair<ServiceMessage, std::string>> m_held;
};

SubscriptionCommands::SubscriptionCommands(ServiceHost& host, const ServiceConfig& config)
    : m_answers(std::make_shared<Answers>(host, config)) {
    for (const char* command : kCommands) {
        host.OnCommand(command, [answers = m_answers, name = std::string(command)](const ServiceMessage& message) {
            answers->OnRequest(name, message);
        });
    }
}

void SubscriptionCommands::SetAnswer(const std::string& command, const Answer& answer) {
    m_answers->Set(command, answer);
}

void SubscriptionCommands::SetReconnectTimes(std::int64_t clts, std::int64_t cts) {
    m_answers->SetReconnectTimes(clts, cts);
}

void SubscriptionCommands::PushWithReconnectReply(const std::string& envelope) {
    m_answers->PushWithReconnectReply(envelope);
}

bool SubscriptionCommands::ReleaseHeld() {
    return m_answers->ReleaseHeld();
}

bool SubscriptionCommands::IsHolding() const {
    return m_answers->IsHolding();
}

bool SubscriptionCommands::IsFamilyRequest(const Json::Value& body) {
    if (!body.isObject()) {
        return false;
    }
    for (const char* member : {"users", "channels", "awaiting_auth", "decline", "final_part", "wpns"}) {
        if (body.isMember(member)) {
            return true;
        }
    }
    // A time-out counts only without locations: {"timeout": 60} belongs to the family, while the
    // same with "location" is a sign-in.
    return body.isMember("timeout") && !body.isMember("location");
}

void SubscriptionCommands::Answers::OnRequest(const std::string& command, const ServiceMessage& message) {
    // A sign-in uses the same command name and is left to the other handler of "subscribe".
    if (command == "subscribe" && !IsFamilyRequest(BodyOf(message))) {
        return;
    }
    const bool reconnect = command == "reconnect";
    std::string reply;
    bool split = false;
    {
        std::lock_guard lock(m_mutex);
        // A command the test never set gets a default Answer here, which is a plain success.
        const Answer answer = m_answers[command];
        if (answer.reply == Reply::Silence) {
            return;
        }
        reply = ReplyEnvelope(AnswerBody(answer, reconnect, m_clts, m_cts), message.cid, message.rid,
                              {m_config.DispatchAccount(), m_config.Network(),
                               answer.signer.value_or(m_config.KeyOf(m_config.DispatchAccount())), nullptr});
        // The envelope waits for a reconnect answered with Success itself; the capitals, error and
        // held variants leave it in place. The exchange empties it, so it goes out once.
        if (reconnect && answer.reply == Reply::Success) {
            reply += std::exchange(m_pushed, std::string());
        }
        // Tested before the split, so a held reply is kept whole even when the answer also asks
        // for halves.
        if (answer.reply == Reply::Held) {
            m_held.emplace(message, reply);
            return;
        }
        split = answer.split;
    }
    if (!split) {
        m_host.Answer(message, reply);
        return;
    }
    std::string rest = m_host.AnswerFirstHalf(message, reply);
    std::lock_guard lock(m_mutex);
    m_held.emplace(message, std::move(rest));
}

bool SubscriptionCommands::Answers::ReleaseHeld() {
    std::optional<std::pair<ServiceMessage, std::string>> held;
    {
        std::lock_guard lock(m_mutex);
        // Swapping under the lock empties the slot, so a second call finds nothing; the write
        // follows outside the lock. The result is also false when Answer fails, and the reply is
        // gone then.
        held.swap(m_held);
    }
    return held && m_host.Answer(held->first, held->second);
}

}  // namespace test
