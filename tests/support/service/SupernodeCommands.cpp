/*
 * Plays the supernode towards signing-in clients: it answers sign-ins, unsubscribes, lookups of
 * users, channels and nearest nodes, and status updates, and kicks a user's other connections. The
 * constructor registers a handler per command, and the handlers share one Answers object with the
 * test's setters. A handler reads the chosen answer under the mutex, lets go of it, and passes a
 * JSON body to Reply, which wraps, signs and sends it. Reply takes the same non-recursive mutex,
 * so calling it with the lock held would deadlock.
 */
#include "tests/support/service/SupernodeCommands.h"

#include <map>
#include <mutex>
#include <utility>

#include "foundation/CSettingsTextWriter.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "tests/support/service/ServiceEnvelopes.h"
#include "tests/support/service/SubscriptionCommands.h"

namespace test {
namespace {

// The bit of "f" with which a sign-in asks the supernode to kick the account's other instances.
constexpr unsigned kKickOthers = 0x8000;

std::string ErrorBody(const std::string& error) {
    return foundation::JsonObjectWriter().AddText("error", error).Text();
}

// The body of a sign-in whose chosen status is anything but "success"; "error" appears only when
// it has text.
std::string RefusalBody(const SupernodeCommands::SubscribeAnswer& answer) {
    foundation::JsonObjectWriter body;
    body.AddText("status", answer.status);
    if (!answer.error.empty()) {
        body.AddText("error", answer.error);
    }
    return body.Text();
}

std::string StatusBody(SupernodeCommands::StatusAnswer answer) {
    using StatusAnswer = SupernodeCommands::StatusAnswer;
    switch (answer) {
        case StatusAnswer::SuccessInCapitals:
            return foundation::JsonObjectWriter().AddText("status", "SUCCESS").Text();
        case StatusAnswer::UsersOnline:
            return foundation::JsonObjectWriter().AddText("status", "success").AddInteger("users_online", 3).Text();
        case StatusAnswer::Error:
            return ErrorBody("not allowed");
        // Stands for Success. OnStatusUpdate returns before this call when the answer is Silence.
        default:
            return foundation::JsonObjectWriter().AddText("status", "success").Text();
    }
}

// "sf" and "location" are always present, while "f", "mkey" and "mps" appear only when the test
// has set them, so a client can be shown a reply that lacks them.
std::string SuccessBody(const SupernodeCommands::SubscribeAnswer& answer, const std::vector<std::string>& locations) {
    foundation::JsonObjectWriter body;
    body.AddText("status", "success").AddInteger("sf", answer.sf);
    if (answer.f) {
        body.AddInteger("f", *answer.f);
    }
    if (answer.mkey) {
        body.AddText("mkey", *answer.mkey);
    }
    if (answer.mps) {
        body.AddInteger("mps", *answer.mps);
    }
    // Locations set by the test replace the handed-back ones altogether, and an empty list that
    // was set counts too: it gives an empty array. TextArray has already written JSON, hence
    // AddRaw.
    return body.AddRaw("location", CSettingsTextWriter::TextArray(answer.locations.value_or(locations))).Text();
}

}  // namespace

// The answers and the handlers' state, shared by the handlers the host keeps.
class SupernodeCommands::Answers {
public:
    Answers(ServiceHost& host, const ServiceConfig& config) : m_host(host), m_config(config) {}

    void SetSubscribeAnswer(const SubscribeAnswer& answer);
    void SetSender(const Sender& sender);
    void PushWithNextReply(const std::string& envelope);
    void SetLocations(const std::string& name, const std::vector<std::string>& locations);
    void SetNearest(const std::vector<std::string>& locations, const std::string& error);
    void SetStatusAnswer(StatusAnswer answer);
    void AnswerUnsubscribe(bool on);
    void SplitNextReply();
    void ReleaseHeld();
    bool IsHolding();

    bool Kick(const std::string& user, const std::string& message, const std::string& signature, int except);
    void OnSubscribe(const ServiceMessage& message);
    void OnUnsubscribe(const ServiceMessage& message);
    void OnFind(const ServiceMessage& message, const char* member);
    void OnFindNearest(const ServiceMessage& message);
    void OnStatusUpdate(const ServiceMessage& message);

private:
    void Reply(const ServiceMessage& request, const std::string& body, const std::string& pushed = {});
    std::vector<std::string> HandedBackLocations(const Json::Value& request) const;

