/*
 * Tests the window class templates that bind a C++ object to a window handle and route its
 * messages through static maps. A message enters ProcessWindowMessage, the map tries its entries,
 * and what no handler claims goes on to the default or superclass procedure. MappedWindow and its
 * base note the handlers that ran in a shared list, which the tests compare. Further groups cover
 * lifetime, notifications reflected to a button, an edit box subclassed through an alternate map,
 * and a frame window with its message loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/loop/MessageLoop.h"
#include "platform/toolkit/menu/Accelerator.h"
#include "platform/toolkit/window/CContainedWindow.h"
#include "platform/toolkit/window/CFrameWindowImpl.h"
#include "platform/toolkit/window/CWindowImpl.h"
#include "platform/toolkit/wrappers/CButton.h"
#include "platform/ui/Input.h"
#include "tests/platform/toolkit/TestControls.h"

namespace {

using namespace plat;

// Private message numbers. kMemberOnly is known to Part alone and kBaseOnly to the base map alone,
// so their answers show how far a message travelled. kAnswered is in two maps, to show which one
// wins.
constexpr UINT kAnswered = WM_USER + 1;
constexpr UINT kDeclined = WM_USER + 2;
constexpr UINT kBaseOnly = WM_USER + 3;
constexpr UINT kRangeFirst = WM_USER + 10;
constexpr UINT kRangeLast = WM_USER + 19;
constexpr UINT kMemberOnly = WM_USER + 4;

// A part of a window with a map of its own, which the window chains to.
struct Part : CMessageMap {
    bool ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT& result, DWORD) override {
        // Returning false lets the chaining map go on to its next entry; returning true ends the
        // search with the result 77.
        if (message != kMemberOnly) {
            return false;
        }
        result = 77;
        return true;
    }
};

// A base window class with its own map; the test window chains to it.
template <class T>
class BaseWindow : public CWindowImpl<T> {
public:
    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<BaseWindow>;
        // kAnswered stands here as well as in the derived map. The base handler would answer 3 and
        // note "base", so a wrong order of chaining would show.
        static const Map map = {
            Map::OnMessage(kBaseOnly, &BaseWindow::OnBaseOnly),
            Map::OnMessage(kAnswered, &BaseWindow::OnBaseOnly),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }

    // Lives in the base so that handlers of both classes append to one list and their order can be
    // seen.
    std::vector<std::string> calls;

private:
    LRESULT OnBaseOnly(UINT, WPARAM, LPARAM, bool&) {
        calls.push_back("base");
        return 3;
    }
};

class MappedWindow : public BaseWindow<MappedWindow> {
public:
    using Base = BaseWindow<MappedWindow>;

    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<MappedWindow>;
        // Entries are tried from the top, so their order matters. A command from id 100 is taken
        // by its id before the EN_CHANGE entry can match its code, while the same code from id 300
        // gets that far. The member and the base come last, which lets this class's own handlers
        // go first.
        static const Map map = {
            Map::OnMessage(kAnswered, &MappedWindow::OnAnswered),
            Map::OnMessage(kDeclined, &MappedWindow::OnDeclined),
            Map::OnMessageRange(kRangeFirst, kRangeLast, &MappedWindow::OnRange),
            Map::OnCommand(100, &MappedWindow::OnAnyCode),
            Map::OnCommand(101, BN_CLICKED, &MappedWindow::OnClicked),
            Map::OnCommandRange(200, 209, &MappedWindow::OnCommandRange),
            Map::OnCommandCode(EN_CHANGE, &MappedWindow::OnEdited),
            Map::OnNotify(5, TCN_SELCHANGE, &MappedWindow::OnTabChanged),
            Map::OnNotifyCode(TCN_SELCHANGING, &MappedWindow::OnTabChanging),
            Map::OnNotifyRange(10, 19, &MappedWindow::OnNotifyRange),
            Map::ChainMember<&MappedWindow::m_part>(),
            Map::Chain<Base>(),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }

    // The handle comes as an argument because the object is already unbound from it at this point.
    void OnFinalMessage(HWND hwnd) override { finalWindow = hwnd; }

    HWND finalWindow = nullptr;

private:
    LRESULT OnAnswered(UINT, WPARAM, LPARAM, bool&) {
        calls.push_back("answered");
        return 42;
    }
    LRESULT OnDeclined(UINT, WPARAM, LPARAM, bool& handled) {
        calls.push_back("declined");
        // The flag arrives as true, so a handler that leaves it alone has claimed the message.
        // Setting it to false makes the map carry on as if the entry had not matched, and the 99
        // is dropped.
        handled = false;
        return 99;
    }
    LRESULT OnRange(UINT message, WPARAM, LPARAM, bool&) {
        // Noted relative to WM_USER, so kRangeFirst appears as "range 10".
        calls.push_back("range " + std::to_string(message - WM_USER));
        return 1;
    }
    LRESULT OnAnyCode(WORD code, WORD id, HWND, bool&) { return Command("any", code, id); }
    LRESULT OnClicked(WORD code, WORD id, HWND, bool&) { return Command("clicked", code, id); }
    LRESULT OnCommandRange(WORD code, WORD id, HWND, bool&) { return Command("command range", code, id); }
    LRESULT OnEdited(WORD code, WORD id, HWND, bool&) { return Command("edited", code, id); }
    LRESULT OnTabChanged(int id, NMHDR*, bool&) { return Notify("tab changed", id); }
    LRESULT OnTabChanging(int id, NMHDR*, bool&) { return Notify("tab changing", id); }
    LRESULT OnNotifyRange(int id, NMHDR*, bool&) { return Notify("notify range", id); }

    LRESULT Command(const std::string& what, WORD code, WORD id) {
        // The id comes first, then the code: EN_CHANGE from id 100 gives "any 100/768".
        calls.push_back(what + " " + std::to_string(id) + "/" + std::to_string(code));
        return 1;
    }
    LRESULT Notify(const std::string& what, int id) {
        calls.push_back(what + " " + std::to_string(id));
        return 1;
    }

    Part m_part;
};

LRESULT SendCommand(HWND hwnd, int id, int code) {
    // The low word holds the id and the high word the code; the zero lParam means that no control
    // is named as sender.
    return SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(id, code), 0);
}

LRESULT SendNotify(HWND hwnd, int id, UINT code) {
    NMHDR header;
    // The id goes both into the header and into wParam, as it does when a control sends the
    // message.
    header.idFrom = static_cast<UINT_PTR>(id);
    header.code = code;
    return SendMessage(hwnd, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
}

class WindowImpl : public ::testing::Test {
protected:
    WindowImpl() { m_window.Create(nullptr, {0, 0, 200, 100}, L"Mapped", WS_POPUP); }
    ~WindowImpl() override {
        // One test destroys the window itself, hence the question. Otherwise it must be done here,
        // since a window can outlive its object.
        if (m_window.IsWindow()) {
            m_window.DestroyWindow();
        }
    }

    // The calls a message made, forgotten afterwards.
    std::vector<std::string> Calls() { return std::exchange(m_window.calls, {}); }

    MappedWindow m_window;
};

TEST_F(WindowImpl, MessagesGoToTheirHandlersAndTheFirstThatHandlesAnswers) {
    ASSERT_TRUE(m_window.IsWindow());
    EXPECT_EQ(GetWindowText(m_window), L"Mapped");
    EXPECT_EQ(m_window.SendMessage(kAnswered), 42);
    EXPECT_EQ(Calls(), std::vector<std::string>{"answered"});  // not the base's handler of the same message
    EXPECT_EQ(m_window.SendMessage(kRangeFirst), 1);
    EXPECT_EQ(m_window.SendMessage(kRangeLast), 1);
    // One past the range matches no entry, so DefWindowProc answers 0 and nothing is noted. Both
    // ends of the range belong to it.
    EXPECT_EQ(m_window.SendMessage(kRangeLast + 1), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"range 10", "range 19"}));
}

TEST_F(WindowImpl, ADeclinedMessageGoesOnToTheWindowsDefaultHandling) {
    EXPECT_EQ(m_window.SendMessage(kDeclined), 0);  // DefWindowProc's answer, not the handler's 99
    EXPECT_EQ(Calls(), std::vector<std::string>{"declined"});
}

TEST_F(WindowImpl, CommandsMatchByIdCodeAndRange) {
    struct Case {
        int id;
        int code;
        std::vector<std::string> calls;
    };
    // BN_CLICKED is 0 and EN_CHANGE is 768. The code 3 is an arbitrary one, to show that a range
    // of ids takes any code; 210 is the first id beyond the range of 200 to 209.
    const std::vector<Case> cases = {
        {100, BN_CLICKED, {"any 100/0"}},
        {100, EN_CHANGE, {"any 100/768"}},
        {101, BN_CLICKED, {"clicked 101/0"}},
        {101, BN_SETFOCUS, {}},  // the code does not match, and no other entry takes it
        {200, 3, {"command range 200/3"}},
        {209, 3, {"command range 209/3"}},
        {210, 3, {}},
        {300, EN_CHANGE, {"edited 300/768"}},
    };
    for (const Case& c : cases) {
        SendCommand(m_window, c.id, c.code);
        EXPECT_EQ(Calls(), c.calls) << c.id << "/" << c.code;
    }
}

TEST_F(WindowImpl, NotificationsMatchByIdCodeAndRange) {
    struct Case {
        int id;
        UINT code;
        std::vector<std::string> calls;
    };
    // The entry for id 5 needs the code too, so the same code from id 6 finds nothing.
    // TCN_SELCHANGING is matched by code from any id, and ids 10 and 19 are the inclusive ends of
    // the range.
    const std::vector<Case> cases = {
        {5, TCN_SELCHANGE, {"tab changed 5"}},    {6, TCN_SELCHANGE, {}},
        {6, TCN_SELCHANGING, {"tab changing 6"}}, {10, TTN_POP, {"notify range 10"}},
        {19, TTN_POP, {"notify range 19"}},       {20, TTN_POP, {}},
    };
    for (const Case& c : cases) {
        SendNotify(m_window, c.id, c.code);
        EXPECT_EQ(Calls(), c.calls) << c.id;
    }
}

TEST_F(WindowImpl, WhatTheMapLeavesGoesToTheChainedMemberThenTheBaseMap) {
    EXPECT_EQ(m_window.SendMessage(kMemberOnly), 77);
    EXPECT_EQ(m_window.SendMessage(kBaseOnly), 3);
    // The member answered the first message without noting anything, so the list holds the base's
    // entry alone.
    EXPECT_EQ(Calls(), std::vector<std::string>{"base"});
}

TEST_F(WindowImpl, TheLastMessageUnbindsTheWindowBeforeTheFinalCall) {
    // Copied beforehand, because the object's own handle is null once the window is destroyed.
    const HWND hwnd = m_window;
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(m_window.finalWindow, hwnd);
    EXPECT_EQ(m_window.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(WindowImplLifetime, AWindowOutlivingItsObjectFallsBackToDefaultHandling) {
    HWND hwnd = nullptr;
    {
        // The block ends the object's life while the window still exists; the handle is kept
        // outside for the checks.
        MappedWindow window;
        hwnd = window.Create(nullptr, {0, 0, 50, 50}, L"", WS_POPUP);
        ASSERT_NE(hwnd, nullptr);
    }
    // A map still at work would answer 42. The 0 comes from default handling, so the object's end
    // has detached its procedure from the window.
    EXPECT_EQ(SendMessage(hwnd, kAnswered, 0, 0), 0);
    // No object is left to do this, so the test removes the window by its handle.
    EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST(WindowImplLifetime, AnObjectMakesOneWindowAtATime) {
    MappedWindow window;
    ASSERT_NE(window.Create(nullptr, {0, 0, 50, 50}, L"", WS_POPUP), nullptr);
    // The second call is refused while the first window exists; the object holds a single handle
    // and would lose track of the first.
    EXPECT_EQ(window.Create(nullptr, {0, 0, 50, 50}, L"", WS_POPUP), nullptr);
    window.DestroyWindow();
}

// The standard controls the windows below hold.
void RegisterControls() {
    test::RegisterTestControls();
    InitCommonControls();
}

// A button of its own class over BUTTON, which handles its own clicks as the parent reflects them.
class ReflectedButton : public CWindowImpl<ReflectedButton, CButton> {
public:
    // Naming a superclass builds the new window class on BUTTON, so what the map leaves goes to
    // the button's own procedure. The info is static because a reference to it is handed out.
    static CWndClassInfo& GetWndClassInfo() {
        static CWndClassInfo info{.name = L"TestReflectedButton", .superclass = WC_BUTTON};
        return info;
    }

    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<ReflectedButton>;
        // OCM_COMMAND is the WM_COMMAND that the button sent to its parent, returned by the parent
        // to its sender.
        static const Map map = {Map::OnMessage(OCM_COMMAND, &ReflectedButton::OnReflectedCommand)};
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }

    std::vector<WORD> reflectedCodes;

private:
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, bool&) {
        reflectedCodes.push_back(HIWORD(wParam));
        return 0;
    }
};

class ReflectingParent : public CWindowImpl<ReflectingParent> {
public:
    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<ReflectingParent>;
        // The single entry sends the children's notifications back to them, so the parent needs no
        // knowledge of the button.
        static const Map map = {Map::ReflectNotifications()};
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }
};

TEST(WindowImplReflection, ASuperclassedButtonHandlesItsOwnReflectedClick) {
    RegisterControls();
    ReflectingParent parent;
    ASSERT_NE(parent.Create(nullptr, {0, 0, 200, 100}, L"", WS_POPUP | WS_VISIBLE), nullptr);
    ReflectedButton button;
    ASSERT_NE(button.Create(parent, {10, 10, 90, 40}, L"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 7), nullptr);
    EXPECT_EQ(button.GetWindowText(), L"Press");  // BUTTON's own procedure keeps the text
    // The click goes from the button to the parent as WM_COMMAND and returns as OCM_COMMAND, with
    // BN_CLICKED in the high word.
    button.Click();
    EXPECT_EQ(button.reflectedCodes, std::vector<WORD>{BN_CLICKED});
    // Takes the child window along while both objects are still alive to receive its last
    // messages.
    parent.DestroyWindow();
}

// A window that handles an edit box's keys in its alternate map 1.
class Container : public CWindowImpl<Container> {
public:
    // Messages of the subclassed box are passed to this object's ProcessWindowMessage with map
    // number 1.
    Container() : edit(this, 1) {}

    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<Container>;
        // Entries above AlternateMap(1) serve the container's own messages, those below it the
        // box's. The map number decides which WM_CHAR handler runs.
        static const Map map = {
            Map::OnMessage(WM_CHAR, &Container::OnOwnChar),
            Map::AlternateMap(1),
            Map::OnMessage(WM_CHAR, &Container::OnEditChar),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }

    CContainedWindow edit;
    std::wstring swallowed;
    int ownCharacters = 0;

private:
    LRESULT OnOwnChar(UINT, WPARAM, LPARAM, bool&) {
        ++ownCharacters;
        return 0;
    }
    // Digits are kept from the edit box; the rest goes on to it.
    LRESULT OnEditChar(UINT, WPARAM wParam, LPARAM, bool& handled) {
        const auto character = static_cast<wchar_t>(wParam);
        // Set both ways: true stops a digit here, and false passes other characters on to the edit
        // box.
        handled = character >= L'0' && character <= L'9';
        if (handled) {
            swallowed += character;
        }
        return 0;
    }
};

TEST(WindowImplSubclassing, AContainedWindowsMessagesReachItsContainersAlternateMap) {
    RegisterControls();
    Container container;
    ASSERT_NE(container.Create(nullptr, {0, 0, 200, 100}, L"", WS_POPUP | WS_VISIBLE), nullptr);
    const HWND edit = CreateWindowEx(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, container, 1, nullptr);
    ASSERT_TRUE(container.edit.SubclassWindow(edit));
    EXPECT_FALSE(container.edit.SubclassWindow(edit));  // one object per window
    // The characters part ways: a and b go through to the box, 1 and 2 are kept by the handler.
    // The container's own WM_CHAR handler must stay out of it.
    for (wchar_t c : std::wstring(L"a1b2")) {
        SendMessage(edit, WM_CHAR, c, 0);
    }
    EXPECT_EQ(GetWindowText(edit), L"ab");
    EXPECT_EQ(container.swallowed, L"12");
    EXPECT_EQ(container.ownCharacters, 0);

    // Gives the box its own procedure back, so the digit 3 now arrives as text and is not
    // swallowed.
    EXPECT_EQ(container.edit.UnsubclassWindow(), edit);
    SendMessage(edit, WM_CHAR, L'3', 0);
    EXPECT_EQ(GetWindowText(edit), L"ab3");
    EXPECT_EQ(container.swallowed, L"12");
    container.DestroyWindow();
}

// A frame with a client view and a status bar, and an accelerator that gives command 300.
class Frame : public CFrameWindowImpl<Frame>, public CMessageFilter, public CIdleHandler {
public:
    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<Frame>;
        // WM_CREATE and command 300 are taken here; everything else goes to the frame's base map,
        // which also does the layout.
        static const Map map = {
            Map::OnMessage(WM_CREATE, &Frame::OnCreate),
            Map::OnCommand(300, &Frame::OnAccelerated),
            Map::Chain<CFrameWindowImpl<Frame>>(),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }
    // Makes the frame's own translation the answer to the message filter interface, so the loop
    // can offer its messages to this object.
    bool PreTranslateMessage(MSG* msg) override { return CFrameWindowImpl<Frame>::PreTranslateMessage(msg); }
    // The keys were all handled by the time the queue first runs empty.
    bool OnIdle() override {
        ++idleCalls;
        // Makes Run return, with 0 as its result. The false asks for no further idle call.
        PostQuitMessage(0);
        return false;
    }

    int commands = 0;
    int idleCalls = 0;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, bool&) {
        // Made without a size, as the frame places both children itself. It finds them through the
        // two members set here.
        m_hWndClient = CreateWindowEx(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd, 1, nullptr);
        m_hWndStatusBar =
            CreateWindowEx(0, STATUSCLASSNAME, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd, 2, nullptr);
        // FVIRTKEY makes 'K' a key code instead of a character, so the entry matches the K key
        // together with Ctrl and yields the command 300 that the map handles.
        const ACCEL accelerator{FVIRTKEY | FCONTROL, 'K', 300};
        // This class does not free the table; the tests do that before they destroy the frame.
        m_hAccel = CreateAcceleratorTable(&accelerator, 1);
        return 0;
    }
    LRESULT OnAccelerated(WORD, WORD, HWND, bool&) {
        ++commands;
        return 0;
    }
};

TEST(FrameWindowImpl, ItsClientViewFillsWhatTheStatusBarLeaves) {
    RegisterControls();
    Frame frame;
    const RECT place{10, 10, 410, 310};
    ASSERT_NE(frame.CreateEx(nullptr, &place, L"Frame", WS_POPUP | WS_VISIBLE), nullptr);
    // Shrinks the window from 400 by 300 to 300 by 200, so the checks see a layout made anew on
    // resizing, not the first one.
    frame.MoveWindow(10, 10, 300, 200);
    RECT client;
    RECT view;
    RECT bar;
    frame.GetClientRect(&client);
    GetWindowRect(frame.m_hWndClient, &view);
    GetWindowRect(frame.m_hWndStatusBar, &bar);
    EXPECT_GT(bar.bottom - bar.top, 0);
    EXPECT_EQ(view.right - view.left, client.right);
    // The two heights add up to the client height, and the next check has the bar begin where the
    // view ends, so there is neither gap nor overlap.
    EXPECT_EQ(view.bottom - view.top + bar.bottom - bar.top, client.bottom);
    EXPECT_EQ(bar.top, view.bottom);
    DestroyAcceleratorTable(frame.m_hAccel);
    frame.DestroyWindow();
}

TEST(FrameWindowImpl, AsItsLoopsFilterItTurnsAcceleratorsIntoCommandsAndIdles) {
    RegisterControls();
    Frame frame;
    ASSERT_NE(frame.CreateEx(nullptr, nullptr, L"Frame", WS_POPUP | WS_VISIBLE), nullptr);
    // The edit box has the focus, so a K that was not turned into a command could reach it as
    // input.
    SetFocus(frame.m_hWndClient);
    CMessageLoop loop;
    ASSERT_TRUE(AddMessageLoop(&loop));
    loop.AddMessageFilter(&frame);
    loop.AddIdleHandler(&frame);
    // All four key events are queued before Run starts. Ctrl goes down first so that it counts as
    // held when K arrives. Run works through them, finds the queue empty and calls OnIdle, which
    // ends the loop.
    InjectKey(VK_CONTROL, true);
    InjectKey('K', true);
    InjectKey('K', false);
    InjectKey(VK_CONTROL, false);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_EQ(frame.commands, 1);
    EXPECT_EQ(GetWindowText(frame.m_hWndClient), L"");  // the key became the command, not a character
    EXPECT_GE(frame.idleCalls, 1);
    // Undoes AddMessageLoop before the local loop object goes out of scope.
    RemoveMessageLoop();
    DestroyAcceleratorTable(frame.m_hAccel);
    frame.DestroyWindow();
}

}  // namespace
