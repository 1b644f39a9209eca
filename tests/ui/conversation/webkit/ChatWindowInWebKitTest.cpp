#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "history/CMessageFromHistory.h"
#include "history/CTextMessageHistoryItem.h"
#include "platform/kernel/Time.h"
#include "platform/system/Json.h"
#include "platform/ui/PresentedXWindow.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/X11Presenter.h"
#include "tests/platform/webview/WebViewDisplay.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/WindowManagerStandIn.h"
#include "tests/support/XTestClient.h"
#include "tests/ui/conversation/ChatHistoryFixture.h"

namespace {

using namespace plat;

// The web engine's processes take their time to start; everything the page does is awaited in real time.
constexpr std::uint32_t kEngineMs = 60000;
constexpr RECT kWindow{20, 20, 620, 460};

// A navigation the page asked for and what the window answered.
struct Navigation {
    std::string uri;
    bool newWindow = false;
    bool allowed = false;
};

// alice's chat window over her real history, its page in WebKitGTK on a display with the presenter and the tests'
// window-manager stand-in; the user acts through XTest. The view the window makes offers the page one method more,
// Results, through which the test reads the page back, and the window's answers to the engine (its menus, its
// navigation decisions, the documents loaded) are recorded on their way. GTK stays on the thread that started it, the
// UI thread of the process's first such test: one test a process, as ctest runs them.
class ChatWindowInWebKit : public conversation_test::ChatHistoryFixture {
protected:
    void SetUp() override {
        if (!test::WebViewDisplay::Get().IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        m_manager = std::make_unique<test::WindowManagerStandIn>();
        m_user = std::make_unique<test::XTestClient>();
        ASSERT_TRUE(m_manager->IsOpen() && m_user->IsOpen());
        m_webView = [this](HWND parent, const RECT& rect, WebViewEvents events) {
            auto view = CreateWebView(parent, rect, Recorded(std::move(events)));
            if (view) {
                view->AddExternalMethod("Results", 1, [this](const Json::Value& arguments) {
                    m_answers.push_back(arguments[0].asString());
                });
                m_page = view.get();
            }
            return view;
        };
    }

    void TearDown() override {
        m_ui.OnUi([&] {
            if (IsWindow(m_window)) {
                DestroyWindow(m_window);
            }
        });
        m_user.reset();
        m_manager.reset();
        m_presenter.reset();
    }

    WebViewEvents Recorded(WebViewEvents events) {
        events.navigation = [this, decide = events.navigation](const WebNavigation& navigation) {
            const bool allowed = decide(navigation);
            m_navigations.push_back({navigation.uri, navigation.newWindow, allowed});
            return allowed;
        };
        events.contextMenu = [this, choose = events.contextMenu](const WebMenuTarget& target,
                                                                 const std::vector<std::string>& items) {
            m_menus.push_back(choose(target, items));
            return m_menus.back();
        };
        events.documentComplete = [this, complete = events.documentComplete](const std::string& uri) {
            m_documents.push_back(uri);
            complete(uri);
        };
        return events;
    }

    // Opens bob's conversation in the window, placed on the screen, and waits for its page.
    void OpenBob() {
        Open(m_bob);
        m_ui.OnUi([&] {
            SetWindowPos(m_window, nullptr, kWindow.left, kWindow.top, kWindow.right - kWindow.left,
                         kWindow.bottom - kWindow.top, SWP_NOZORDER);
        });
        ASSERT_NE(m_page, nullptr);
        // The window shows about:blank until its first page.
        ASSERT_TRUE(InTime([&] { return !m_documents.empty() && m_documents.back() != "about:blank"; }));
    }

    // Runs the history, the dispatcher and the window, in real time as the engine needs, until `done` holds on the
    // UI thread.
    bool InTime(const std::function<bool()>& done) {
        return test::Eventually(
            [&] {
                m_ui.RunFor(20);
                return m_ui.OnUi([&] { return done(); });
            },
            kEngineMs);
    }

    // What the script expression gives in the page, as JSON text. The page's policy runs no script text the program
    // hands it, only its own and what stands in its markup: the expression runs as the error handler of a picture
    // that the page's appendNewMsg adds and that is not found, which takes itself away.
    std::string Ask(const std::string& expression) {
        std::string handler;
        for (const char c : "this.remove(); window.external.Results(JSON.stringify(" + expression + "));") {
            handler += c == '&' ? "&amp;" : c == '"' ? "&quot;" : c == '<' ? "&lt;" : std::string(1, c);
        }
        Json::Value arguments(Json::arrayValue);
        arguments.append("probe");
        arguments.append("<img src=\"talvik-res:///chat/probe\" onerror=\"" + handler + "\">");
        const std::size_t before = m_ui.OnUi([&] { return m_answers.size(); });
        m_ui.OnUi([&] { m_page->CallFunction("appendNewMsg", arguments); });
        EXPECT_TRUE(InTime([&] { return m_answers.size() > before; })) << expression;
        return m_ui.OnUi([&] { return m_answers.size() > before ? m_answers[before] : std::string(); });
    }
    Json::Value AskJson(const std::string& expression) {
        Json::Value value;
        EXPECT_TRUE(ParseJson(Ask(expression), value)) << expression;
        return value;
    }

    // The screen's point at (x, y) of the page's viewport, at its zoom of 100 %.
    POINT OnScreen(int x, int y) {
        const RECT view = WindowRect(m_page->Window());
        return {view.left + x, view.top + y};
    }
    // The middle of the element the selector finds, on the screen.
    POINT MiddleOf(const std::string& selector) {
        const Json::Value rect = AskJson("(function () { var r = document.querySelector('" + selector +
                                         "').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()");
        return OnScreen(rect[0].asInt() + rect[2].asInt() / 2, rect[1].asInt() + rect[3].asInt() / 2);
    }
    void Click(POINT at, unsigned button = 1) {
        m_user->Move(at.x, at.y);
        m_user->Button(button, true);
        m_user->Button(button, false);
    }

    std::size_t Heartbeats() { return m_client.Calls<&CClient::ChatHeartbeat>(); }
    // Asks the expression again until it gives `expected` (a text).
    bool AnswersInTime(const std::string& expression, const std::string& expected) {
        return test::Eventually([&] { return AskJson(expression).asString() == expected; }, kEngineMs);
    }

    std::unique_ptr<X11Presenter> m_presenter;
    std::unique_ptr<test::WindowManagerStandIn> m_manager;
    std::unique_ptr<test::XTestClient> m_user;
    IWebView* m_page = nullptr;
    std::vector<std::string> m_answers;
    std::vector<Navigation> m_navigations;
    std::vector<std::vector<std::string>> m_menus;
    std::vector<std::string> m_documents;
};

// The page shows other users' texts: whatever it holds, it keeps to itself. A right click on its text shows no
// menu (over a selection the copy items do); a "#" link and a script's change of location leave the page where it
// is and open nothing, nor does a new window; a call through the channel of a frame inside the page reaches nothing,
// while the page's own call does.
TEST_F(ChatWindowInWebKit, ThePageKeepsToItselfUnderRightClicksLinksScriptsAndFrames) {
    Store({Text(m_bob, L"hello alice, how are you today")});
    ASSERT_NO_FATAL_FAILURE(OpenBob());
    const std::string page = AskJson("location.href").asString();
    Ask("window.marker = 'kept'");
    const std::size_t popups = m_manager->ShownPopups().size();

    const POINT text = MiddleOf(".content p");
    Click(text, 3);
    ASSERT_TRUE(InTime([&] { return m_menus.size() == 1; })) << "the engine asked for its menu";
    EXPECT_EQ(m_menus[0], std::vector<std::string>{});
    Ask("0");  // the page answered after the click: a menu would be shown by now
    EXPECT_EQ(m_manager->ShownPopups().size(), popups) << "no menu over plain text";
    Ask("getSelection().selectAllChildren(document.querySelector('.content p'))");
    Click(text, 3);
    ASSERT_TRUE(InTime([&] { return m_menus.size() == 2; })) << "no menu held the click";
    EXPECT_NE(std::find(m_menus[1].begin(), m_menus[1].end(), "copy"), m_menus[1].end());
    EXPECT_TRUE(test::Eventually([&] { return m_manager->ShownPopups().size() == popups + 1; }, kEngineMs))
        << "the copy menu over the selection";
    m_user->Tap(XK_Escape);
    EXPECT_TRUE(test::Eventually([&] { return m_manager->ShownPopups().size() == popups; }, kEngineMs));

    const std::size_t before = m_ui.OnUi([&] { return m_navigations.size(); });
    Ask("document.body.insertAdjacentHTML('beforeend', '<a id=\"hash\" href=\"#\">top</a>')");
    Ask("document.getElementById('hash').click()");
    Ask("location.href = 'https://example.com/elsewhere'");
    Ask("window.open('https://example.com/window')");
    ASSERT_TRUE(InTime([&] { return m_navigations.size() >= before + 3; }));
    const std::vector<Navigation> asked(m_navigations.begin() + static_cast<std::ptrdiff_t>(before),
                                        m_navigations.end());
    EXPECT_EQ(asked[0].uri, page + "#");
    EXPECT_TRUE(asked[0].allowed) << "the move within the page";
    EXPECT_EQ(asked[1].uri, "https://example.com/elsewhere");
    EXPECT_FALSE(asked[1].allowed);
    EXPECT_EQ(asked[2].uri, "https://example.com/window");
    EXPECT_TRUE(asked[2].newWindow);
    EXPECT_FALSE(asked[2].allowed);

    const std::string frame =
        Ask("(function () {"
            "  var frame = document.createElement('iframe');"
            "  document.body.appendChild(frame);"
            "  var webkit = frame.contentWindow.webkit;"
            "  var channel = webkit && webkit.messageHandlers && webkit.messageHandlers.talvik;"
            "  if (!channel) { return 'no channel'; }"
            "  channel.postMessage(JSON.stringify("
            "      {method: 'OpenEmbeddedLink', arguments: ['https://frame.example/']}));"
            "  return 'posted';"
            "})()");
    Ask("window.external.OpenEmbeddedLink('https://page.example/')");
    ASSERT_TRUE(InTime([&] { return !m_opened.empty(); }));
    EXPECT_EQ(m_opened, std::vector<std::wstring>{L"https://page.example/"}) << "the frame: " << frame;

    EXPECT_EQ(AskJson("location.href.split('#')[0]").asString(), page) << "the same page";
    EXPECT_EQ(AskJson("window.marker").asString(), "kept") << "never loaded again";
    EXPECT_EQ(m_documents.size(), 2u) << "about:blank and the page";
}

// The window manager's close only hides the window, whose view keeps its page, with what a script left there and its
// heartbeat, until it is shown again. Ctrl with the wheel over the page steps its zoom by 10 %, which the window
// stores with its layout as it goes.
TEST_F(ChatWindowInWebKit, ClosedByTheWindowManagerTheWindowKeepsItsPageAndItsWheelZoomIsStored) {
    ASSERT_NO_FATAL_FAILURE(OpenBob());
    Ask("window.marker = 'kept'");
    const unsigned long shown = m_ui.OnUi([&] { return PresentedXWindow(m_window); });
    ASSERT_NE(shown, 0u);
    m_manager->Close(shown);
    ASSERT_TRUE(InTime([&] { return !IsWindowVisible(m_window); }));
    EXPECT_TRUE(m_ui.OnUi([&] { return IsWindow(m_window); })) << "hidden, not destroyed";
    EXPECT_TRUE(test::Eventually([&] { return !m_manager->Viewable(shown); }, kEngineMs));

    m_ui.OnUi([&] { ShowWindow(m_window, SW_SHOW); });
    const std::size_t beats = Heartbeats();
    EXPECT_EQ(AskJson("window.marker").asString(), "kept");
    EXPECT_TRUE(InTime([&] { return Heartbeats() > beats; })) << "the page beats on";
    EXPECT_EQ(m_documents.size(), 2u) << "not loaded again";

    const POINT middle = MiddleOf("body");
    m_user->Move(middle.x, middle.y);
    m_user->Key(XK_Control_L, true);
    // Down (towards the user) once, then up three times: 120 % only at the end.
    for (const unsigned button : {5u, 4u, 4u, 4u}) {
        m_user->Button(button, true);
        m_user->Button(button, false);
    }
    m_user->Key(XK_Control_L, false);
    ASSERT_TRUE(InTime([&] { return m_page->Zoom() == 120; })) << m_ui.OnUi([&] { return m_page->Zoom(); });
    EXPECT_EQ(m_ui.OnUi([&] { return Dialog().GetZoom(); }), 120);

    m_ui.OnUi([&] {
        m_page = nullptr;
        SendMessage(m_window, WM_COMMAND, CTextingDialog::kDestroyFirst, 0);
    });
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t split = 0;
    std::int32_t zoom = 0;
    ASSERT_TRUE(m_settings->GetConversationLayout(width, height, split, zoom));
    EXPECT_EQ(zoom, 120);
    EXPECT_EQ(width, kWindow.right - kWindow.left);
}

// The page follows the history: alice's text sent to bob shows the pending icon until his receipt, and bob's voice
// message plays from its button on the page (clicked as the user does), which shows stop while it plays.
TEST_F(ChatWindowInWebKit, ASentTextIsPendingUntilBobsReceiptAndHisVoiceMessagePlaysFromItsButton) {
    std::vector<std::string> played;
    m_client.On<&CClient::PlayStoredMessage>([&](const std::shared_ptr<MESSAGING::CMessageIn>& message) {
        const auto replay = std::dynamic_pointer_cast<CMessageFromHistory>(message);
        played.push_back(replay && replay->GetPlayedItem() ? replay->GetPlayedItem()->GetHistoryId() : "?");
        return true;
    });
    const auto voice = Voice();
    const auto sent = Text(m_bob, L"to bob", false);
    ASSERT_NO_FATAL_FAILURE(OpenBob());
    Store({sent});
    const std::string receipt = "document.getElementById('" + sent->GetHistoryId() + "_arr').className";
    EXPECT_EQ(AskJson(receipt).asString(), "ts_out_pending_icon");
    std::thread([&] { m_history->UpdateDeliveryStatus(m_bob, sent->GetUniqueServerId(), 0, false, 16); }).join();
    EXPECT_TRUE(AnswersInTime(receipt, "ts_out_icon"));

    const std::string button = voice->GetHistoryId() + "_pb";
    const std::string state = "document.getElementById('" + button + "').className";
    EXPECT_EQ(AskJson(state).asString(), "btn_play_audio");
    Click(MiddleOf("[id=\"" + button + "\"]"));
    ASSERT_TRUE(InTime([&] { return !played.empty(); })) << "the click asked for the replay";
    EXPECT_EQ(played, std::vector<std::string>{voice->GetHistoryId()});
    EXPECT_TRUE(AnswersInTime(state, "btn_stop_audio"));
    const auto forwarder = m_ui.OnUi([&] { return Dialog().GetEndForwarder(); });
    ASSERT_TRUE(forwarder);
    std::thread([&] { forwarder->OnPlayed(); }).join();
    EXPECT_TRUE(AnswersInTime(state, "btn_play_audio")) << "played to its end";
}

// Over a real history of a thousand messages, thirty of them in one second at a page's edge, the page opens with the
// newest 25 and the link; "Load more messages" clicked shows each older page above, until all thousand stand once
// each, in the order they were stored, and the next click takes the link away.
TEST_F(ChatWindowInWebKit, LoadMoreMessagesShowsEachOfAThousandOnceInOrderAndThenGoes) {
    const std::vector<std::string> ids = StoreThousandTexts();
    ASSERT_NO_FATAL_FAILURE(OpenBob());
    const std::string state =
        "[document.querySelectorAll('.message').length, document.getElementById('get_some') !== null]";
    Json::Value now = AskJson(state);
    EXPECT_EQ(now[0].asInt(), 25);
    EXPECT_TRUE(now[1].asBool()) << "the link";
    int clicks = 0;
    while (clicks < 50 && now[1].asBool()) {
        const Json::Value before = now;
        Ask("document.querySelector('#get_some a').click()");
        ++clicks;
        ASSERT_TRUE(test::Eventually([&] { return (now = AskJson(state)) != before; }, kEngineMs))
            << "click " << clicks;
    }
    EXPECT_EQ(clicks, 40);
    Json::Value order(Json::arrayValue);
    for (const std::string& id : ids) {
        order.append(id);
    }
    EXPECT_EQ(AskJson("Array.from(document.querySelectorAll('.message')).map(function (m) { return m.id; })"), order);
    EXPECT_EQ(m_documents.size(), 2u) << "the page was never built again";
}

}  // namespace
