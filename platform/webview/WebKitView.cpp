/*
 * Hosts a WebKit view inside a native child window and carries calls, events and focus between the
 * two. The free functions at the top are signal handlers that get the view back from their data
 * pointer and forward to its methods. A load started by the program goes through Load, is
 * recognised in DecidePolicy and ends in OnLoadChanged, which first runs the page calls held back
 * meanwhile and then reports the document. Calls from the page arrive as JSON strings in
 * OnScriptMessage. OnSlotChanged puts the web view into a plug, and focus asked for before that
 * plug is visible waits until it is mapped.
 */
#include "platform/webview/WebKitView.h"

#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <json/writer.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/kernel/Thread.h"
#include "platform/ui/Activation.h"
#include "platform/ui/ForeignChild.h"
#include "platform/ui/WindowPos.h"
#include "platform/webview/GlibLoop.h"
#include "platform/webview/PageProtocol.h"
#include "platform/webview/WebEngine.h"
#include "platform/webview/WebMenuItems.h"

namespace plat::detail {
namespace {

WebKitView* Self(gpointer data) {
    return static_cast<WebKitView*>(data);
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
    return Self(self)->DecidePolicy(decision, type);
}

// window.open asks for a new view at once, without a policy decision first.
GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    Self(self)->DecideNewWindow(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    // Null tells the engine that no new view was made; an allowed address has already started
    // loading in this one.
    return nullptr;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    Self(self)->OnLoadChanged(event);
}

void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // The page's side sends its calls as JSON text, so a message of another type is dropped. The
    // string is a copy that has to be freed here.
    if (jsc_value_is_string(value)) {
        gchar* text = jsc_value_to_string(value);
        Self(self)->OnScriptMessage(text);
        g_free(text);
    }
}

gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer self) {
    return Self(self)->OnContextMenu(menu, hit);
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
    Self(self)->OnFocusChanged(true);
    return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer self) {
    Self(self)->OnFocusChanged(false);
    return FALSE;
}

// A plug takes the keyboard focus only as its embedder tells it (XEmbed's activation and focus messages), which the
// window system's slot does not: the view tells its plug as its window takes and loses the window system's focus.
constexpr long kWindowActivate = 1;
constexpr long kWindowDeactivate = 2;
constexpr long kFocusIn = 4;
constexpr long kFocusOut = 5;
constexpr long kFocusCurrent = 0;

// Sends one XEmbed message straight to the plug's own window, in the protocol's layout: time,
// message, detail. A plug that is not realized has no window yet, and nothing is sent.
void TellPlug(GtkWidget* plug, long message, long detail = 0) {
    GdkWindow* window = gtk_widget_get_window(plug);
    if (!window) {
        return;
    }
    Display* display = GDK_WINDOW_XDISPLAY(window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = GDK_WINDOW_XID(window);
    event.xclient.message_type = XInternAtom(display, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    XSendEvent(display, GDK_WINDOW_XID(window), False, NoEventMask, &event);
}

gboolean OnPlugMapped(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<WebKitView*>(self)->OnShown();
    return FALSE;
}

// Ctrl with the wheel is the window's (the engine would scroll); a smooth turn counts a notch per whole unit.
gboolean OnScroll(GtkWidget*, GdkEvent* event, gpointer self) {
    const GdkEventScroll& scroll = event->scroll;
    if (!(scroll.state & GDK_CONTROL_MASK)) {
        return FALSE;
    }
    int notches = 0;
    if (scroll.direction == GDK_SCROLL_UP) {
        notches = 1;
    } else if (scroll.direction == GDK_SCROLL_DOWN) {
        notches = -1;
    } else if (scroll.direction == GDK_SCROLL_SMOOTH) {
        // GTK counts downward turns as positive, hence the sign. The cast drops the fraction: a
        // delta of -1.0 gives 1 notch, 2.5 gives -2 and 0.4 gives 0.
        notches = static_cast<int>(-scroll.delta_y);
    }
    return static_cast<WebKitView*>(self)->OnControlWheel(notches);
}

// A click in the page gives it the keyboard focus, as a click in any control does.
gboolean OnButtonPress(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<WebKitView*>(self)->Focus();
    return FALSE;
}

// A plug whose slot went sends itself a delete event; it stays until the view moves to a new one.
gboolean KeepPlug(GtkWidget*, GdkEvent*, gpointer) {
    // TRUE stops GTK's default handling, which would destroy the plug and the web view inside it.
    return TRUE;
}

WebKitSettings* MakeSettings() {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    // window.open reaches the navigation policy, which decides it, rather than a pop-up blocker.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    return settings;
}

// What a ping carries until its answer comes. It is on the heap and apart from the view, since the
// answer may arrive after the view is gone.
struct PingAnswer {
    std::weak_ptr<WebKitView*> view;
    std::function<void()> answered;
};

void OnPingAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    // Owned from the first line, so the ping is freed on every path, whether it was answered,
    // failed or was cancelled.
    std::unique_ptr<PingAnswer> ping(static_cast<PingAnswer*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value) {
        g_object_unref(value);
    }
    const bool answered = !error;
    if (error) {
        g_error_free(error);
    }
    // An error means the script failed or the view's destructor cancelled the call. An answer
    // already on its way when the view went has no error, and the expired pointer catches that
    // one.
    if (answered && !ping->view.expired()) {
        ping->answered();
    }
}

}  // namespace

