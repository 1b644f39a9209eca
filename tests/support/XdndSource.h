#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Messages.h"

struct _XDisplay;

namespace test {

// Another program on $DISPLAY that drags what it offers onto the window under the pointer that takes drops, as a
// file manager or an editor does (XDND, version 5). It drags on a thread of its own, so that the test's thread runs
// the queue of the windows it drags over meanwhile; each answer it waits for is bounded in real time.
class XdndSource {
public:
    // A type's name ("text/uri-list") and the bytes a request for it gets.
    struct Offer {
        std::string type;
        std::string bytes;
    };
    // What the target said: its XdndAware version (0 when no window there takes drops), each position's status
    // (whether it takes the drag there, and the action's name), and, once dropped, whether it took the drop and
    // with which action. Answers that never came are missing.
    struct Outcome {
        long version = 0;
        std::vector<bool> accepted;
        std::vector<std::string> actions;
        std::optional<bool> dropAccepted;
        std::string dropAction;
        int requests = 0;  // the requests for the data the target made
    };

    XdndSource();
    ~XdndSource();
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    bool IsOpen() const { return m_display != nullptr; }

    // Starts a drag of `offers` (more than three are listed in XdndTypeList) through `path` (screen points),
    // suggesting `action`; at the last point it drops, or with `drop` false leaves. Returns at once; one drag at a
    // time.
    void Drag(std::vector<Offer> offers, std::vector<plat::POINT> path, bool drop = true,
              std::string action = "XdndActionCopy");
    // The outcome once the drag is over (after its last answer or its bound), else nothing.
    std::optional<Outcome> Result();
    // The XdndAware version of the window under `point` that takes drops, 0 while none there is mapped.
    long VersionAt(plat::POINT point);
    // A file URI of `path` as file managers write it, every byte but the unreserved ones escaped.
    static std::string FileUri(const std::string& path);

private:
    struct Run;
    void Perform(Run& run);

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    std::unique_ptr<Run> m_run;
    std::thread m_thread;
};

}  // namespace test
