#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/X11Presenter.h"
#include "platform/webview/CreateWebView.h"
#include "tests/support/XvfbDisplay.h"

namespace {

const char* const kPage = R"html(<!DOCTYPE html><html><head><style>.message { margin-bottom: 24px; }</style></head>
<body><div id="get_some"></div><div id="older"></div><script>
// Each call shows its page of messages in place of the last one's, so that every call does the same work.
function insertOlderMsgs(html, veryFirst) {
  document.getElementById('older').innerHTML = html;
  window.external.Done(document.getElementsByClassName('message').length);
}
</script></body></html>)html";

// The display the benchmarks show their window on: $DISPLAY when set, else a virtual one for the program's run.
bool HaveDisplay() {
    static std::unique_ptr<test::XvfbDisplay> virtualDisplay;
    if (!std::getenv("DISPLAY") && !virtualDisplay) {
        virtualDisplay = std::make_unique<test::XvfbDisplay>(640, 480);
    }
    return std::getenv("DISPLAY") != nullptr;
}

// Runs the window system's messages, and with them GLib's loop, until `done` holds.
template <class Done>
void RunUntil(Done done) {
    while (!done()) {
        plat::MsgWaitForMultipleObjects(0, nullptr, 100);
        plat::MSG msg;
        while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
            plat::DispatchMessage(&msg);
        }
    }
}

// A shown frame with a web view whose page says when its document loaded and when a call was done.
class PageFrame {
public:
    PageFrame() {
        plat::WNDCLASS windowClass;
        windowClass.lpfnWndProc = plat::DefWindowProc;
        windowClass.lpszClassName = L"TalvikBenchWebFrame";
        plat::RegisterClass(&windowClass);
        m_frame = plat::CreateWindowEx(0, L"TalvikBenchWebFrame", L"", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 600,
                                       440, nullptr, 0, nullptr);
        plat::WebViewEvents events;
        events.documentComplete = [this](const std::string&) { ++m_loaded; };
        m_view = plat::CreateWebView(m_frame, plat::RECT{0, 0, 600, 440}, events);
        if (m_view) {
            m_view->AddExternalMethod("Done", 1, [this](const Json::Value&) { ++m_done; });
        }
    }
    ~PageFrame() {
        m_view.reset();
        plat::DestroyWindow(m_frame);
    }

    bool IsOpen() const { return m_view != nullptr; }
    void Load() {
        const int before = m_loaded;
        m_view->LoadDocument(kPage);
        RunUntil([&] { return m_loaded > before; });
    }
    void Call(const std::string& function, const Json::Value& arguments) {
        const int before = m_done;
        m_view->CallFunction(function, arguments);
        RunUntil([&] { return m_done > before; });
    }

private:
    plat::HWND m_frame = nullptr;
    std::unique_ptr<plat::IWebView> m_view;
    int m_loaded = 0;
    int m_done = 0;
};

// A new web view's first page: the engine's page process started and the document loaded and shown.
void BM_FirstPageLoad(benchmark::State& state) {
    if (!HaveDisplay()) {
        state.SkipWithError("no X display");
        return;
    }
    auto presenter = plat::X11Presenter::Start();
    for (auto _ : state) {
        PageFrame frame;
        if (!frame.IsOpen()) {
            state.SkipWithError("the web view could not start");
            return;
        }
        frame.Load();
    }
}
BENCHMARK(BM_FirstPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page function called with the HTML of 100 messages as its argument, as a page of older messages comes, until the
// page has inserted them and said so.
void BM_CallWithHundredMessages(benchmark::State& state) {
    if (!HaveDisplay()) {
        state.SkipWithError("no X display");
        return;
    }
    auto presenter = plat::X11Presenter::Start();
    PageFrame frame;
    if (!frame.IsOpen()) {
        state.SkipWithError("the web view could not start");
        return;
    }
    frame.Load();
    std::string html;
    for (int i = 0; i < 100; ++i) {
        html += "<div class=\"message\" id=\"h" + std::to_string(i) +
                "\"><div class=\"message-info\"><span class=\"author\">Alice</span><span class=\"timestamp\">12:" +
                std::to_string(10 + i % 50) + "</span></div><div class=\"content\"><p>Message number " +
                std::to_string(i) + " with \"quotes\", <b>markup</b> &amp; a line\nbreak.</p></div></div>";
    }
    Json::Value arguments(Json::arrayValue);
    arguments.append(html);
    arguments.append("false");
    for (auto _ : state) {
        frame.Call("insertOlderMsgs", arguments);
    }
}
BENCHMARK(BM_CallWithHundredMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
