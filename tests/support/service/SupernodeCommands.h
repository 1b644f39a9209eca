#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/ServiceHost.h"

namespace test {

// The supernode's answers to the session's requests, on a host: the sign-in's "subscribe" (success with the
// session's parameters, or an error; the family of subscriptions that follows is SubscriptionCommands'), "unsubscribe"
// (or nothing), "find_node" and "find_channel" (the locations the test gave a name, else "not found"), "find_nearest"
// (the supernodes the test listed, or an error) and "status_update" (as the test chose). Replies carry the request's
// ids and go back the way it came; they are written in the name of the network's dispatch account and signed with its
// key, unless the test names another sender or key. A TCP connection that subscribed stays open as the client's
// pipe, and the first command pushed to the client can go out in the same write as the reply. A sign-in that asks for
// the kick of the account's other instances (bit 0x8000 of "f") has its "kick_message" pushed, with its
// "kick_signature", to every other connection the account's envelopes came on.
class SupernodeCommands {
public:
    // What "subscribe" is answered with.
    struct SubscribeAnswer {
        // Any other status is answered with the error text alone, when there is one.
        std::string status = "success";
        std::string error;
        unsigned sf = 7;
        std::optional<unsigned> f = 0x8000;
        std::optional<std::string> mkey = "media-key";
        std::optional<unsigned> mps;
        // The client's locations; by default those it announced and the first of them as its relay (rank 30), or
        // 127.0.0.1:40000 for a client that announced none.
        std::optional<std::vector<std::string>> locations;
    };
    // How "status_update" is answered.
    enum class StatusAnswer { Success, SuccessInCapitals, UsersOnline, Error, Silence };

    // Who a reply is from: the account named, signed with `signer` (the account's own key when empty).
    struct Sender {
        std::string account;
        std::shared_ptr<Crypt::CRsa> signer;
    };

    // Registers the handlers on `host`; `config` must outlive it. What the handlers use lives as long as the host
    // keeps them, so that the host's thread may end after this object.
    SupernodeCommands(ServiceHost& host, const ServiceConfig& config);

    void SetSubscribeAnswer(const SubscribeAnswer& answer);
    void SetSender(const Sender& sender);
    // An envelope written right behind the next subscribe reply, in the same write.
    void PushWithNextReply(const std::string& envelope);
    void SetLocations(const std::string& name, const std::vector<std::string>& locations);
    // "find_nearest" answers the `locations` when there are some, else the `error`; by default "no supernode".
    void SetNearest(const std::vector<std::string>& locations, const std::string& error = {});
    void SetStatusAnswer(StatusAnswer answer);
    // Whether "unsubscribe" is answered (its delivery is confirmed either way); on by default.
    void AnswerUnsubscribe(bool on);
    // The next reply is written in two parts; the second waits for ReleaseHeld.
    void SplitNextReply();
    void ReleaseHeld();
    // The first part of a split reply was written and the rest waits.
    bool IsHolding() const;
    // Pushes `message` in the name of `user` with `signature` as its signature to every open connection of the user
    // but `except`; false when there was none.
    bool Kick(const std::string& user, const std::string& message, const std::string& signature, int except = 0);

private:
    class Answers;

    std::shared_ptr<Answers> m_answers;
};

}  // namespace test
