/*
 * Builds the JSON text of pushed commands and pairs each with an account name and a key. Text and
 * Member make the pieces, Joined strings them together, and Body wraps them in braces with
 * "command" first. The non-static builders go through Command, which attaches the dispatch name
 * and key, while StatusFromAnotherLocation attaches those of its caller. Both fields are const, so
 * one instance gives the same output for the same arguments.
 */
#include "tests/support/service/NetworkPushes.h"

#include <initializer_list>

#include "foundation/vocabulary/JsonEscape.h"

// The texts are put together by appending only: GCC 12 at -O3 sees a false overlap in a literal put before a string.

namespace test {
namespace {

// The non-empty parts, comma-separated.
std::string Joined(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        // The comma is written only between parts that have text, so optional members can be left
        // empty: "a", "", "b" gives a,b.
        if (!text.empty()) {
            text += ',';
        }
        text += part;
    }
    return text;
}

// The value goes in as it stands, so strings must pass through Text first, while numbers and
// arrays are given raw: "users_online" with 5 gives "users_online":5.
std::string Member(const char* name, const std::string& json) {
    std::string member(1, '"');
    member += name;
    member += "\":";
    member += json;
    return member;
}

// Escapes and quotes; the text is handed over as a C string, so it ends at its first NUL.
std::string Text(const std::string& text) {
    std::string quoted(1, '"');
    quoted += JsonEscapedString(text.c_str());
    quoted += '"';
    return quoted;
}

}  // namespace

NetworkPushes::NetworkPushes(std::string dispatchName, std::shared_ptr<Crypt::CRsa> dispatchKey)
    : m_dispatchName(std::move(dispatchName)), m_dispatchKey(std::move(dispatchKey)) {}

std::string NetworkPushes::Body(const std::string& command, const std::string& members) {
    std::string body(1, '{');
    // For "push" with the member "action":"x" this gives {"command":"push","action":"x"}; without
    // members only the command remains.
    body += Joined({Member("command", Text(command)), members});
    body += '}';
    return body;
}

PushedCommand NetworkPushes::ContactStatus(const std::string& name, const std::string& status,
                                           const std::string& members) const {
    return Command("status_update", Joined({Member("username", Text(name)), Member("status", Text(status)), members}));
}

PushedCommand NetworkPushes::ChannelStatus(const std::string& name, const std::string& status, int usersOnline,
                                           const std::string& members) const {
    return Command("status_update", Joined({Member("name", Text(name)), Member("status", Text(status)),
                                            Member("users_online", std::to_string(usersOnline)), members}));
}

PushedCommand NetworkPushes::StatusFromAnotherLocation(const std::string& userName,
                                                       const std::shared_ptr<Crypt::CRsa>& key,
                                                       const std::string& status) {
    return {Body("status_update", Joined({Member("username", Text(userName)), Member("status", Text(status))})),
            userName, key};
}

PushedCommand NetworkPushes::Push(const std::string& action, const std::string& members) const {
    return Command("push", Joined({Member("action", Text(action)), members}));
}

PushedCommand NetworkPushes::Bulk(const std::vector<std::string>& commands) const {
    std::string list(1, '[');
    for (const std::string& command : commands) {
        // A length above 1 means that something follows the opening bracket. The commands are
        // pasted in unescaped, so each must be a complete JSON value, such as Body returns; no
        // commands give [].
        if (list.size() > 1) {
            list += ',';
        }
        list += command;
    }
    list += ']';
    return Command("bulk_command", Member("commands", list));
}

PushedCommand NetworkPushes::Command(const std::string& command, const std::string& members) const {
    return {Body(command, members), m_dispatchName, m_dispatchKey};
}

}  // namespace test