std::unique_ptr<WebKitView> WebKitView::Create(HWND parent, const RECT& rect, WebViewEvents events) {
    WebEngine* engine = WebEngine::Get();
    if (!engine) {
        return nullptr;
    }
    std::unique_ptr<WebKitView> view(new WebKitView(*engine, parent, rect, std::move(events)));
    // Without a window the half-made view is destroyed here and the caller gets null.
    return view->m_window ? std::move(view) : nullptr;
}

WebKitView::WebKitView(WebEngine& engine, HWND parent, const RECT& rect, WebViewEvents events)
    : m_engine(engine),
      m_events(std::move(events)),
      m_window(CreateWebViewWindow(parent, rect, this)),
      m_cancellable(g_cancellable_new()),
      m_self(std::make_shared<WebKitView*>(this)) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, webview::kChannel);
    g_signal_connect(content, (std::string("script-message-received::") + webview::kChannel).c_str(),
                     G_CALLBACK(detail::OnScriptMessage), this);
    WebKitSettings* settings = MakeSettings();
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.Context(), "settings", settings,
                                          "user-content-manager", content, nullptr));
    // The web view holds its own references to both, so the local ones can go.
    g_object_unref(settings);
    g_object_unref(content);
    // Turns the widget's floating reference into one owned here. It keeps the web view alive while
    // it is between two plugs and belongs to no container.
    g_object_ref_sink(m_view);
    // No page of the program takes drops: the engine would open a dropped file or address in the view.
    gtk_drag_dest_unset(GTK_WIDGET(m_view));
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(detail::OnDecidePolicy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(detail::OnLoadChanged), this);
    g_signal_connect(m_view, "context-menu", G_CALLBACK(detail::OnContextMenu), this);
    g_signal_connect(m_view, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    g_signal_connect(m_view, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    g_signal_connect(m_view, "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(m_view, "scroll-event", G_CALLBACK(OnScroll), this);
    engine.SetResolver(m_view, m_events.resource);
    // Installed before any load, so that the first document already finds the external object.
    InstallExternalObject();
    // The window may have a slot already, for which no later change would be announced.
    OnSlotChanged();
}

WebKitView::~WebKitView() {
    assert(GlibLoop::OfThisThread() && "a web view is used on the thread that runs GTK");
    // Expires first, so that a ping answered from here on no longer calls back. The signal
    // handlers are then disconnected before the widgets go, because destroying them could emit
    // signals into an object that is half gone.
    m_self.reset();
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    g_signal_handlers_disconnect_by_data(m_view, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(m_view), this);
    // The page's process ends with the view, even one whose script hangs.
    webkit_web_view_terminate_web_process(m_view);
    if (m_plug) {
        gtk_widget_destroy(m_plug);
    }
    gtk_widget_destroy(GTK_WIDGET(m_view));
    // The resolvers are keyed by the view's address, so the entry goes before the last reference
    // does; a later view could be given the same address.
    m_engine.ForgetResolver(m_view);
    g_object_unref(m_view);
    m_engine.ForgetDocument(m_document);
    DestroyWebViewWindow(m_window);
}

void WebKitView::Navigate(const std::string& uri) {
    Load(uri);
}

void WebKitView::LoadDocument(const std::string& html) {
    // The new document is stored and becomes the current one before the old one is dropped, so
    // m_document always names a document that is still served.
    const std::string previous = std::exchange(m_document, m_engine.AddDocument(html));
    m_engine.ForgetDocument(previous);
    Load(m_document);
}

void WebKitView::Load(const std::string& uri) {
    assert(GlibLoop::OfThisThread() && "a web view is used on the thread that runs GTK");
    // A foreign address is ignored before any state changes, so the current page and its waiting
    // calls stay as they are.
    if (!webview::IsOwnUri(uri)) {
        return;
    }
    // Set before the engine is asked to load, because DecidePolicy compares the request with it.
    m_ownLoad = uri;
    m_loading = true;
    // Calls waiting for a load that is now replaced are dropped: load A, call f, load B, and f
    // runs in neither.
    m_deferred.clear();
    webkit_web_view_load_uri(m_view, uri.c_str());
}

void WebKitView::CallFunction(const std::string& name, const Json::Value& arguments) {
    assert(GlibLoop::OfThisThread() && "a web view is used on the thread that runs GTK");
    if (m_loading) {
        m_deferred.emplace_back(name, arguments);
        return;
    }
    Run(name, arguments);
}

void WebKitView::Run(const std::string& name, const Json::Value& arguments) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    // Anything but an array is sent as an empty one, so the page's function is then called without
    // arguments.
    const std::string json = Json::writeString(writer, arguments.isArray() ? arguments : Json::Value(Json::arrayValue));
    GVariantBuilder parameters;
    g_variant_builder_init(&parameters, G_VARIANT_TYPE("a{sv}"));
    // The name and the arguments travel as string parameters of a fixed function body. Neither is
    // pasted into script text, so quotes in them need no escaping.
    g_variant_builder_add(&parameters, "{sv}", "name", g_variant_new_string(name.c_str()));
    g_variant_builder_add(&parameters, "{sv}", "args", g_variant_new_string(json.c_str()));
    // The call takes over the floating variant that the builder ends in. With no callback, the
    // result and any script error are ignored.
    webkit_web_view_call_async_javascript_function(m_view, webview::kCallFunctionBody, -1,
                                                   g_variant_builder_end(&parameters), nullptr, nullptr, m_cancellable,
                                                   nullptr, nullptr);
}

bool WebKitView::AddExternalMethod(const std::string& name, std::size_t parameters, ExternalMethod method) {
    if (!m_methods.Add(name, parameters, std::move(method))) {
        return false;
    }
    // The script runs at document start, so a page already loaded keeps the methods it had, and
    // the next one gets the new one too.
    InstallExternalObject();
    return true;
}

void WebKitView::InstallExternalObject() {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_view);
    // The one script describes all methods, so the old one is removed first; otherwise both would
    // run in each new document. It is injected into the top frame only, which keeps the key it
    // carries out of other frames.
    webkit_user_content_manager_remove_all_scripts(content);
    WebKitUserScript* script = webkit_user_script_new(webview::ExternalObjectScript(m_methods.Shapes(), m_key).c_str(),
                                                      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void WebKitView::SetZoom(int percent) {
    webkit_web_view_set_zoom_level(m_view, percent / 100.0);
}

int WebKitView::Zoom() const {
    // Rounded because the level is a fraction: 115 percent is stored as 1.15, and 1.15 times 100
    // comes out just under 115, which a plain cast would turn into 114.
    return static_cast<int>(std::lround(webkit_web_view_get_zoom_level(m_view) * 100.0));
}

// The window system's focus goes to the view's window, and with it the display's to the plug.
void WebKitView::Focus() {
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
    if (!m_window) {
        return;
    }
    // Setting the focus to a window that already has it changes nothing, so the plug is told
    // directly in that case.
    if (GetFocus() == m_window) {
        OnWindowFocus(true);
    } else {
        SetFocus(m_window);
    }
}

// The display's keyboard focus goes to the plug once it is shown.
void WebKitView::OnWindowFocus(bool focused) {
    GdkWindow* window = m_plug ? gtk_widget_get_window(m_plug) : nullptr;
    // Remembers a focus that cannot be given yet, with no plug window or one not viewable; OnShown
    // then tries again. Losing the focus clears the wish, so a plug shown later does not take the
    // keyboard.
    m_focusWanted = focused && (!window || !gdk_window_is_viewable(window));
    if (!window || m_focusWanted) {
        return;
    }
    if (focused) {
        GdkDisplay* display = gdk_window_get_display(window);
        // The X server refuses the focus to a window that is not viewable, and the plug may be
        // unmapped after the check above. Without the trap that error would end the program.
        gdk_x11_display_error_trap_push(display);
        XSetInputFocus(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), RevertToParent, CurrentTime);
        gdk_x11_display_error_trap_pop_ignored(display);
        // The plug is activated before it gets the focus, and loses them in the opposite order
        // below.
        TellPlug(m_plug, kWindowActivate);
        TellPlug(m_plug, kFocusIn, kFocusCurrent);
    } else {
        TellPlug(m_plug, kFocusOut);
        TellPlug(m_plug, kWindowDeactivate);
    }
}

void WebKitView::Ping(std::function<void()> answered) {
    // Holds the view only weakly. OnPingAnswered frees the ping, and it is called for a cancelled
    // call too.
    auto* ping = new PingAnswer{m_self, std::move(answered)};
    webkit_web_view_call_async_javascript_function(m_view, "return 0;", -1, nullptr, nullptr, nullptr, m_cancellable,
                                                   OnPingAnswered, ping);
}

// The program's own loads go through; the page's navigations and new windows are the program's to decide, and none
// leaves the program's addresses.
bool WebKitView::DecidePolicy(void* decision, int type) {
    auto* policy = static_cast<WebKitPolicyDecision*>(decision);
    // Only navigations and new windows are decided here; false leaves a response to the engine's
    // default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return false;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(policy));
    const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The engine's own new window is refused in any case; an allowed address is loaded into
        // this view instead.
        webkit_policy_decision_ignore(policy);
        DecideNewWindow(uri);
        return true;
    }
    bool allowed = false;
    // The program's address passes once and is then cleared. If the page itself goes to the same
    // address later, the navigation event is asked like for any other.
    if (!m_ownLoad.empty() && uri == m_ownLoad) {
        m_ownLoad.clear();
        allowed = true;
    } else {
        allowed = m_events.navigation && m_events.navigation(WebNavigation{uri, false});
    }
    // The address is checked even when the window said yes, so its answer can narrow where a page
    // goes but not widen it.
    allowed&& webview::IsOwnUri(uri) ? webkit_policy_decision_use(policy) : webkit_policy_decision_ignore(policy);
    return true;
}

