#include "platform/toolkit/clipboard/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input/XConnection.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/kernel/Sync.h"
#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/clipboard/ClipboardLink.h"
#include "platform/ui/SelectionText.h"

namespace plat {
namespace {

// How long the program waits for another program to hand over its text, so that one that hangs does not hang us.
constexpr DWORD kAnswerMs = 1500;
constexpr long kMaxSelectionItems = static_cast<long>(detail::kMaxSelectionBytes / 4);

}  // namespace

// The selection's events and requests run on the connection's thread; Claim and ForeignText on the thread that has
// the clipboard open.
class X11Clipboard::Impl final : public detail::ClipboardLink {
public:
    explicit Impl(std::shared_ptr<detail::XConnection> connection)
        : m_connection(std::move(connection)), m_answered(CreateEvent(false, false)) {}
    ~Impl() override { CloseHandle(m_answered); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Open() {
        m_connection->Run([this](Display* display) {
            m_display = display;
            m_clipboard = XInternAtom(display, "CLIPBOARD", False);
            m_utf8 = XInternAtom(display, "UTF8_STRING", False);
            m_targets = XInternAtom(display, "TARGETS", False);
            m_property = XInternAtom(display, "TALVIK_CLIPBOARD", False);
            m_window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                     CopyFromParent, 0, nullptr);
            if (XGetSelectionOwner(display, m_clipboard) != None) {
                detail::ClipboardTakenByOtherProgram();
            }
        });
        m_handler = m_connection->AddHandler([this](Display*, XEvent& event) { OnEvent(event); });
        detail::SetClipboardLink(this);
    }

    void Close() {
        detail::SetClipboardLink(nullptr);
        m_connection->RemoveHandler(m_handler);
        m_connection->Run([this](Display* display) { XDestroyWindow(display, m_window); });
    }

    void Claim() override {
        m_connection->Post([this](Display* display) {
            XSetSelectionOwner(display, m_clipboard, m_window, CurrentTime);
            XFlush(display);
        });
    }

    std::optional<std::wstring> ForeignText() override {
        std::uint64_t request = 0;
        {
            std::lock_guard lock(m_mutex);
            request = ++m_request;
            m_text.reset();
        }
        m_connection->Post([this, request](Display*) { Ask(request, m_utf8); });
        WaitForSingleObject(m_answered, kAnswerMs);
        std::lock_guard lock(m_mutex);
        ++m_request;  // a late answer is no longer awaited
        ResetEvent(m_answered);
        return std::exchange(m_text, std::nullopt);
    }

private:
    // Asks the selection's owner for its text as `target`; the answer comes as a SelectionNotify.
    void Ask(std::uint64_t request, Atom target) {
        m_asked = request;
        m_target = target;
        const ::Window owner = XGetSelectionOwner(m_display, m_clipboard);
        if (owner == None || owner == m_window) {
            Answer(request, std::nullopt);
            return;
        }
        XConvertSelection(m_display, m_clipboard, target, m_property, m_window, CurrentTime);
        XFlush(m_display);
    }

    // The first answer ends the wait. An owner that answers a request it had left unanswered sends a second
    // notice for our one property, which then finds the property gone: it must not undo the text taken.
    void Answer(std::uint64_t request, std::optional<std::wstring> text) {
        std::lock_guard lock(m_mutex);
        if (request == m_request) {
            m_text = std::move(text);
            ++m_request;
            SetEvent(m_answered);
        }
    }

    void OnEvent(XEvent& event) {
        if (event.type == SelectionNotify && event.xselection.requestor == m_window) {
            OnNotify(event.xselection);
        } else if (event.type == SelectionRequest && event.xselectionrequest.owner == m_window) {
            OnRequest(event.xselectionrequest);
        } else if (event.type == SelectionClear && event.xselectionclear.window == m_window &&
                   event.xselectionclear.selection == m_clipboard &&
                   XGetSelectionOwner(m_display, m_clipboard) != m_window) {
            // Unless a claim of ours on its way already took it back.
            detail::ClipboardTakenByOtherProgram();
        }
    }

    // An owner without UTF-8 text is asked for Latin-1.
    void OnNotify(const XSelectionEvent& notify) {
        if (notify.property == None) {
            if (m_target == m_utf8) {
                Ask(m_asked, XA_STRING);
            } else {
                Answer(m_asked, std::nullopt);
            }
            return;
        }
        Answer(m_asked, ReadReply());
    }

    // The other program's property, refused when it is larger than we take (an incremental transfer too).
    std::optional<std::wstring> ReadReply() {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(m_display, m_window, m_property, 0, kMaxSelectionItems, False,
                                              AnyPropertyType, &type, &format, &items, &after, &data);
        XDeleteProperty(m_display, m_window, m_property);
        if (status != Success) {
            return std::nullopt;
        }
        std::optional<std::wstring> text;
        if (after == 0) {
            const auto kind = type == m_utf8      ? detail::SelectionType::Utf8
                              : type == XA_STRING ? detail::SelectionType::Latin1
                                                  : detail::SelectionType::Other;
            const std::string_view bytes(reinterpret_cast<const char*>(data), format == 8 ? items : 0);
            text = detail::SelectionText(kind, format, bytes);
        }
        if (!text) {
            ReportDiagnostic("Another program's clipboard holds no text we take");
        }
        XFree(data);
        return text;
    }

    // Another program asks for our text, or for what we offer.
    void OnRequest(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = m_display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // Clients of old name no property; the target then is the property.
        const Atom property = request.property == None ? request.target : request.property;
        if (request.selection == m_clipboard && Offer(request.requestor, request.target, property)) {
            reply.property = property;
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(m_display);
    }

    bool Offer(::Window requestor, Atom target, Atom property) {
        if (target == m_targets) {
            const Atom targets[] = {m_targets, m_utf8};
            XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 2);
            return true;
        }
        const std::optional<std::wstring> text = ClipboardText();
        if (target != m_utf8 || !text) {
            return false;
        }
        const std::string bytes = detail::SelectionBytes(*text);
        if (bytes.size() > MaxPropertyBytes()) {
            ReportDiagnostic("The clipboard's text is too large for one transfer to another program");
            return false;
        }
        XChangeProperty(m_display, requestor, property, m_utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        return true;
    }

    // What one request can carry, less its header.
    std::size_t MaxPropertyBytes() const {
        const long units = std::max(XExtendedMaxRequestSize(m_display), XMaxRequestSize(m_display));
        return static_cast<std::size_t>(units) * 4 - 64;
    }

    const std::shared_ptr<detail::XConnection> m_connection;
    const HANDLE m_answered;  // set for the awaited request's answer
    std::mutex m_mutex;
    std::uint64_t m_request = 0;         // the awaited request; guarded by m_mutex
    std::optional<std::wstring> m_text;  // its answer; guarded by m_mutex
    int m_handler = 0;
    Display* m_display = nullptr;
    Atom m_clipboard = None;
    Atom m_utf8 = None;
    Atom m_targets = None;
    Atom m_property = None;
    ::Window m_window = None;
    std::uint64_t m_asked = 0;  // the request last asked of the owner
    Atom m_target = None;       // and as what
};

std::unique_ptr<X11Clipboard> X11Clipboard::Start() {
    auto connection = detail::XConnection::Acquire();
    if (!connection) {
        ReportDiagnostic("No X display: the clipboard is the program's own");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(std::move(connection));
    impl->Open();
    return std::make_unique<X11Clipboard>(std::move(impl));
}

X11Clipboard::X11Clipboard(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

X11Clipboard::~X11Clipboard() {
    m_impl->Close();
}

}  // namespace plat
