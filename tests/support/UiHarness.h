#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/kernel/VirtualClock.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "tests/support/VirtualTime.h"

namespace test {

// Dispatches what the calling thread's queue holds, paint requests included, until it is empty; a message of
// `dialog` or its controls goes through that dialog's manager first. For windows a test makes on its own thread.
void RunQueueUntilIdle(plat::HWND dialog = nullptr);

// Input as a user makes it, routed as the desktop routes it (to the window under the pointer, the keys to the
// focus); the caller then runs the queue of the windows' thread.
namespace input {
// A move to a point of `hwnd`'s client area, a press and a release of the left button there.
void Click(plat::HWND hwnd, plat::POINT client);
void Mouse(plat::UINT message, plat::HWND hwnd, plat::POINT client);
// Presses and releases a key, with `modifier` (VK_SHIFT, VK_CONTROL, VK_MENU) held around it when given.
void Press(plat::UINT vk, plat::UINT modifier = 0);
// Types text through key presses of the US layout: letters (capitals with Shift), digits, the space and "!".
void Type(const std::wstring& text);
// The middle of a window's client area.
plat::POINT Middle(plat::HWND hwnd);
}  // namespace input

// A UI thread of the platform layer on virtual time, for the windows' tests: windows and dialogs are made on it
// from their templates, driven by synthesised input, and read back, each step ending once every thread of the
// layer is idle (so that what a click posts has run, and timers wait for the clock). Controls are named by their
// window and id; id 0 names the window itself. What the harness made is destroyed with it.
class UiHarness {
public:
    // On a virtual clock of its own.
    UiHarness();
    // On the virtual clock a fixture installed already (a controller's tests), which the harness's steps then run.
    explicit UiHarness(plat::VirtualClock& clock);
    ~UiHarness();
    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    plat::VirtualClock& Clock() { return *m_clock; }

    // Runs `call` on the UI thread, then the layer until it is idle; what `call` returned.
    template <class F>
    std::invoke_result_t<F> OnUi(F call) {
        using Result = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<Result>) {
            Send([&] { call(); });
            RunUntilIdle();
        } else {
            std::optional<Result> result;
            Send([&] { result.emplace(call()); });
            RunUntilIdle();
            return std::move(*result);
        }
    }
    // Starts `call` on the UI thread without waiting for it (a modal dialog's run, say); its result comes later.
    template <class F>
    std::future<std::invoke_result_t<F>> Start(F call) {
        auto task = std::make_shared<std::packaged_task<std::invoke_result_t<F>()>>(std::move(call));
        auto result = task->get_future();
        Post([task] { (*task)(); });
        RunUntilIdle();
        return result;
    }

    // A modeless dialog of the resource `templateId` or of a template in memory, shown where its template places
    // it; its messages go through its dialog manager. Null when it cannot be made.
    plat::HWND CreateDialog(plat::WORD templateId, plat::DLGPROC proc = nullptr, plat::LPARAM init = 0);
    plat::HWND CreateDialog(const plat::DialogTemplate& dialog, plat::DLGPROC proc = nullptr, plat::LPARAM init = 0);
    // A window `create` makes on the UI thread (a window class's Create, say); a dialog made so is named to
    // `dialog`, so that its keys go through its dialog manager.
    plat::HWND Create(const std::function<plat::HWND()>& create, bool dialog = false);

    // The control `id` of `window` (the window itself for 0).
    plat::HWND Item(plat::HWND window, int id = 0);
    void Click(plat::HWND window, int id = 0);
    void Click(plat::HWND window, plat::POINT client);
    // Presses the left button over the control, holds it for `ms` of virtual time, and lets go.
    void Hold(plat::HWND window, int id, std::uint64_t ms);
    void Hold(plat::HWND window, plat::POINT client, std::uint64_t ms);
    void Type(const std::wstring& text);
    void Press(plat::UINT vk, plat::UINT modifier = 0);
    // Turns the wheel by `turn` (WHEEL_DELTA a notch) with the pointer over the control; the wheel goes where the
    // keys go, so the control is given the focus first.
    void Wheel(plat::HWND window, int id, int turn);
    void Focus(plat::HWND window, int id = 0);

    std::wstring Text(plat::HWND window, int id = 0);
    bool IsEnabled(plat::HWND window, int id = 0);
    bool IsVisible(plat::HWND window, int id = 0);
    // A button's BM_GETCHECK.
    plat::UINT CheckState(plat::HWND window, int id);
    // Sends a message to the control on the UI thread; its answer.
    plat::LRESULT Send(plat::HWND window, int id, plat::UINT message, plat::WPARAM wParam = 0, plat::LPARAM lParam = 0);

    // A filter the UI thread's loop hands each message first, as the program's message filters take it (the main
    // window's, which hands its panels the keys); true consumes the message. Null removes it.
    void SetMessageFilter(std::function<bool(plat::MSG&)> filter);

    // Waits until every thread of the layer is idle; false when that did not happen within the real-time bound.
    bool RunUntilIdle();
    // Runs `ms` of virtual time, every timer and wait due in it at its time.
    bool RunFor(std::uint64_t ms);

    // The window as it paints now (straight alpha), compared with the reference PNG as MatchesReference does.
    ::testing::AssertionResult MatchesReference(plat::HWND window, const std::filesystem::path& reference);

private:
    void StartLoop();
    void Loop();
    void Send(const std::function<void()>& call);
    void Post(std::function<void()> call);
    bool ForDialog(plat::MSG& msg) const;

    std::optional<plat::ScopedVirtualClock> m_ownClock;
    plat::VirtualClock* m_clock;
    plat::HWND m_runner = nullptr;             // the UI thread's message-only window that runs calls
    std::vector<plat::HWND> m_made;            // what to destroy at the end, on the UI thread
    std::vector<plat::HWND> m_dialogs;         // read by the UI thread's loop
    std::function<bool(plat::MSG&)> m_filter;  // the UI thread's
    std::promise<plat::HWND> m_started;
    std::optional<LayerCall<void>> m_thread;
};

}  // namespace test
