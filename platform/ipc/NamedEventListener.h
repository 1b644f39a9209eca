#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/kernel/EventObject.h"

namespace plat::detail {

// The requests one process sends to another holder of a named event; every one is answered with the event's
// state afterwards, '1' signalled or '0' not.
constexpr char kNamedEventSet = 'S';
constexpr char kNamedEventReset = 'R';
constexpr char kNamedEventQuery = 'Q';

// The one thread of the process that serves the listening sockets of its named events. A request is served only
// when it comes from a process of the accepted user (by default this process's own user), checked on the
// connection itself with SO_PEERCRED; any other is closed unanswered.
class NamedEventListener {
public:
    static NamedEventListener& Instance();

    // Serves `socket` for `event` until Remove; the listener then owns the socket.
    void Add(int socket, std::weak_ptr<EventObject> event);
    // Stops serving `socket`; it is closed on the listener's thread, which may be using it right now. Callable
    // with the kernel mutex held.
    void Remove(int socket);

    // Tests: the user whose requests are served; nullopt restores this process's own.
    void SetAcceptedUser(std::optional<uid_t> user);

    // Around a fork: the forking thread holds the listener's lock across it, so that the child never inherits it
    // held by a thread that does not exist there. The child then starts empty, without a thread: the sockets it
    // inherited are its parent's to serve.
    void LockForFork();
    void UnlockInParent();
    void ResetInChild();

private:
    NamedEventListener();

    void Run();
    // Answers every connection waiting on `socket`.
    void Serve(int socket, const std::weak_ptr<EventObject>& target);
    void Answer(int connection, const std::weak_ptr<EventObject>& target);
    uid_t AcceptedUser();
    void Wake();

    std::mutex m_mutex;
    std::map<int, std::weak_ptr<EventObject>> m_sockets;
    std::vector<int> m_closing;
    std::optional<uid_t> m_acceptedUser;
    bool m_started = false;
    int m_wake;
};

}  // namespace plat::detail
