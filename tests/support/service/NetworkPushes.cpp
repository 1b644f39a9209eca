#include "tests/support/service/NetworkPushes.h"

#include "foundation/vocabulary/JsonEscape.h"

namespace test {
namespace {

std::string Joined(const std::string& first, const std::string& more) {
    return more.empty() ? first : first + "," + more;
}

std::string Text(const std::string& text) {
    return '"' + JsonEscapedString(text.c_str()) + '"';
}

}  // namespace

NetworkPushes::NetworkPushes(std::string dispatchName, std::shared_ptr<Crypt::CRsa> dispatchKey)
    : m_dispatchName(std::move(dispatchName)), m_dispatchKey(std::move(dispatchKey)) {}

std::string NetworkPushes::Body(const std::string& command, const std::string& members) {
    return "{" + Joined(R"("command":)" + Text(command), members) + "}";
}

PushedCommand NetworkPushes::ContactStatus(const std::string& name, const std::string& status,
                                           const std::string& members) const {
    return Command("status_update", Joined(R"("username":)" + Text(name) + R"(,"status":)" + Text(status), members));
}

PushedCommand NetworkPushes::ChannelStatus(const std::string& name, const std::string& status, int usersOnline,
                                           const std::string& members) const {
    return Command("status_update", Joined(R"("name":)" + Text(name) + R"(,"status":)" + Text(status) +
                                               R"(,"users_online":)" + std::to_string(usersOnline),
                                           members));
}

PushedCommand NetworkPushes::StatusFromAnotherLocation(const std::string& userName,
                                                       const std::shared_ptr<Crypt::CRsa>& key,
                                                       const std::string& status) {
    return {Body("status_update", R"("username":)" + Text(userName) + R"(,"status":)" + Text(status)), userName, key};
}

PushedCommand NetworkPushes::Push(const std::string& action, const std::string& members) const {
    return Command("push", Joined(R"("action":)" + Text(action), members));
}

PushedCommand NetworkPushes::Bulk(const std::vector<std::string>& commands) const {
    std::string list;
    for (const std::string& command : commands) {
        list += (list.empty() ? "" : ",") + command;
    }
    return Command("bulk_command", R"("commands":[)" + list + "]");
}

PushedCommand NetworkPushes::Command(const std::string& command, const std::string& members) const {
    return {Body(command, members), m_dispatchName, m_dispatchKey};
}

}  // namespace test
