/*
 * Tests the view made by CreateWebView with a page engine on an X display, from the program's
 * side, the page's side and the screen. Calls go in through IWebView; the page's script answers
 * through `window.external`, whose calls collect in `m_external`, while the view's events fill the
 * other vectors. All of this arrives asynchronously, so a test acts, then waits with Until, which
 * runs the message queue, before it compares. A separate X client supplies mouse input and
 * screenshots. Without a running display the tests are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/Resources.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/X11Presenter.h"
#include "platform/webview/CreateWebView.h"
#include "tests/platform/webview/WebViewDisplay.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XTestClient.h"

namespace {

using namespace plat;

constexpr std::uint32_t kPageColour = 0x2080C0;
constexpr RECT kFrame{40, 30, 280, 210};                         // the top-level window, on the screen
// The view is 200 by 160 pixels. The frame is a popup, so its client area is taken to begin at its
// corner, and the view's corner is on the screen at 40 + 20, 30 + 10, which is 60, 40.
constexpr RECT kView{20, 10, 220, 170};                          // the web view, in the frame's client area
constexpr UINT kAsk = WM_USER + 1;                               // answered 42 by the frame
constexpr char kOwnPicture[] = "talvik-res:///own/picture.png";  // answered by the window

// The background has to equal kPageColour, because ShowsPage compares pixels exactly. The image
// reports its natural width when it loads and -1 when it fails, so LoadPage hears of it either
// way. `kept` lives only in the script's memory: a reload empties it, which lets a test tell one
// load of this page from another.
const char* const kPage = R"html(<!DOCTYPE html>
<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-16">
<style>html, body { margin: 0; height: 100%; background: #2080c0; } img { width: 16px; height: 16px; }</style>
</head><body>
<img id="pic" src="talvik-res:///PNG/1234" onload="window.external.Loaded(this.naturalWidth)"
     onerror="window.external.Loaded(-1)">
<a id="link" href="https://example.invalid/page" style="display: inline-block; width: 60px">link</a>
<script>
var kept = '';
function echo(text) { window.external.Echo(text); }
function report() { window.external.Report(1, 'two', {three: [3]}, null); }
function remember(text) { kept = text; }
function recall() { window.external.Echo(kept); }
function follow() { document.getElementById('link').click(); }
function openWindow() { window.open('https://example.invalid/window'); }
function block() { for (;;) {} }
function withoutArgument() {
  try { window.external.Echo(); } catch (e) { window.external.Echo(e instanceof TypeError ? 'threw' : 'other'); }
}
function forgeCall() {
  window.webkit.messageHandlers.talvik.postMessage(JSON.stringify({method: 'Echo', arguments: []}));
  window.external.Echo('after');
}
function size() { window.external.Report(window.innerWidth, window.innerHeight, 0, 0); }
function show(src) {
  var image = new Image();
  image.onload = function () { window.external.Loaded(image.naturalWidth); };
  image.onerror = function () { window.external.Loaded(-1); };
  image.src = src;
}
</script>
)html";

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == kAsk ? 42 : DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs the queue, which runs GLib's loop, until `done` holds; the web engine's processes take their time to start.
bool Until(const std::function<bool()>& done) {
    // The queue runs before each look at `done`, so events already waiting count in the same
    // round. A condition that never holds ends in false rather than in a hang.
    return test::Eventually(
        [&] {
            test::RunQueueUntilIdle();
            return done();
        },
        60000);
}

Json::Value Array(std::initializer_list<Json::Value> items) {
    // Starting from an array value makes `Array({})` an empty array; a default Json::Value would
    // be null and compare unequal to it.
    Json::Value array(Json::arrayValue);
    for (const auto& item : items) {
        array.append(item);
    }
    return array;
}

// A frame with a web view on a display with the presenter, the page's external calls and navigations recorded.
class WebKitViewOnDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body but not TearDown, which therefore has to cope with
        // members that were never set.
        if (!test::WebViewDisplay::Get().IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = FrameProc;
            windowClass.lpszClassName = L"TalvikWebFrame";
            return RegisterClass(&windowClass);
        }();
        ASSERT_TRUE(registered);
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        m_frame = CreateWindowEx(0, L"TalvikWebFrame", L"Web", WS_POPUP | WS_VISIBLE, kFrame.left, kFrame.top,
                                 kFrame.right - kFrame.left, kFrame.bottom - kFrame.top, nullptr, 0, nullptr);
        WebViewEvents events;
        // Returning false is the refusing policy the navigation tests count on; each request is
        // recorded before it is refused.
        events.navigation = [this](const WebNavigation& navigation) {
            m_navigations.push_back(navigation);
            return false;
        };
        events.documentComplete = [this](const std::string& uri) { m_completed.push_back(uri); };
        events.contextMenu = [this](const WebMenuTarget& target, const std::vector<std::string>& items) {
            m_menus.emplace_back(target, items);
            return std::vector<std::string>{};
        };
        events.focus = [this](bool focused) { m_focus.push_back(focused); };
        // The address is recorded first, so even unanswered requests show up in `m_requested`.
        // Just kOwnPicture gets an answer, with the bytes of the program's PNG 1234, so that the
        // page has a real picture to decode.
        events.resource = [this](const std::string& uri) -> std::optional<WebResource> {
            m_requested.push_back(uri);
            const auto png = LoadResourceBytes("PNG", 1234);
            if (uri != kOwnPicture || !png) {
                return std::nullopt;
            }
            return WebResource{"image/png", std::string(png->begin(), png->end())};
        };
        // Kept so that a test can drop this view and make another with the same events through
        // MakeView.
        m_events = events;
        // A failed ASSERT inside MakeView returns from MakeView alone; the wrapper makes SetUp
        // stop too.
        ASSERT_NO_FATAL_FAILURE(MakeView(kView));
        m_user = std::make_unique<test::XTestClient>();
        ASSERT_TRUE(m_user->IsOpen());
    }

    void MakeView(const RECT& rect) {
        m_view = CreateWebView(m_frame, rect, m_events);
        ASSERT_TRUE(m_view);
        // The numbers are the argument counts the view enforces for each method. `name` is
        // captured as a pointer to a string literal, so it stays valid for as long as the view
        // keeps the handler.
        for (const auto& [name, parameters] : {std::pair{"Echo", 1}, std::pair{"Report", 4}, std::pair{"Loaded", 1}}) {
            ASSERT_TRUE(m_view->AddExternalMethod(name, parameters, [this, name](const Json::Value& arguments) {
                m_external.emplace_back(name, arguments);
            }));
        }
    }

    void TearDown() override {
        // The view goes before the frame that is its parent, and the presenter after both windows.
        // The last run of the queue deals with what their destruction left behind, so that it does
        // not spill into the next test on the shared display.
        m_view.reset();
        if (m_frame) {
            DestroyWindow(m_frame);
        }
        m_presenter.reset();
        m_user.reset();
        test::RunQueueUntilIdle();
    }

    // Loads the page and waits until it has loaded its image.
    void LoadPage(const std::string& html = kPage) {
        m_view->LoadDocument(html);
        // The image's report and the completion of the document may come in either order, so both
        // are awaited. Both look at everything recorded so far, so this waits only for the first
        // load of a test; a later load has to clear the records itself, as `reload` does below.
        ASSERT_TRUE(Until([&] { return CallsOf("Loaded") > 0 && !m_completed.empty(); }));
    }

    std::size_t CallsOf(const std::string& name) const {
        std::size_t count = 0;
        for (const auto& call : m_external) {
            count += call.first == name;
        }
        return count;
    }

    // The arguments of the next call of `name` the page makes.
    Json::Value NextCall(const std::string& name) {
        const std::size_t before = CallsOf(name);
        EXPECT_TRUE(Until([&] { return CallsOf(name) > before; })) << name;
        for (auto it = m_external.rbegin(); it != m_external.rend(); ++it) {
            if (it->first == name) {
                return it->second;
            }
        }
        return Json::Value();
    }

    Json::Value Call(const std::string& function, const Json::Value& arguments, const std::string& answer) {
        // Counting first keeps an earlier call of the same name from passing for the answer. What
        // is returned is the last call recorded, whatever its name, so `answer` must be the last
        // external call the page function makes: `forgeCall`, for one, ends with its Echo of
        // "after".
        const std::size_t before = CallsOf(answer);
        m_view->CallFunction(function, arguments);
        EXPECT_TRUE(Until([&] { return CallsOf(answer) > before; })) << function;
        return m_external.back().second;
    }

    // Whether the screen shows the page's colour over the bottom part of the view, away from its text and image.
    bool ShowsPage() {
        // The block starts at 80, 100 on the screen and ends at 230, 180, inside the view's 60 to
        // 260 by 40 to 200 and below the line with the image and the link.
        const int left = kFrame.left + kView.left + 20;
        const int top = kFrame.top + kView.top + 60;
        const std::vector<std::uint32_t> pixels = m_user->Screenshot(left, top, 150, 80);
        // An empty screenshot must count as not shown, since all_of is true for no pixels at all.
        return !pixels.empty() &&
               std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return pixel == kPageColour; });
    }

    std::unique_ptr<X11Presenter> m_presenter;
    std::unique_ptr<test::XTestClient> m_user;
    HWND m_frame = nullptr;
    std::unique_ptr<IWebView> m_view;
    // In order of arrival, and just the calls the view let through: one with the wrong number of
    // arguments leaves no entry.
    std::vector<std::pair<std::string, Json::Value>> m_external;
    std::vector<WebNavigation> m_navigations;
    std::vector<std::string> m_completed;
    std::vector<std::pair<WebMenuTarget, std::vector<std::string>>> m_menus;
    std::vector<bool> m_focus;
    std::vector<std::string> m_requested;
    WebViewEvents m_events;
};

TEST_F(WebKitViewOnDisplay, ShowsADocumentOfOursWithTheProgramsImagesInItsSlot) {
    LoadPage();
    EXPECT_GT(m_external.front().second[0].asInt(), 0) << "the image came through talvik-res:";
    EXPECT_TRUE(m_completed.back().starts_with("talvik-res:///document/"));
    // Loaded does not yet mean painted, so the screen gets a wait of its own.
    EXPECT_TRUE(Until([&] { return ShowsPage(); }));
}

// Page templates name the program's pictures as "<base>/#<number>".
TEST_F(WebKitViewOnDisplay, APictureMayBeNamedAfterAHash) {
    // In an ordinary address the part after a hash is a fragment and not part of the path, so
    // without special treatment the number would be lost and the image would report -1.
    LoadPage(
        "<html><body><img src=\"talvik-res:///PNG/#1234\" onload=\"window.external.Loaded(this.naturalWidth)\""
        " onerror=\"window.external.Loaded(-1)\"></body></html>");
    EXPECT_GT(m_external.back().second[0].asInt(), 0);
}

TEST_F(WebKitViewOnDisplay, PageFunctionsGetTheirArgumentsUnchangedAndExternalCallsArriveAsJson) {
    LoadPage();
    // Quotes, a line break and a closing script tag would each end a string or a script early if
    // the argument were pasted into code as it is. Had the embedded script run, it would have made
    // an Echo of its own.
    const std::string text = "it's \"quoted\" </script><script>window.external.Echo('injected')</script>\nline two";
    EXPECT_EQ(Call("echo", Array({text}), "Echo"), Array({text}));
    Json::Value three(Json::objectValue);
    three["three"] = Array({3});
    EXPECT_EQ(Call("report", Array({}), "Report"), Array({1, "two", three, Json::Value()}));
    m_view->CallFunction("noSuchFunction", Array({}));
    EXPECT_EQ(Call("echo", Array({"after"}), "Echo"), Array({"after"})) << "a missing function changes nothing";
    // The two are the text itself and "after"; an injected Echo would make three.
    EXPECT_EQ(CallsOf("Echo"), 2u) << "nothing the text held ran";
}

// A function called while a document loads runs in that document, not in the one it replaces; one called for a
// document that a newer load replaced before it loaded does not run in the newer one.
TEST_F(WebKitViewOnDisplay, AFunctionCalledWhileADocumentLoadsRunsInItOnceItHasLoaded) {
    LoadPage();
    // The function is called straight after the load, with no wait between, so it is asked for
    // while the old page may still be showing. Clearing `m_completed` makes the next wait see the
    // new load and not an earlier one.
    const auto reload = [&](const std::string& remembered) {
        m_completed.clear();
        m_view->LoadDocument(kPage);
        m_view->CallFunction("remember", Array({remembered}));
    };
    reload("early");
    ASSERT_TRUE(Until([&] { return !m_completed.empty(); }));
    // The new document starts with `kept` empty, so "early" can be there only if the function ran
    // in it after its script had set up.
    EXPECT_EQ(Call("recall", Array({}), "Echo"), Array({"early"}));

    // The second load overtakes the first, whose pending function must be dropped with it: run in
    // the newer document after its own, it would leave "replaced" there.
    reload("replaced");
    reload("late");
    ASSERT_TRUE(Until([&] { return !m_completed.empty(); }));
    EXPECT_EQ(Call("recall", Array({}), "Echo"), Array({"late"}));
}

TEST_F(WebKitViewOnDisplay, AMethodCalledWithAnotherNumberOfArgumentsThrowsAndReachesNothing) {
    LoadPage();
    // The page's own `window.external` throws the TypeError; the script catches it and reports it
    // with a correct call.
    EXPECT_EQ(Call("withoutArgument", Array({}), "Echo"), Array({"threw"}));
    // This posts to the message handler directly and so passes by the check in the page, which
    // shows that the argument count is checked again on the program's side. The forged message is
    // sent before "after", so once "after" has arrived it would have been counted too.
    EXPECT_EQ(Call("forgeCall", Array({}), "Echo"), Array({"after"}));
    EXPECT_EQ(CallsOf("Echo"), 2u) << "neither call without its argument came through";
}

TEST_F(WebKitViewOnDisplay, TheWindowAnswersThePageForItsOtherAddresses) {
    LoadPage();
    EXPECT_GT(Call("show", Array({kOwnPicture}), "Loaded")[0].asInt(), 0);
    EXPECT_EQ(Call("show", Array({"talvik-res:///own/missing.png"}), "Loaded"), Array({-1}));
    // The page's image PNG/1234 and the document's own address were loaded as well, yet neither is
    // in the list.
    EXPECT_EQ(m_requested, (std::vector<std::string>{kOwnPicture, "talvik-res:///own/missing.png"}))
        << "the page's own PNGs and documents are the engine's to serve";
}

// The toolkit's own first size is another.
TEST_F(WebKitViewOnDisplay, ThePageIsLaidOutAtTheViewsSizeFromTheStart) {
    m_view.reset();
    // 250 - 10 by 130 - 10 gives the 240 by 120 the page has to report. Report takes four
    // arguments, so `size` fills the last two with zeros.
    ASSERT_NO_FATAL_FAILURE(MakeView(RECT{10, 10, 250, 130}));
    LoadPage();
    EXPECT_EQ(Call("size", Array({}), "Report"), Array({240, 120, 0, 0}));
}

TEST_F(WebKitViewOnDisplay, TheDefaultPolicyRefusesLinksAndNewWindowsAfterAskingTheProgram) {
    LoadPage();
    // Compared again at the end: had either request gone through, another document could have
    // completed in place of this one.
    const std::string page = m_completed.back();
    m_view->CallFunction("follow", Array({}));
    m_view->CallFunction("openWindow", Array({}));
    ASSERT_TRUE(Until([&] { return m_navigations.size() >= 2; }))
        << m_navigations.size() << (m_navigations.empty() ? "" : m_navigations[0].uri);
    // The link comes first although the test loaded a document before it: the program's own loads
    // do not ask the navigation event.
    EXPECT_EQ(m_navigations[0].uri, "https://example.invalid/page");
    EXPECT_FALSE(m_navigations[0].newWindow);
    EXPECT_EQ(m_navigations[1].uri, "https://example.invalid/window");
    EXPECT_TRUE(m_navigations[1].newWindow);
    EXPECT_EQ(Call("echo", Array({"still here"}), "Echo"), Array({"still here"}));
    EXPECT_EQ(m_completed.back(), page);
}

TEST_F(WebKitViewOnDisplay, ThePageLoadsNothingFromElsewhere) {
    // The server would answer any request, so the image's failure cannot be the server's doing;
    // the count of 0 shows that the request never left the view.
    test::LoopbackHttpServer server([](const test::HttpRequestRecord&) { return test::TextReply("x"); });
    LoadPage("<html><body><img src=\"" + server.Url("/remote.png") +
             "\" onload=\"window.external.Loaded(1)\" onerror=\"window.external.Loaded(-1)\"></body></html>");
    EXPECT_EQ(m_external.back().second, Array({-1}));
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WebKitViewOnDisplay, ZoomIsReadBack) {
    LoadPage();
    EXPECT_EQ(m_view->Zoom(), 100);
    m_view->SetZoom(150);
    EXPECT_EQ(m_view->Zoom(), 150);
}

TEST_F(WebKitViewOnDisplay, HidingAndShowingTheWindowKeepsThePage) {
    LoadPage();
    // This value exists only in the running script, so finding it again at the end shows that the
    // page survived and was not rebuilt.
    m_view->CallFunction("remember", Array({"kept"}));
    ASSERT_TRUE(Until([&] { return ShowsPage(); }));
    for (int round = 0; round < 2; ++round) {
        ShowWindow(m_frame, SW_HIDE);
        // Waiting for the page to vanish first matters: otherwise the wait after showing could be
        // met by pixels still on the screen from before.
        ASSERT_TRUE(Until([&] { return !ShowsPage(); }));
        ShowWindow(m_frame, SW_SHOW);
        EXPECT_TRUE(Until([&] { return ShowsPage(); })) << "round " << round;
    }
    EXPECT_EQ(Call("recall", Array({}), "Echo"), Array({"kept"}));
    EXPECT_EQ(m_completed.size(), 1u) << "not loaded again";
}

TEST_F(WebKitViewOnDisplay, ABlockedPageScriptDoesNotStopTheWindowSystem) {
    LoadPage();
    bool answered = false;
    // The first ping shows that a page that is not busy does answer, so the silence of the second
    // one can be put down to the endless script.
    m_view->Ping([&] { answered = true; });
    ASSERT_TRUE(Until([&] { return answered; }));
    m_view->CallFunction("block", Array({}));
    answered = false;
    m_view->Ping([&] { answered = true; });
    // The message is sent from the layer's thread while this one waits, and the 42 can come back
    // only if the frame's thread still handles messages. Were the view to wait for its page, this
    // would hang until the limit.
    auto sent = test::CallOnLayerThread([this] { return SendMessage(m_frame, kAsk, 0, 0); });
    ASSERT_TRUE(Until([&] { return sent.IsReady(); }));
    EXPECT_EQ(sent.get(), 42);
    EXPECT_FALSE(answered) << "the page still runs its script";
}

// The window chooses the menu's items; the default, as here, shows none.
TEST_F(WebKitViewOnDisplay, TheContextMenuIsTheWindowsToChoose) {
    LoadPage();
    const int left = kFrame.left + kView.left;
    const int top = kFrame.top + kView.top;
    // 100, 120 in the view is bare background, with neither a link nor selected text under the
    // pointer.
    m_user->Move(left + 100, top + 120);
    m_user->Button(3, true);
    m_user->Button(3, false);
    ASSERT_TRUE(Until([&] { return m_menus.size() == 1; }));
    EXPECT_FALSE(m_menus[0].first.link);
    EXPECT_FALSE(m_menus[0].first.selection);
    // The image takes the first 16 pixels of the line and the link beside it is 60 wide, so 40
    // falls on the link.
    m_user->Move(left + 40, top + 8);  // on the link beside the image
    m_user->Button(3, true);
    m_user->Button(3, false);
    ASSERT_TRUE(Until([&] { return m_menus.size() == 2; }));
    EXPECT_TRUE(m_menus[1].first.link);
    // The event is offered the names of the items that suit the place; the empty list it returns
    // keeps the menu from showing, and so the second click finds no menu in its way.
    EXPECT_NE(std::find(m_menus[1].second.begin(), m_menus[1].second.end(), "copy-link"), m_menus[1].second.end());
}

TEST_F(WebKitViewOnDisplay, TheWindowHearsThePageTakeAndLoseTheFocus) {
    // Another window takes the focus first, so that the frame gaining it and later losing it are
    // real changes. Its title is what HasFocus looks for, and the test has to destroy it because
    // TearDown knows only `m_frame`.
    const HWND other =
        CreateWindowEx(0, L"TalvikWebFrame", L"Other", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, 0, nullptr);
    ASSERT_TRUE(Until([&] { return m_user->HasFocus("Other"); }));
    SetActiveWindow(m_frame);
    ASSERT_TRUE(Until([&] { return m_user->HasFocus("Web"); }));
    LoadPage();
    m_view->Focus();
    ASSERT_TRUE(Until([&] { return !m_focus.empty() && m_focus.back(); }));
    SetActiveWindow(other);
    // `back` is fine here because the wait before ended with at least one entry.
    EXPECT_TRUE(Until([&] { return !m_focus.back(); }));
    DestroyWindow(other);
}

}  // namespace
