/*
 * Plays the source of an XDND drag on its own X connection. Drag starts a thread that runs
 * Perform: it finds the target, takes the selection, sends enter, a position for each point, then
 * drop or leave, and serves the target's data requests while it waits for answers. The caller
 * polls Result, which stays empty until the outcome is stored under the mutex. One drag runs at a
 * time, since Drag first joins the thread of the last one.
 */
#include "tests/support/XdndSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/ui/X11Properties.h"
#include "tests/support/XPeerHelpers.h"

namespace test {
namespace {

constexpr long kVersion = 5;
// Bounds each wait for one answer, not the whole drag.
constexpr auto kAnswerLimit = std::chrono::seconds(10);

// The XdndAware version of `window`, 0 without one.
long AwareVersion(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(display, window, InternAtom(display, "XdndAware"), 0, 1, False, XA_ATOM, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1 && format == 32) {
        version = *reinterpret_cast<long*>(data);
    }
    XFree(data);
    return version;
}

// The outermost window under the point that takes drops, as sources look for it from the root down.
std::pair<Window, long> TargetAt(Display* display, plat::POINT point) {
    const Window root = DefaultRootWindow(display);
    Window at = root;
    // Each round translates the same root point into the current window and steps to the child
    // that contains it. The first child with a version wins, so windows inside it are not looked
    // at; running out of children gives None and 0.
    for (;;) {
        int x = 0;
        int y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, root, at, point.x, point.y, &x, &y, &child) || child == None) {
            return {None, 0};
        }
        at = child;
        if (const long version = AwareVersion(display, at)) {
            return {at, version};
        }
    }
}

void Send(Display* display, Window target, Atom type, const std::array<long, 5>& items) {
    plat::detail::SendClientMessage(display, target, target, type, items, NoEventMask);
    // The leave message has no wait after it that would push it out of Xlib's buffer.
    XFlush(display);
}

}  // namespace

// The inputs are written before the thread starts and only read after that, so they need no lock.
struct XdndSource::Run {
    std::vector<Offer> offers;
    std::vector<plat::POINT> path;
    bool drop = true;
    std::string action;
    std::mutex mutex;
    bool done = false;  // guarded by mutex, as the outcome once the drag runs
    Outcome outcome;
};

XdndSource::XdndSource() : m_display(XOpenDisplay(nullptr)) {
    if (m_display) {
        // Never mapped: it serves as the source's id in the messages and as the owner of the
        // selection.
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                 CopyFromParent, 0, nullptr);
        XSync(m_display, False);
    }
}

XdndSource::~XdndSource() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_display) {
        XCloseDisplay(m_display);
    }
}

void XdndSource::Drag(std::vector<Offer> offers, std::vector<plat::POINT> path, bool drop, std::string action) {
    // The thread holds a bare pointer to the old run, which the assignment below destroys, so this
    // waits until that drag is over.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_run = std::make_unique<Run>();
    m_run->offers = std::move(offers);
    m_run->path = std::move(path);
    m_run->drop = drop;
    m_run->action = std::move(action);
    m_thread = std::thread([this, run = m_run.get()] {
        Perform(*run);
        // Perform has stored the outcome by now, so a reader that sees done also finds the outcome
        // complete.
        std::lock_guard lock(run->mutex);
        run->done = true;
    });
}

std::optional<XdndSource::Outcome> XdndSource::Result() {
    if (!m_run) {
        return std::nullopt;
    }
    std::lock_guard lock(m_run->mutex);
    if (!m_run->done) {
        return std::nullopt;
    }
    return m_run->outcome;
}

long XdndSource::VersionAt(plat::POINT point) {
    return TargetAt(m_display, point).second;
}

