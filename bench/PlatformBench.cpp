#include <benchmark/benchmark.h>

#include <thread>

#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"

namespace {

using namespace plat;

LRESULT Echo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_USER ? static_cast<LRESULT>(wParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

HWND CreateEchoWindow() {
    static const bool registered = [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = Echo;
        windowClass.lpszClassName = L"BenchEcho";
        return RegisterClass(&windowClass);
    }();
    (void)registered;
    return CreateWindowEx(0, L"BenchEcho", L"", 0, 0, 0, 0, 0, nullptr, 0, nullptr);
}

// Posting a message and taking it back on the same thread: the cost of one hop through a queue.
void PostAndPeek(benchmark::State& state) {
    HWND hwnd = CreateEchoWindow();
    MSG msg;
    for (auto _ : state) {
        PostMessage(hwnd, WM_USER, 1, 0);
        PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
        benchmark::DoNotOptimize(DispatchMessage(&msg));
    }
    DestroyWindow(hwnd);
}
BENCHMARK(PostAndPeek);

// A send to a window of another thread that runs its message loop: the round trip of a cross-thread call.
void CrossThreadSend(benchmark::State& state) {
    HWND hwnd = nullptr;
    HANDLE ready = CreateEvent(true, false);
    std::thread owner([&] {
        hwnd = CreateEchoWindow();
        SetEvent(ready);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) > 0) {
            DispatchMessage(&msg);
        }
        DestroyWindow(hwnd);
    });
    WaitForSingleObject(ready, INFINITE);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendMessage(hwnd, WM_USER, 1, 0));
    }
    PostMessage(hwnd, WM_QUIT, 0, 0);
    owner.join();
    CloseHandle(ready);
}
BENCHMARK(CrossThreadSend);

// Signalling an event that another thread waits on, and waiting for its answer.
void EventPingPong(benchmark::State& state) {
    HANDLE ping = CreateEvent(false, false);
    HANDLE pong = CreateEvent(false, false);
    bool stop = false;
    std::thread partner([&] {
        while (WaitForSingleObject(ping, INFINITE) == WAIT_OBJECT_0 && !stop) {
            SetEvent(pong);
        }
    });
    for (auto _ : state) {
        SetEvent(ping);
        WaitForSingleObject(pong, INFINITE);
    }
    stop = true;
    SetEvent(ping);
    partner.join();
    CloseHandle(ping);
    CloseHandle(pong);
}
BENCHMARK(EventPingPong);

}  // namespace
