#pragma once

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/service/ServiceConfig.h"
#include "tests/support/service/ServiceHost.h"

namespace test {

// The supernode's answers to the session's subscription family, on a host: "subscribe" with users, channels, push
// addresses or time-outs (every part of a set answered on its own), "part_unsubscribe", "reconnect" (on a connection
// that then is the client's pipe, answered with "clts" and "cts"), "offline_get", "check_user" and "disable_udp". The
// test chooses, per command, how each is answered: success, "Success" in capitals, an error, no status, silence, or a
// reply held, whole or its second half, until the test releases it; with or without "mkey"; in the name of the dispatch
// account, signed with its key, with another key or not at all. The subscriptions of the sign-in are
// SupernodeCommands'.
class SubscriptionCommands {
public:
    enum class Reply { Success, SuccessInCapitals, Error, NoStatus, Silence, Held };

    struct Answer {
        Reply reply = Reply::Success;
        std::string error = "not allowed";
        std::optional<std::string> mkey;
        // The key that signs the reply: the dispatch account's unless one is given; a null one leaves it unsigned.
        std::optional<std::shared_ptr<Crypt::CRsa>> signer;
        // The reply's first half is written at once, the rest held until the test releases it.
        bool split = false;
    };

    // Registers the handlers on `host`; `config` must outlive it.
    SubscriptionCommands(ServiceHost& host, const ServiceConfig& config);

    // How every later request of `command` is answered ("subscribe", "reconnect", ...).
    void SetAnswer(const std::string& command, const Answer& answer);
    // What a successful "reconnect" reply carries, and an envelope written right behind it, in the same write.
    void SetReconnectTimes(std::int64_t clts, std::int64_t cts);
    void PushWithReconnectReply(const std::string& envelope);
    // Sends the held reply, or its held second half; false when none is held.
    bool ReleaseHeld();
    bool IsHolding() const;

    // A "subscribe" of the family rather than of a sign-in: it names users, channels, push addresses, or time-outs
    // without locations.
    static bool IsFamilyRequest(const Json::Value& body);

private:
    class Answers;

    std::shared_ptr<Answers> m_answers;
};

}  // namespace test
