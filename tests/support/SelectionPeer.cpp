/*
 * Plays another X client that owns the clipboard or reads it. The owner connection is served by a
 * thread of its own, while the reader connection is used by the test's calls, so the two threads
 * do not share a Display once the thread runs. Offer leaves its data under the mutex and wakes the
 * thread through an eventfd; the thread then takes the selection and answers requests until the
 * destructor stops it. Read asks the current owner for a target and waits for the reply on the
 * reader connection.
 */
#include "tests/support/SelectionPeer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <utility>

#include "tests/support/VirtualTime.h"
#include "tests/support/XPeerHelpers.h"

namespace test {
namespace {

constexpr auto kReadLimit = std::chrono::seconds(10);

// An InputOnly window is enough, as it only has to own the selection or receive properties and
// events.
Window MakeWindow(Display* display) {
    return XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                         0, nullptr);
}

// Waits for the event of `type` on `display`, up to the bound.
bool WaitForEvent(Display* display, int type, XEvent& event) {
    const auto end = std::chrono::steady_clock::now() + kReadLimit;
    while (std::chrono::steady_clock::now() < end) {
        // Takes only the wanted type and leaves other events queued.
        if (XCheckTypedEvent(display, type, &event)) {
            return true;
        }
        // Waits in slices of at most 100 ms, so the time limit is checked even when nothing
        // arrives.
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, 100);
    }
    return false;
}

}  // namespace

SelectionPeer::SelectionPeer()
    : m_owner(XOpenDisplay(nullptr)),
      m_reader(XOpenDisplay(nullptr)),
      m_ownerErrors(m_owner),
      m_wake(eventfd(0, EFD_CLOEXEC)) {
    // With no thread started, the destructor finds nothing to join and just closes the connections
    // that did open.
    if (!IsRunning()) {
        return;
    }
    m_ownerWindow = MakeWindow(m_owner);
    m_readerWindow = MakeWindow(m_reader);
    XSync(m_owner, False);
    XSync(m_reader, False);
    m_thread = std::thread([this] { Serve(); });
}

SelectionPeer::~SelectionPeer() {
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        const std::uint64_t one = 1;
        (void)!::write(m_wake.Get(), &one, sizeof one);
        // The thread uses the owner connection, so it must have ended before the displays are
        // closed.
        m_thread.join();
    }
    for (Display* display : {m_owner, m_reader}) {
        if (display) {
            XCloseDisplay(display);
        }
    }
}

void SelectionPeer::Offer(const std::string& target, const Reply& reply, bool answers) {
    {
        // Released before the wait below, since the thread needs this mutex to take the selection.
        std::lock_guard lock(m_mutex);
        m_target = target;
        m_reply = reply;
        m_answers = answers;
        m_take = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(m_wake.Get(), &one, sizeof one);
    const Atom clipboard = InternAtom(m_reader, "CLIPBOARD");
    // The selection is taken on another thread and connection, so the server is asked until it
    // names the peer's window.
    Eventually([&] { return XGetSelectionOwner(m_reader, clipboard) == m_ownerWindow; });
}

bool SelectionPeer::OtherOwns() {
    const Window owner = XGetSelectionOwner(m_reader, InternAtom(m_reader, "CLIPBOARD"));
    // False when nobody owns the clipboard, too.
    return owner != None && owner != m_ownerWindow;
}

std::optional<SelectionPeer::Reply> SelectionPeer::Read(const std::string& target) {
    const Atom property = InternAtom(m_reader, "PEER_SELECTION");
    XConvertSelection(m_reader, InternAtom(m_reader, "CLIPBOARD"), InternAtom(m_reader, target), property,
                      m_readerWindow, CurrentTime);
    XFlush(m_reader);
    XEvent event;
    // A property of None is how an owner refuses a target; it gives the same empty result as no
    // answer in time.
    if (!WaitForEvent(m_reader, SelectionNotify, event) || event.xselection.property == None) {
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts units of 4 bytes, so up to 16 MiB are read. True deletes the property once
    // it has been read to its end, leaving it clear for the next Read.
    XGetWindowProperty(m_reader, m_readerWindow, property, 0, 1 << 22, True, AnyPropertyType, &type, &format, &items,
                       &after, &data);
    Reply reply{AtomName(m_reader, type), format, ""};
    if (format == 8) {
        reply.bytes.assign(reinterpret_cast<const char*>(data), items);
    } else if (format == 32) {
        // Xlib hands items of 32 bits over as longs.
        const auto* values = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < items; ++i) {
            // Items are taken as atoms and written as names, each ended by a newline, which
            // ReadTargets splits on.
            reply.bytes += AtomName(m_reader, static_cast<Atom>(values[i])) + "\n";
        }
    }
    XFree(data);
    return reply;
}

int SelectionPeer::Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> SelectionPeer::ReadTargets() {
    std::vector<std::string> names;
    const auto reply = Read("TARGETS");
    if (!reply || reply->type != "ATOM") {
        return names;
    }
    std::size_t start = 0;
    for (std::size_t end = reply->bytes.find('\n'); end != std::string::npos; end = reply->bytes.find('\n', start)) {
        names.push_back(reply->bytes.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

void SelectionPeer::Serve() {
    while (HandleTasks()) {
        // Drained before sleeping: events Xlib has already read into its queue would not make the
        // socket readable, and poll could wait forever.
        while (XPending(m_owner) > 0) {
            XEvent event;
            XNextEvent(m_owner, &event);
            if (event.type == SelectionRequest) {
                OnRequest(&event.xselectionrequest);
            }
        }
        pollfd fds[2] = {{ConnectionNumber(m_owner), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
        ::poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            // Resets the eventfd; otherwise poll would return at once on every round.
            std::uint64_t count = 0;
            (void)!::read(m_wake.Get(), &count, sizeof count);
        }
    }
}

// Takes the selection when asked; false once the peer is to end.
bool SelectionPeer::HandleTasks() {
    std::lock_guard lock(m_mutex);
    // Clears the flag as it is read, so each offer takes the selection once and a later owner is
    // not displaced on the next wake-up.
    if (std::exchange(m_take, false)) {
        XSetSelectionOwner(m_owner, InternAtom(m_owner, "CLIPBOARD"), m_ownerWindow, CurrentTime);
        XFlush(m_owner);
    }
    return !m_stop;
}

void SelectionPeer::OnRequest(const void* event) {
    const auto& request = *static_cast<const XSelectionRequestEvent*>(event);
    std::lock_guard lock(m_mutex);
    // Counted before the check below, so a test can see requests that go unanswered.
    ++m_requests;
    if (!m_answers) {
        return;
    }
    XSelectionEvent reply = SelectionNotice(request);
    if (request.target == InternAtom(m_owner, m_target)) {
        // The data must be in place before the notice is sent, because the requestor reads the
        // property when the notice arrives.
        XChangeProperty(m_owner, request.requestor, request.property, InternAtom(m_owner, m_reply.type), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(m_reply.bytes.data()),
                        static_cast<int>(m_reply.bytes.size()));
        reply.property = request.property;
    }
    XSendEvent(m_owner, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(m_owner);
}

}  // namespace test
