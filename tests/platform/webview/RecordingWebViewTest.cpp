/*
 * Drives a web view double from both sides without a page engine. The window's side goes in
 * through calls such as Navigate, LoadDocument, CallFunction and Ping, which the view records or
 * holds; the page's side is played by calls such as CompleteDocument, CallExternal, AskNavigation
 * and AnswerPings, which reach the events and methods the test handed over. Each test builds its
 * views as children of a fresh popup frame. The tests run no message queue, so every effect has to
 * come within the call that causes it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/webview/RecordingWebView.h"

namespace {

using namespace plat;

class RecordingView : public ::testing::Test {
protected:
    // The window class belongs to the process, not to the test: the static registers it once and
    // keeps the result, since registering the same name again for the next test would fail.
    void SetUp() override {
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = DefWindowProc;
            windowClass.lpszClassName = L"TalvikRecordingHost";
            return RegisterClass(&windowClass);
        }();
        ASSERT_TRUE(registered);
        m_frame =
            CreateWindowEx(0, L"TalvikRecordingHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0, nullptr);
    }
    void TearDown() override { DestroyWindow(m_frame); }

    HWND m_frame = nullptr;
};

TEST_F(RecordingView, KeepsTheCallsAndLetsTheScriptAnswerThem) {
    std::vector<std::string> completed;
    WebViewEvents events;
    events.documentComplete = [&](const std::string& uri) { completed.push_back(uri); };
    // The script answers within the recorded call itself. Both loads complete at once, and the
    // page function `appendNewMsg` calls HeartBeat back with an empty array, which fits the 0
    // parameters it is registered with.
    RecordingWebView view(m_frame, RECT{10, 10, 110, 60}, events, [](RecordingWebView& self, const auto& call) {
        if (call.what == "Navigate" || call.what == "LoadDocument") {
            self.CompleteDocument();
        }
        if (call.what == "CallFunction" && call.text == "appendNewMsg") {
            self.CallExternal("HeartBeat", Json::Value(Json::arrayValue));
        }
    });
    int beats = 0;
    ASSERT_TRUE(view.AddExternalMethod("HeartBeat", 0, [&](const Json::Value&) { ++beats; }));
    // The refused second handler must not replace the first: `beats` reaching 1 further down shows
    // that the first still gets the call.
    EXPECT_FALSE(view.AddExternalMethod("HeartBeat", 0, [](const Json::Value&) {})) << "taken";
    EXPECT_FALSE(view.AddExternalMethod("not a name", 0, [](const Json::Value&) {}));

    view.Navigate("about:blank");
    view.LoadDocument("<p>page</p>");
    Json::Value arguments(Json::arrayValue);
    arguments.append("h1");
    arguments.append("<p>\"quoted\"</p>");
    view.CallFunction("appendNewMsg", arguments);
    view.SetZoom(150);

    // Navigate, LoadDocument, CallFunction and SetZoom make the four. Registering methods is not
    // recorded, nor is what the script does in the page's place.
    ASSERT_EQ(view.Calls().size(), 4u);
    EXPECT_EQ(view.Calls()[1].text, "<p>page</p>");
    const auto calls = view.CallsOf("CallFunction");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, arguments);
    EXPECT_EQ(view.Zoom(), 150);
    EXPECT_EQ(beats, 1);
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(completed[0], "about:blank");
    // A document given as text has no address of its own, so the view makes one up; only its fixed
    // beginning can be compared.
    EXPECT_TRUE(completed[1].starts_with("talvik-res:///document/"));
    EXPECT_FALSE(view.CallExternal("Missing", Json::Value(Json::arrayValue)));
    EXPECT_EQ(GetParent(view.Window()), m_frame);
}

TEST_F(RecordingView, RefusesNavigationsAndShowsNoMenuByDefault) {
    RecordingWebView plain(m_frame, RECT{0, 0, 50, 50}, {});
    EXPECT_FALSE(plain.AskNavigation({"talvik-res:///PNG/900", false}));
    EXPECT_TRUE(plain.AskContextMenu({.selection = true}, {"copy"}).empty());

    std::vector<std::string> asked;
    WebViewEvents events;
    // This handler agrees to everything, so a refusal below can only come from the view itself.
    // `asked` shows that the handler was still consulted about the address that was refused.
    events.navigation = [&](const WebNavigation& navigation) {
        asked.push_back(navigation.uri);
        return true;
    };
    events.contextMenu = [](const WebMenuTarget& target, const std::vector<std::string>& items) {
        return target.selection ? items : std::vector<std::string>{};
    };
    RecordingWebView view(m_frame, RECT{0, 0, 50, 50}, events);
    EXPECT_TRUE(view.AskNavigation({"about:blank", false}));
    EXPECT_FALSE(view.AskNavigation({"https://example.com/", true})) << "never outside the program's pages";
    EXPECT_EQ(asked, (std::vector<std::string>{"about:blank", "https://example.com/"}));
    EXPECT_EQ(view.AskContextMenu({.selection = true}, {"copy"}), std::vector<std::string>{"copy"});
    EXPECT_TRUE(view.AskContextMenu({}, {"copy"}).empty());
}

TEST_F(RecordingView, AMethodIsCalledOnlyWithItsNumberOfArguments) {
    RecordingWebView view(m_frame, RECT{0, 0, 50, 50}, {});
    std::vector<Json::Value> calls;
    ASSERT_TRUE(
        view.AddExternalMethod("StartPlayback", 1, [&](const Json::Value& arguments) { calls.push_back(arguments); }));
    Json::Value one(Json::arrayValue);
    one.append("id");
    // Json::Value copies deeply, so appending to `two` leaves `one` with its single argument.
    Json::Value two = one;
    two.append("more");
    EXPECT_FALSE(view.CallExternal("StartPlayback", Json::Value(Json::arrayValue)));
    EXPECT_FALSE(view.CallExternal("StartPlayback", two));
    EXPECT_TRUE(view.CallExternal("StartPlayback", one));
    // Calls with 0 and 2 arguments are refused before the handler, which sees just the one that
    // fits.
    EXPECT_EQ(calls, std::vector<Json::Value>{one});
}

TEST_F(RecordingView, ThePagesRequestsOfOtherAddressesGoToTheWindow) {
    RecordingWebView plain(m_frame, RECT{0, 0, 50, 50}, {});
    EXPECT_FALSE(plain.RequestResource("talvik-res:///chat/900.png"));
    WebViewEvents events;
    events.resource = [](const std::string& uri) -> std::optional<WebResource> {
        // The address doubles as the bytes, so the test can tell that the answer belongs to the
        // address it asked for.
        return uri.ends_with(".png") ? std::optional(WebResource{"image/png", uri}) : std::nullopt;
    };
    RecordingWebView view(m_frame, RECT{0, 0, 50, 50}, events);
    const auto answer = view.RequestResource("talvik-res:///chat/900.png");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->contentType, "image/png");
    EXPECT_EQ(answer->bytes, "talvik-res:///chat/900.png");
    EXPECT_FALSE(view.RequestResource("talvik-res:///chat/other"));
}

TEST_F(RecordingView, PingsWaitForThePageToAnswer) {
    RecordingWebView view(m_frame, RECT{0, 0, 50, 50}, {});
    int answers = 0;
    view.Ping([&] { ++answers; });
    view.Ping([&] { ++answers; });
    EXPECT_EQ(answers, 0);
    view.AnswerPings();
    EXPECT_EQ(answers, 2);
    // Answering takes the waiting pings away, so a second round finds none and the count stays at
    // 2.
    view.AnswerPings();
    EXPECT_EQ(answers, 2);
}

TEST_F(RecordingView, ItsWindowMayGoWithItsParentFirst) {
    RecordingWebView view(m_frame, RECT{0, 0, 50, 50}, {});
    const HWND child = view.Window();
    // Destroying the parent destroys the child under a view that is still alive. The view has to
    // forget its handle, as its own destructor runs only after this; `m_frame` is cleared so that
    // TearDown does not destroy the same window twice.
    DestroyWindow(m_frame);
    m_frame = nullptr;
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(view.Window(), nullptr);
}

}  // namespace
