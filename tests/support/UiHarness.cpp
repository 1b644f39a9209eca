/*
 * Runs a window message loop on a thread of its own and lets a test drive it from outside.
 * StartLoop starts the thread and waits for the runner, a message-only window through which Send
 * and Post get calls executed on the loop's thread. Windows made through Create are remembered, so
 * the destructor can destroy them before it ends the loop. Input is injected in screen
 * coordinates, and time is that of a virtual clock, either the harness's own or one the test
 * passes in.
 */
#include "tests/support/UiHarness.h"

#include "platform/gdi/Bitmap.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/ReferenceImage.h"

namespace test {
namespace {

using namespace plat;

constexpr const wchar_t* kRunnerClass = L"TalvikUiHarnessRunner";
constexpr UINT kRunSent = WM_APP + 1;
constexpr UINT kRunPosted = WM_APP + 2;

// Executes the calls that Send and Post pass as a pointer in lParam. A sent call still belongs to
// the waiting sender and is only borrowed; a posted one is on the heap and belongs to this
// procedure.
LRESULT RunnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunSent) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    if (message == kRunPosted) {
        // Takes ownership before the call, so the function is freed even if it throws.
        const std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
        (*call)();
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeRunner() {
    WNDCLASS windowClass;
    // The class is registered only if it is not there yet, so several harnesses in one program can
    // share it.
    if (!GetClassInfo(kRunnerClass, &windowClass)) {
        windowClass.lpfnWndProc = RunnerProc;
        windowClass.lpszClassName = kRunnerClass;
        RegisterClass(&windowClass);
    }
    return CreateWindowEx(0, kRunnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, nullptr);
}

}  // namespace

// Handles what is queued and returns without waiting for more. A given dialog sees each message
// first, so its keyboard navigation works as in a real dialog loop.
void RunQueueUntilIdle(HWND dialog) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!dialog || !IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

namespace input {

// The point arrives by value, so the conversion to screen coordinates does not touch the caller's.
void Mouse(UINT message, HWND hwnd, POINT client) {
    ClientToScreen(hwnd, &client);
    InjectMouse(message, client);
}

void Click(HWND hwnd, POINT client) {
    // The pointer moves there first, as a real one would have to before its button goes down.
    Mouse(WM_MOUSEMOVE, hwnd, client);
    Mouse(WM_LBUTTONDOWN, hwnd, client);
    Mouse(WM_LBUTTONUP, hwnd, client);
}

// The modifier goes down before the key and comes up after it, so it is held for the whole stroke;
// 0 means none.
void Press(UINT vk, UINT modifier) {
    if (modifier) {
        InjectKey(modifier, true);
    }
    InjectKey(vk, true);
    InjectKey(vk, false);
    if (modifier) {
        InjectKey(modifier, false);
    }
}

void Type(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c >= L'a' && c <= L'z') {
            Press(static_cast<UINT>(c - L'a' + 'A'));
        } else if (c >= L'A' && c <= L'Z') {
            Press(static_cast<UINT>(c), VK_SHIFT);
        } else if (c == L'!') {
            Press('1', VK_SHIFT);
        } else {
            Press(static_cast<UINT>(c));  // digits and the space
        }
    }
}

POINT Middle(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    // A client rectangle starts at 0,0, so half of right and bottom is its middle.
    return {client.right / 2, client.bottom / 2};
}

}  // namespace input

UiHarness::UiHarness() : m_ownClock(std::in_place), m_clock(&**m_ownClock) {
    StartLoop();
}

UiHarness::UiHarness(VirtualClock& clock) : m_clock(&clock) {
    StartLoop();
}

void UiHarness::StartLoop() {
    m_thread.emplace(CallOnLayerThread([this] { Loop(); }));
    // Blocks until the loop has published its runner window; before that Send and Post have no
    // target.
    m_runner = m_started.get_future().get();
    RunUntilIdle();
}

// Windows go in reverse order of creation, and those already gone, by the test or with a parent,
// are skipped. The runner goes last, and the quit message then ends the loop.
UiHarness::~UiHarness() {
    Send([this] {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
            if (IsWindow(*it)) {
                DestroyWindow(*it);
            }
        }
        DestroyWindow(m_runner);
        PostQuitMessage(0);
    });
    m_thread.reset();  // waits for the loop's end
}

