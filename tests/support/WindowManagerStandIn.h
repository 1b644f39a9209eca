#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

namespace test {

// A stand-in for a window manager on $DISPLAY, as far as tests need one: another X client that finds the top-level
// windows by title, moves, sizes, focuses, iconifies and restores them as a manager would, answers what clients ask
// of a manager (iconifying through WM_CHANGE_STATE, state changes through _NET_WM_STATE) and reads what they told it
// in their properties. It redirects nothing: windows map and move as their clients ask.
class WindowManagerStandIn {
public:
    WindowManagerStandIn();
    ~WindowManagerStandIn();
    WindowManagerStandIn(const WindowManagerStandIn&) = delete;
    WindowManagerStandIn& operator=(const WindowManagerStandIn&) = delete;

    bool IsOpen() const { return m_display != nullptr; }

    // The top-level window titled `utf8Title` (_NET_WM_NAME), 0 when none is.
    unsigned long WindowTitled(const std::string& utf8Title);
    // Moves and sizes the window, as a manager's frame being dragged does.
    void Configure(unsigned long window, int x, int y, int width, int height);
    // The manager's own notice of the window's place on the screen (a synthetic ConfigureNotify).
    void Notify(unsigned long window, int x, int y, int width, int height);
    // Puts the window in a frame of the manager's at (x, y) on the screen, at (left, top) within the frame, as a
    // reparenting manager does; the frame goes with the stand-in.
    void Frame(unsigned long window, int x, int y, int left, int top);
    void Focus(unsigned long window);
    // The window that has the display's focus.
    unsigned long FocusWindow();
    // Gives the focus to another program's window (one of its own).
    void FocusElsewhere();
    // As the user's minimise and restore: the window unmapped and iconic, or mapped and normal (WM_STATE).
    void Iconify(unsigned long window);
    void Restore(unsigned long window);
    // As the user's click on the frame's close button: the window is asked to close (WM_DELETE_WINDOW).
    void Close(unsigned long window);
    // Answers what the clients asked meanwhile; call it while waiting for them.
    void Poll();
    // Grabs the server, as a manager does while it rearranges the screen: the other clients' requests wait
    // unhandled until ReleaseServer (what they send needs no answer meanwhile).
    void HoldServer();
    void ReleaseServer();

    // The state changes asked through _NET_WM_STATE so far: "+NAME" to add, "-NAME" to remove.
    const std::vector<std::string>& StateRequests() const { return m_stateRequests; }
    // What the window's properties and attributes say.
    bool Iconic(unsigned long window);
    std::vector<std::string> AtomNames(unsigned long window, const std::string& property);
    std::vector<std::uint32_t> Cardinals(unsigned long window, const std::string& property);
    unsigned long TransientFor(unsigned long window);
    bool OverrideRedirect(unsigned long window);
    bool Viewable(unsigned long window);
    // The viewable top-level windows on the screen that a manager leaves to their clients (override-redirect: menus,
    // tooltips), the stand-in's own left out; toolkits keep windows of their own off the screen.
    std::vector<unsigned long> ShownPopups();
    // The window's top left corner on the screen, x and y.
    std::pair<int, int> Place(unsigned long window);
    // The window's width and height as the server holds them now, whatever its client was last told.
    std::pair<int, int> Size(unsigned long window);
    // WM_NORMAL_HINTS: the smallest and largest size, 0 where not given.
    struct SizeHints {
        int minWidth = 0;
        int minHeight = 0;
        int maxWidth = 0;
        int maxHeight = 0;

        bool operator==(const SizeHints&) const = default;
    };
    SizeHints NormalHints(unsigned long window);
    // Sets (or with an empty value removes) a property of the root window, as a desktop does for its work area
    // (CARDINAL) and its resources (the text of RESOURCE_MANAGER).
    void SetRootCardinals(const std::string& property, const std::vector<long>& values);
    void SetRootText(const std::string& property, const std::string& text);

private:
    void SetState(unsigned long window, long state);
    // Sets a property of the root window, or removes it for no items.
    void SetRoot(const std::string& property, unsigned long type, int format, const void* data, int count);
    void OnMapped(unsigned long window);
    void OnStateRequest(unsigned long window, long action, const std::vector<unsigned long>& atoms);

    _XDisplay* m_display = nullptr;
    unsigned long m_own = 0;  // the window of "another program"
    std::vector<std::string> m_stateRequests;
};

}  // namespace test