// There is no other window: an allowed new one opens in this view.
void WebKitView::DecideNewWindow(const std::string& uri) {
    // The window hears of each new window asked for, also one with a foreign address, which is
    // then not loaded. Load makes the address the program's own, so the window is not asked a
    // second time.
    if (m_events.navigation && m_events.navigation(WebNavigation{uri, true}) && webview::IsOwnUri(uri)) {
        Load(uri);
    }
}

void WebKitView::OnLoadChanged(int event) {
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    m_loading = false;
    // The list is emptied before its calls run, in the order they were made. They go out before
    // documentComplete, so whatever its handler calls comes after them.
    for (const auto& [name, arguments] : std::exchange(m_deferred, {})) {
        Run(name, arguments);
    }
    if (m_events.documentComplete) {
        const gchar* uri = webkit_web_view_get_uri(m_view);
        // The engine may have no address to give; the event then gets an empty one.
        m_events.documentComplete(uri ? uri : "");
    }
}

void WebKitView::OnScriptMessage(const std::string& json) {
    // Text that does not parse, or a call without this view's key, is dropped silently.
    if (const auto call = webview::ParseExternalCall(json); call && call->key == m_key) {
        m_methods.Call(call->method, call->arguments);
    }
}

bool WebKitView::OnContextMenu(void* menu, void* hitTest) {
    auto* items = static_cast<WebKitContextMenu*>(menu);
    auto* hit = static_cast<WebKitHitTestResult*>(hitTest);
    const WebMenuTarget target{webkit_hit_test_result_context_is_link(hit) != FALSE,
                               webkit_hit_test_result_context_is_image(hit) != FALSE,
                               webkit_hit_test_result_context_is_selection(hit) != FALSE,
                               webkit_hit_test_result_context_is_editable(hit) != FALSE};
    // True tells the engine to show no menu, so the result is turned round: a menu with nothing
    // left in it is suppressed.
    return !KeepChosenItems(items, target, m_events.contextMenu);
}

