#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/input/XErrorCounter.h"
#include "tests/support/ScopedFd.h"

struct _XDisplay;

namespace test {

// Another program on $DISPLAY as far as its CLIPBOARD selection goes. It has two connections of its own: one owns
// the selection when told to and answers requests on its own thread (as a program does while the test's thread is
// blocked reading from it), the other reads whoever owns the selection for the test.
class SelectionPeer {
public:
    // A property as an owner answers with it (or as a reader finds it): its type's name, item size and bytes.
    struct Reply {
        std::string type;
        int format = 8;
        std::string bytes;
        bool operator==(const Reply&) const = default;
    };

    SelectionPeer();
    ~SelectionPeer();
    SelectionPeer(const SelectionPeer&) = delete;
    SelectionPeer& operator=(const SelectionPeer&) = delete;

    bool IsRunning() const { return m_owner != nullptr && m_reader != nullptr; }

    // Takes the selection; from now on a request for `target` gets `reply` (of 8-bit items), any other is refused.
    // Without `answers`, no request gets an answer at all, as from a program that hangs.
    void Offer(const std::string& target, const Reply& reply, bool answers = true);
    // Whether some client other than this peer owns the selection.
    bool OtherOwns();
    // The owner's answer to a request for `target`: nothing when it refused, or after a generous real-time bound.
    std::optional<Reply> Read(const std::string& target);
    // How many requests the owner has had, answered or not.
    int Requests();
    // The names of the targets the owner offers (its answer to TARGETS), empty when it gave none.
    std::vector<std::string> ReadTargets();

private:
    void Serve();
    bool HandleTasks();
    void OnRequest(const void* request);

    _XDisplay* m_owner = nullptr;
    _XDisplay* m_reader = nullptr;
    // An answer may reach a requestor's window after the requestor destroyed it, as between any two programs; the
    // error that follows must not end the test program.
    plat::detail::XErrorCounter m_ownerErrors;
    unsigned long m_ownerWindow = 0;
    unsigned long m_readerWindow = 0;
    ScopedFd m_wake;
    std::mutex m_mutex;
    std::string m_target;  // guarded by m_mutex, as the two below
    Reply m_reply;
    bool m_answers = true;
    int m_requests = 0;
    bool m_take = false;  // the serving thread is to take the selection
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace test
