#pragma once

#include <cstdint>
#include <string>

namespace test {

// The bodies of the content the network pushes, for the local supernode to push as a contact, a channel or the
// dispatch account: texts, alerts, images, locations, receipts and emergencies. `more` are further JSON members
// without the braces, appended to the command's own.
namespace ContentPushes {

std::string Text(std::uint32_t id, const std::string& uid, const std::string& message, const std::string& more = {});
// A channel's forms name their author.
std::string ChannelText(const std::string& author, std::uint32_t id, const std::string& message,
                        const std::string& more = {});
// A direct alert sent at `sts`, a channel's at `ts`, both seconds of the server's clock.
std::string Alert(std::uint32_t id, std::int64_t sts, const std::string& more = {});
std::string ChannelAlert(const std::string& author, std::uint32_t id, std::int64_t ts, const std::string& more = {});
std::string Image(const std::string& server, const std::string& id, const std::string& more = {});
std::string Location(std::uint32_t id, const std::string& more = {});
// A receipt of the user's item `id` of kind `kind` ("for").
std::string Receipt(const std::string& id, const std::string& status, const std::string& kind,
                    const std::string& more = {});
// A channel's emergency carries "channel" too.
std::string Emergency(bool start, const std::string& emergencyId, const std::string& author,
                      const std::string& more = {});

}  // namespace ContentPushes
}  // namespace test