    ServiceHost& m_host;
    const ServiceConfig& m_config;
    std::mutex m_mutex;
    SubscribeAnswer m_subscribe;
    // Unset, replies come from the dispatch account; once set, it applies to every later reply,
    // not just the next.
    std::optional<Sender> m_sender;
    // Taken by the next sign-in reply alone; replies to the other commands leave it waiting.
    std::string m_pushed;
    // One table for users and channels: a name set here is found by "find_node" and "find_channel"
    // alike.
    std::map<std::string, std::vector<std::string>> m_locations;
    std::vector<std::string> m_nearest;
    std::string m_nearestError = "no supernode";
    StatusAnswer m_status = StatusAnswer::Success;
    bool m_answerUnsubscribe = true;
    // Used up by the next reply to any command, unlike the pushed envelope.
    bool m_split = false;
    // Numbers the kicks so that each envelope has ids of its own: "kick1" and "k1", then "kick2"
    // and "k2".
    unsigned m_kicks = 0;
    // The held part of a split reply and its way back.
    std::optional<std::pair<ServiceMessage, std::string>> m_held;
};

SupernodeCommands::SupernodeCommands(ServiceHost& host, const ServiceConfig& config)
    : m_answers(std::make_shared<Answers>(host, config)) {
    // SubscriptionCommands may register for "subscribe" on the same host. Both handlers then run
    // for each such message, and IsFamilyRequest makes exactly one of them go on.
    host.OnCommand("subscribe",
                   [answers = m_answers](const ServiceMessage& message) { answers->OnSubscribe(message); });
    host.OnCommand("unsubscribe",
                   [answers = m_answers](const ServiceMessage& message) { answers->OnUnsubscribe(message); });
    // The two lookups differ only in the body member that holds the name: "username" here, "name"
    // for channels.
    host.OnCommand("find_node",
                   [answers = m_answers](const ServiceMessage& message) { answers->OnFind(message, "username"); });
    host.OnCommand("find_channel",
                   [answers = m_answers](const ServiceMessage& message) { answers->OnFind(message, "name"); });
    host.OnCommand("find_nearest",
                   [answers = m_answers](const ServiceMessage& message) { answers->OnFindNearest(message); });
    host.OnCommand("status_update",
                   [answers = m_answers](const ServiceMessage& message) { answers->OnStatusUpdate(message); });
}

void SupernodeCommands::SetSubscribeAnswer(const SubscribeAnswer& answer) {
    m_answers->SetSubscribeAnswer(answer);
}

void SupernodeCommands::SetSender(const Sender& sender) {
    m_answers->SetSender(sender);
}

void SupernodeCommands::PushWithNextReply(const std::string& envelope) {
    m_answers->PushWithNextReply(envelope);
}

void SupernodeCommands::SetLocations(const std::string& name, const std::vector<std::string>& locations) {
    m_answers->SetLocations(name, locations);
}

void SupernodeCommands::SetNearest(const std::vector<std::string>& locations, const std::string& error) {
    m_answers->SetNearest(locations, error);
}

void SupernodeCommands::SetStatusAnswer(StatusAnswer answer) {
    m_answers->SetStatusAnswer(answer);
}

void SupernodeCommands::AnswerUnsubscribe(bool on) {
    m_answers->AnswerUnsubscribe(on);
}

void SupernodeCommands::SplitNextReply() {
    m_answers->SplitNextReply();
}

void SupernodeCommands::ReleaseHeld() {
    m_answers->ReleaseHeld();
}

bool SupernodeCommands::IsHolding() const {
    return m_answers->IsHolding();
}

bool SupernodeCommands::Kick(const std::string& user, const std::string& message, const std::string& signature,
                             int except) {
    return m_answers->Kick(user, message, signature, except);
}

void SupernodeCommands::Answers::SetSubscribeAnswer(const SubscribeAnswer& answer) {
    std::lock_guard lock(m_mutex);
    m_subscribe = answer;
}

void SupernodeCommands::Answers::SetSender(const Sender& sender) {
    std::lock_guard lock(m_mutex);
    m_sender = sender;
}

void SupernodeCommands::Answers::PushWithNextReply(const std::string& envelope) {
    std::lock_guard lock(m_mutex);
    m_pushed = envelope;
}

void SupernodeCommands::Answers::SetLocations(const std::string& name, const std::vector<std::string>& locations) {
    std::lock_guard lock(m_mutex);
    m_locations[name] = locations;
}

void SupernodeCommands::Answers::SetNearest(const std::vector<std::string>& locations, const std::string& error) {
    std::lock_guard lock(m_mutex);
    // An empty list is what selects the error; with locations given, the error text is stored but
    // not sent.
    m_nearest = locations;
    m_nearestError = error;
}

void SupernodeCommands::Answers::SetStatusAnswer(StatusAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_status = answer;
}

void SupernodeCommands::Answers::AnswerUnsubscribe(bool on) {
    std::lock_guard lock(m_mutex);
    m_answerUnsubscribe = on;
}

void SupernodeCommands::Answers::SplitNextReply() {
    std::lock_guard lock(m_mutex);
    m_split = true;
}

void SupernodeCommands::Answers::ReleaseHeld() {
    std::optional<std::pair<ServiceMessage, std::string>> held;
    {
        std::lock_guard lock(m_mutex);
        // The slot is emptied under the lock and the write done outside it, so a second release
        // sends nothing.
        held.swap(m_held);
    }
    if (held) {
        m_host.Answer(held->first, held->second);
    }
}

bool SupernodeCommands::Answers::IsHolding() {
    std::lock_guard lock(m_mutex);
    return m_held.has_value();
}

// Pushes one and the same envelope to the user's connections other than `except`, and returns true
// when at least one write succeeded. The signature comes from the caller; during a sign-in it is
// the one the client sent along.
bool SupernodeCommands::Answers::Kick(const std::string& user, const std::string& message, const std::string& signature,
                                      int except) {
    const std::vector<int> others = m_host.Users().OtherConnections(user, except);
    unsigned number = 0;
    {
        // The lock covers the counter alone, so no write to a connection happens under it. The
        // number is used up even when there is nobody to kick.
        std::lock_guard lock(m_mutex);
        number = ++m_kicks;
    }
    const std::string count = std::to_string(number);
    const PushedCommand kick{message, user, nullptr};
    const std::string envelope = WithSignature(
        PushEnvelope(kick, "kick" + count, "k" + count, "UDP " + UdpLocationOf(m_host.UdpAddress()).text), signature);
    bool sent = false;
    for (const int connection : others) {
        // SendOn stands first so that it runs for every connection; with `sent` first, the loop
        // would stop writing after the first success.
        sent = m_host.SendOn(connection, envelope) || sent;
    }
    return sent;
}

// The family of subscriptions that follows a sign-in is SubscriptionCommands'.
void SupernodeCommands::Answers::OnSubscribe(const ServiceMessage& message) {
    const Json::Value request = BodyOf(message);
    if (SubscriptionCommands::IsFamilyRequest(request)) {
        return;
    }
    // The directory is told before anything is sent, and whatever the chosen answer: a sign-in
    // that is then refused has been noted and may have kicked others as well.
    m_host.Users().NoteSignIn(message.userName, TextsOf(request, "location"));
    // The type is checked before asUInt, which throws on text. An "f" of 0x8001 keeps 0x8000 after
    // the mask and kicks; 0x7fff leaves 0 and does not.
    const bool kick = request["f"].isUInt() && (request["f"].asUInt() & kKickOthers) != 0;
    // Without both texts the kick bit has no effect, and the sign-in is answered as usual.
    if (kick && request["kick_message"].isString() && request["kick_signature"].isString()) {
        Kick(message.userName, request["kick_message"].asString(), request["kick_signature"].asString(),
             message.connection);
    }
    std::string body;
    std::string pushed;
    {
        std::lock_guard lock(m_mutex);
        // The comparison is exact, so "Success" would give a refusal body with that status. The
        // pushed envelope is taken in either case and follows a refusal too.
        body = m_subscribe.status == "success" ? SuccessBody(m_subscribe, HandedBackLocations(request))
                                               : RefusalBody(m_subscribe);
        pushed.swap(m_pushed);
    }
    Reply(message, body, pushed);
}

std::vector<std::string> SupernodeCommands::Answers::HandedBackLocations(const Json::Value& request) const {
    std::vector<std::string> locations = TextsOf(request, "location");
    // A request without locations gets one fixed entry; this also keeps front() below from running
    // on an empty list.
    if (locations.empty()) {
        return {"127.0.0.1:40000"};
    }
    // No relay of its own: the first location relays to itself, so the relay keep-alive and the "rt" of direct
    // conversations reach the client.
    const std::string& first = locations.front();
    const std::string address = first.substr(first.starts_with("UDP ") ? 4 : 0);
    locations.push_back(address.substr(0, address.find(' ')) + " 30");
    return locations;
}

void SupernodeCommands::Answers::OnUnsubscribe(const ServiceMessage& message) {
    {
        std::lock_guard lock(m_mutex);
        // Silence here leaves a requested split in place for the next reply that is sent.
        if (!m_answerUnsubscribe) {
            return;
        }
    }
    Reply(message, foundation::JsonObjectWriter().AddText("status", "success").Text());
}

void SupernodeCommands::Answers::OnFind(const ServiceMessage& message, const char* member) {
    const Json::Value request = BodyOf(message);
    const std::string name = request[member].isString() ? request[member].asString() : std::string();
    // Tells a name never set, answered "not found", from one set with an empty list, answered as a
    // success with an empty array. A request without a textual name is looked up under the empty
    // string.
    std::optional<std::vector<std::string>> locations;
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_locations.find(name); it != m_locations.end()) {
            locations = it->second;
        }
    }
    Reply(message, locations ? foundation::JsonObjectWriter()
                                   .AddText("status", "success")
                                   .AddRaw("location", CSettingsTextWriter::TextArray(*locations))
                                   .Text()
                             : ErrorBody("not found"));
}

