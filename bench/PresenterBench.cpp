#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/input/XConnection.h"
#include "platform/ui/FrameBuffer.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/X11Presenter.h"
#include "tests/support/XvfbDisplay.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The display the benchmarks draw on: $DISPLAY when set, else a virtual one for the program's run.
bool HaveDisplay() {
    static std::unique_ptr<test::XvfbDisplay> virtualDisplay;
    if (!std::getenv("DISPLAY") && !virtualDisplay) {
        virtualDisplay = std::make_unique<test::XvfbDisplay>(kWidth + 100, kHeight + 100);
    }
    return std::getenv("DISPLAY") != nullptr;
}

// The presenter's whole way for a screenful: the window's device context given back over all of its surface, which
// lies in shared memory, and the presenter's pass putting it through MIT-SHM, until the server has it.
void BM_PresentSurface(benchmark::State& state) {
    if (!HaveDisplay()) {
        state.SkipWithError("no X display");
        return;
    }
    auto presenter = plat::X11Presenter::Start();
    auto connection = plat::detail::XConnection::Acquire();
    plat::WNDCLASS windowClass;
    windowClass.lpfnWndProc = plat::DefWindowProc;
    windowClass.lpszClassName = L"TalvikBenchSurface";
    plat::RegisterClass(&windowClass);
    const plat::HWND window = plat::CreateWindowEx(0, L"TalvikBenchSurface", L"", plat::WS_POPUP | plat::WS_VISIBLE, 0,
                                                   0, kWidth, kHeight, nullptr, 0, nullptr);
    if (!presenter || !connection || !window) {
        state.SkipWithError("the presenter could not start");
        return;
    }
    for (auto _ : state) {
        plat::ReleaseDC(window, plat::GetDC(window));
        // Tasks run in order: this one ends after the presenter's pass and its put, as the floor's sync does.
        connection->Run([](Display*) {});
    }
    plat::DestroyWindow(window);
}
BENCHMARK(BM_PresentSurface)->Unit(benchmark::kMicrosecond);

// The floor: the same pixels in the same kind of shared memory put on a window, flushed as a present is, until the
// server has them.
void BM_RawShmPutImage(benchmark::State& state) {
    Display* display = HaveDisplay() ? XOpenDisplay(nullptr) : nullptr;
    auto frame = plat::detail::FrameBuffer::Make(kWidth, kHeight);
    if (!display || !XShmQueryExtension(display) || !frame || frame->SegmentId() < 0) {
        state.SkipWithError("no X display with MIT-SHM");
        return;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
    XMapWindow(display, window);
    XShmSegmentInfo segment{};
    segment.shmid = frame->SegmentId();
    segment.shmaddr = reinterpret_cast<char*>(frame->Pixels());
    segment.readOnly = True;
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    segment.shmaddr, &segment, kWidth, kHeight);
    XShmAttach(display, &segment);
    XSync(display, False);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    for (auto _ : state) {
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
        XFlush(display);
        XSync(display, False);
    }
    XShmDetach(display, &segment);
    XFreeGC(display, gc);
    image->data = nullptr;
    XDestroyImage(image);
    XCloseDisplay(display);
}
BENCHMARK(BM_RawShmPutImage)->Unit(benchmark::kMicrosecond);

}  // namespace