bool WebKitView::OnControlWheel(int notches) {
    if (!m_events.controlWheel) {
        return false;
    }
    if (notches != 0) {
        m_events.controlWheel(notches);
    }
    // Taken even at 0 notches, so that the small steps of a smooth turn do not scroll the page
    // while Ctrl is held.
    return true;
}

void WebKitView::OnFocusChanged(bool focused) {
    if (m_events.focus) {
        m_events.focus(focused);
    }
}

// The view moves to a plug in the window's current slot; without one (a hidden top-level window) it waits for the
// display's message that one was made.
void WebKitView::OnSlotChanged() {
    const unsigned long slot = m_window ? ForeignChildSlot(m_window) : 0;
    // The same slot again needs no move, which makes repeated calls harmless.
    if (slot == 0 || slot == m_slot) {
        return;
    }
    GtkWidget* plug = gtk_plug_new(static_cast<::Window>(slot));
    // The slot sizes its plug as it changes, but a plug shown for the first time takes the size it asks for: it asks
    // for the window's, so that the page is not laid out at the toolkit's default width first.
    RECT client{};
    GetClientRect(m_window, &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height. An empty
    // window asks for 1 by 1.
    gtk_window_set_default_size(GTK_WINDOW(plug), static_cast<gint>(std::max<LONG>(1, client.right)),
                                static_cast<gint>(std::max<LONG>(1, client.bottom)));
    g_signal_connect(plug, "delete-event", G_CALLBACK(KeepPlug), nullptr);
    g_signal_connect(plug, "map-event", G_CALLBACK(OnPlugMapped), this);
    if (m_plug) {
        // Taken out before the old plug is destroyed, since destroying a container destroys its
        // children and the page would go with it.
        gtk_container_remove(GTK_CONTAINER(m_plug), GTK_WIDGET(m_view));
        gtk_widget_destroy(m_plug);
    }
    gtk_container_add(GTK_CONTAINER(plug), GTK_WIDGET(m_view));
    gtk_widget_show_all(plug);
    m_plug = plug;
    m_slot = slot;
}

void WebKitView::OnShown() {
    // Without a waiting request the plug is shown and the focus stays where it is.
    if (m_focusWanted) {
        OnWindowFocus(true);
    }
}

void WebKitView::OnWindowDestroyed() {
    // From here on Focus no longer reaches for the window, and OnSlotChanged finds no slot and
    // leaves the plug as it is.
    m_window = nullptr;
}

}  // namespace plat::detail
