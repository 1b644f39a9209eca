#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/UniqueFd.h"

namespace plat {

// A mailslot is a datagram socket of mode 0600 in the runtime folder, one datagram per message. Only processes of
// this user can reach the folder; each datagram's sender is checked again by its kernel credentials, so that a
// descriptor handed to another user's process cannot slip messages in.

// The largest message a mailslot takes: bigger datagrams are dropped whole rather than read cut short.
constexpr std::size_t kMailslotMessageLimit = 64 * 1024;

// The file name of the mailslot `name` in the runtime folder.
std::string MailslotFileName(std::wstring_view name);

// Creates the receiving end of the mailslot `name`, not blocking on reads. A socket file that nobody listens on
// any more (left by a process that ended without removing it) is replaced; one that a living receiver holds is
// not, and the creation then fails with ERROR_ALREADY_EXISTS. Invalid on failure.
UniqueFd CreateMailslot(std::wstring_view name);

struct MailslotMessage {
    enum class Result {
        // `bytes` holds the next message.
        Message,
        // No message waits.
        Empty,
        // The next datagram came from a process of another user (`sender`) and was dropped.
        ForeignSender,
        // The next datagram had `size` bytes, more than the limit, and was dropped.
        TooLarge,
        // Reading failed with the errno in `error`.
        Failed,
    };
    Result result = Result::Empty;
    std::vector<std::uint8_t> bytes;
    uid_t sender = 0;
    std::size_t size = 0;
    int error = 0;
};

// Takes the next datagram off the receiving end `mailslot` without waiting.
MailslotMessage ReadMailslot(int mailslot);

// Connects to the mailslot `name` for writing; invalid (errno set) when no receiver holds it.
UniqueFd OpenMailslot(std::wstring_view name);

// Sends `message` as one datagram; true when the whole of it went.
bool WriteMailslot(int mailslot, std::string_view message);

}  // namespace plat