void SupernodeCommands::Answers::OnFindNearest(const ServiceMessage& message) {
    std::string body;
    {
        std::lock_guard lock(m_mutex);
        // Here an empty list means failure, unlike in OnFind.
        body = !m_nearest.empty() ? foundation::JsonObjectWriter()
                                        .AddText("status", "success")
                                        .AddRaw("location", CSettingsTextWriter::TextArray(m_nearest))
                                        .Text()
                                  : ErrorBody(m_nearestError);
    }
    Reply(message, body);
}

// A kick expects no answer and gets none.
void SupernodeCommands::Answers::OnStatusUpdate(const ServiceMessage& message) {
    StatusAnswer answer = StatusAnswer::Success;
    {
        std::lock_guard lock(m_mutex);
        answer = m_status;
    }
    // A "redirect_to" member silences the reply whatever answer the test has chosen.
    if (answer == StatusAnswer::Silence || BodyOf(message).isMember("redirect_to")) {
        return;
    }
    Reply(message, StatusBody(answer));
}

// The last step of every answer. The request's "cid" and "rid" go back in the envelope, and
// `pushed` is appended to it so that both leave in one write, or are halved together as one run of
// bytes.
void SupernodeCommands::Answers::Reply(const ServiceMessage& request, const std::string& body,
                                       const std::string& pushed) {
    Sender sender{m_config.DispatchAccount(), nullptr};
    bool split = false;
    {
        std::lock_guard lock(m_mutex);
        sender = m_sender.value_or(sender);
        // Read and cleared under one lock, so one request for a split affects one reply.
        split = std::exchange(m_split, false);
    }
    // Without a key of its own, a sender signs with the key configured for its account, which need
    // not be the dispatch account's.
    const auto signer = sender.signer ? sender.signer : m_config.KeyOf(sender.account);
    const std::string reply =
        ReplyEnvelope(body, request.cid, request.rid, {sender.account, m_config.Network(), signer, nullptr}) + pushed;
    if (!split) {
        m_host.Answer(request, reply);
        return;
    }
    // The rest is stored only after the first half has been written. IsHolding therefore turns
    // true late enough that a release cannot send the second half ahead of the first.
    std::string rest = m_host.AnswerFirstHalf(request, reply);
    std::lock_guard lock(m_mutex);
    m_held.emplace(request, std::move(rest));
}

}  // namespace test