std::string XdndSource::FileUri(const std::string& path) {
    std::string uri = "file://";
    for (const unsigned char byte : path) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '.' || byte == '_';
        if (plain) {
            uri.push_back(static_cast<char>(byte));
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri;
}

namespace {

// The source's side of one drag on its own connection: it answers the target's requests for the data while it
// waits for the target's answer.
class Dragging {
public:
    Dragging(Display* display, const std::vector<XdndSource::Offer>& offers) : m_display(display), m_offers(offers) {}

    int Requests() const { return m_requests; }

    // The target's next message of `type` to the source, answering requests meanwhile; nothing after the bound.
    std::optional<XClientMessageEvent> Await(Atom type) {
        const auto end = std::chrono::steady_clock::now() + kAnswerLimit;
        while (std::chrono::steady_clock::now() < end) {
            // Empties the queue before sleeping, since events that Xlib has already read would not
            // wake poll. Messages of other types are dropped.
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest) {
                    Answer(event.xselectionrequest);
                } else if (event.type == ClientMessage && event.xclient.message_type == type) {
                    return event.xclient;
                }
            }
            // Sleeps at most 50 ms, so that the loop checks its time bound even when nothing
            // arrives.
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return std::nullopt;
    }

private:
    void Answer(const XSelectionRequestEvent& request) {
        ++m_requests;
        // Starts as a refusal. A matching offer writes its bytes before the notice is sent, so the
        // requestor finds them when it reads the notice.
        XSelectionEvent reply = SelectionNotice(request);
        const std::string target = AtomName(m_display, request.target);
        for (const auto& offer : m_offers) {
            if (offer.type == target) {
                XChangeProperty(m_display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offer.bytes.data()),
                                static_cast<int>(offer.bytes.size()));
                reply.property = request.property;
            }
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    Display* const m_display;
    const std::vector<XdndSource::Offer>& m_offers;
    int m_requests = 0;
};

}  // namespace

// Needs at least one point in the path. The window found under the first point stays the target
// for all later ones, even where they leave it; when none is found, nothing is sent and the
// version stays 0.
void XdndSource::Perform(Run& run) {
    Display* display = m_display;
    const auto [target, version] = TargetAt(display, run.path.front());
    Outcome outcome;
    outcome.version = version;
    if (target != None) {
        std::vector<Atom> types;
        for (const auto& offer : run.offers) {
            types.push_back(InternAtom(display, offer.type));
        }
        // Taken before the enter message, since the target may ask for the data from then on.
        XSetSelectionOwner(display, InternAtom(display, "XdndSelection"), m_window, CurrentTime);
        const bool listed = types.size() > 3;
        if (listed) {
            // The enter message has room for three types; the full list goes into this property
            // before the resize below cuts it.
            XChangeProperty(display, m_window, InternAtom(display, "XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
        }
        types.resize(3, None);
        const auto self = static_cast<long>(m_window);
        // The version sits in the top byte, and bit 0 says that the property holds the list:
        // 0x05000000 for two types, 0x05000001 for four.
        Send(display, target, InternAtom(display, "XdndEnter"),
             {self, (kVersion << 24) | (listed ? 1 : 0), static_cast<long>(types[0]), static_cast<long>(types[1]),
              static_cast<long>(types[2])});
        Dragging dragging(display, run.offers);
        for (const plat::POINT point : run.path) {
            // The point is packed with x above the low 16 bits: (100, 50) gives 100 * 65536 + 50 =
            // 6553650.
            Send(display, target, InternAtom(display, "XdndPosition"),
                 {self, 0, (point.x << 16) | point.y, CurrentTime, static_cast<long>(InternAtom(display, run.action))});
            const auto status = dragging.Await(InternAtom(display, "XdndStatus"));
            if (!status) {
                // No answer in time ends the moves, but the drop or leave below is still sent.
                break;
            }
            outcome.accepted.push_back(status->data.l[1] & 1);
            outcome.actions.push_back(AtomName(display, static_cast<Atom>(status->data.l[4])));
        }
        if (run.drop) {
            Send(display, target, InternAtom(display, "XdndDrop"), {self, 0, CurrentTime, 0, 0});
            // The target fetches the data between the drop and this message, so Await is also what
            // delivers it.
            if (const auto finished = dragging.Await(InternAtom(display, "XdndFinished"))) {
                outcome.dropAccepted = finished->data.l[1] & 1;
                outcome.dropAction = AtomName(display, static_cast<Atom>(finished->data.l[2]));
            }
        } else {
            Send(display, target, InternAtom(display, "XdndLeave"), {self, 0, 0, 0, 0});
        }
        outcome.requests = dragging.Requests();
    }
    std::lock_guard lock(run.mutex);
    run.outcome = std::move(outcome);
}

}  // namespace test