void UiHarness::Loop() {
    RegisterSystemClasses();
    InitCommonControls();
    // The runner is created on this thread so that its messages are handled here, and only after
    // the classes and controls are registered, so a released test can use them at once.
    m_started.set_value(MakeRunner());
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        // The filter comes first and can swallow a message by returning true; then the dialogs get
        // it, and only what neither took is dispatched.
        if (!(m_filter && m_filter(msg)) && !ForDialog(msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

void UiHarness::SetMessageFilter(std::function<bool(MSG&)> filter) {
    // Replaced on the loop's thread, because the loop reads m_filter there without a lock.
    Send([&] { m_filter = std::move(filter); });
}

bool UiHarness::ForDialog(MSG& msg) const {
    for (const HWND dialog : m_dialogs) {
        // Destroyed dialogs stay in the list, so each handle is checked before use.
        if (IsWindow(dialog) && IsDialogMessage(dialog, &msg)) {
            return true;
        }
    }
    return false;
}

// The address of the caller's function is enough, because SendMessage returns only after the
// runner has executed it.
void UiHarness::Send(const std::function<void()>& call) {
    SendMessage(m_runner, kRunSent, 0, reinterpret_cast<LPARAM>(&call));
}

void UiHarness::Post(std::function<void()> call) {
    // The caller does not wait, so the function moves to the heap, where RunnerProc later frees
    // it.
    PostMessage(m_runner, kRunPosted, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(call))));
}

HWND UiHarness::CreateDialog(WORD templateId, DLGPROC proc, LPARAM init) {
    const auto dialog = LoadDialogTemplate(templateId);
    return dialog ? CreateDialog(*dialog, proc, init) : nullptr;
}

// Shows the dialog whatever its template says, by setting WS_VISIBLE on a copy. A null procedure
// is replaced by one that returns 0 for each message, which leaves everything to the default
// handling.
HWND UiHarness::CreateDialog(const DialogTemplate& dialog, DLGPROC proc, LPARAM init) {
    static const DLGPROC kNoProcedure = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; };
    DialogTemplate shown = dialog;
    shown.style |= WS_VISIBLE;
    return Create([&] { return CreateDialogIndirectParam(shown, nullptr, proc ? proc : kNoProcedure, init); }, true);
}

// Creates the window inside OnUi and notes it for the destructor, and with `dialog` set also for
// ForDialog. A failed creation returns null and is not noted.
HWND UiHarness::Create(const std::function<HWND()>& create, bool dialog) {
    return OnUi([&] {
        const HWND hwnd = create();
        if (hwnd) {
            m_made.push_back(hwnd);
            if (dialog) {
                m_dialogs.push_back(hwnd);
            }
        }
        return hwnd;
    });
}

HWND UiHarness::Item(HWND window, int id) {
    // An id of 0 stands for the window itself, so the methods that take an id also work on a
    // window without controls.
    return id ? GetDlgItem(window, id) : window;
}

void UiHarness::Click(HWND window, int id) {
    const HWND control = Item(window, id);
    Click(control, OnUi([&] { return input::Middle(control); }));
}

void UiHarness::Click(HWND window, POINT client) {
    OnUi([&] { input::Click(window, client); });
}

void UiHarness::Hold(HWND window, int id, std::uint64_t ms) {
    const HWND control = Item(window, id);
    Hold(control, OnUi([&] { return input::Middle(control); }), ms);
}

void UiHarness::Hold(HWND window, POINT client, std::uint64_t ms) {
    OnUi([&] {
        input::Mouse(WM_MOUSEMOVE, window, client);
        input::Mouse(WM_LBUTTONDOWN, window, client);
    });
    // The clock advances between two separate calls, not inside one, so the loop is free to handle
    // timers and repeats while the button is down.
    RunFor(ms);
    OnUi([&] { input::Mouse(WM_LBUTTONUP, window, client); });
}

void UiHarness::Type(const std::wstring& text) {
    OnUi([&] { input::Type(text); });
}

void UiHarness::Press(UINT vk, UINT modifier) {
    OnUi([&] { input::Press(vk, modifier); });
}

void UiHarness::Focus(HWND window, int id) {
    OnUi([&] { SetFocus(Item(window, id)); });
}

void UiHarness::Wheel(HWND window, int id, int turn) {
    // The control gets the focus as well as the pointer position, so the turn reaches it whichever
    // of the two decides.
    Focus(window, id);
    OnUi([&] {
        const HWND control = Item(window, id);
        POINT point = input::Middle(control);
        ClientToScreen(control, &point);
        InjectWheel(turn, point);
    });
}

std::wstring UiHarness::Text(HWND window, int id) {
    return OnUi([&] { return GetWindowText(Item(window, id)); });
}

bool UiHarness::IsEnabled(HWND window, int id) {
    return OnUi([&] { return IsWindowEnabled(Item(window, id)); });
}

bool UiHarness::IsVisible(HWND window, int id) {
    return OnUi([&] { return IsWindowVisible(Item(window, id)); });
}

UINT UiHarness::CheckState(HWND window, int id) {
    return static_cast<UINT>(Send(window, id, BM_GETCHECK));
}

LRESULT UiHarness::Send(HWND window, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return OnUi([&] { return SendMessage(Item(window, id), message, wParam, lParam); });
}

bool UiHarness::RunUntilIdle() {
    return m_clock->WaitUntilIdle();
}

bool UiHarness::RunFor(std::uint64_t ms) {
    // Qualified, as the plain name would find this method and not the free function.
    return test::RunFor(*m_clock, ms);
}

::testing::AssertionResult UiHarness::MatchesReference(HWND window, const std::filesystem::path& reference) {
    const HBITMAP rendering = OnUi([&] { return RenderWindow(window); });
    if (!rendering) {
        return ::testing::AssertionFailure() << "the window did not render";
    }
    auto result = test::MatchesReference(*rendering, reference);
    // The comparison result is kept in a variable so that the bitmap can be deleted before
    // returning.
    DeleteObject(rendering);
    return result;
}

}  // namespace test
