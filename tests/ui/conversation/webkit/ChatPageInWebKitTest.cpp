/*
 * Runs the composed chat page in a real web view and checks the traffic both ways. Ask calls a
 * function of the page and runs the message queue until the page hands its answer back through the
 * external method Results. The page's calls to the program's other methods are recorded with their
 * arguments, for tests to compare. Callbacks arrive while the queue is pumped, so a test that
 * waits has to keep pumping. The picture, the view's events and the external methods must be in
 * place before the document is loaded.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/Services.h"
#include "history/CGallery.h"
#include "platform/system/Json.h"
#include "platform/system/Resources.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/X11Presenter.h"
#include "platform/webview/CreateWebView.h"
#include "tests/platform/webview/WebViewDisplay.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/conversation/ChatContract.h"
#include "ui/conversation/chat/ChatResource.h"

namespace {

using conversation_test::Compact;
using namespace plat;

constexpr RECT kView{0, 0, 560, 400};  // wider than the page's narrow layout

// Handles what is queued and returns without waiting for more, so callers repeat it until their
// condition holds.
void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Runs the queue, which runs GLib's loop, until `done` holds; the web engine's processes take their time to start.
bool Until(const std::function<bool()>& done) {
    // Pumps before each check, because the state that `done` looks at changes in callbacks run by
    // the queue. Gives up after 60 seconds and returns false.
    return test::Eventually(
        [&] {
            Pump();
            return done();
        },
        60000);
}

Json::Value Array(std::initializer_list<Json::Value> items) {
    // Typed as an array from the start, so an empty list gives [] and not null.
    Json::Value array(Json::arrayValue);
    for (const auto& item : items) {
        array.append(item);
    }
    return array;
}

// The contract script on a composed page in the web view of a frame on the display: the page's addresses are
// answered as the chat window answers them (its images, and the picture of the image message kept in a gallery),
// and window.external is the program's, with the six methods of the page and one that takes the test's answers.
class ChatPageInWebKitTest : public ::testing::Test, protected conversation_test::ChatContract {
protected:
    // Each method's name with the number of arguments it takes; a page that calls StartPlayback
    // with none gets an exception.
    static constexpr std::pair<const char*, std::size_t> kMethods[] = {
        {"StartPlayback", 1}, {"RequestInteractive", 2}, {"StopPlayback", 0},
        {"LoadNextPage", 0},  {"OpenEmbeddedLink", 1},   {"HeartBeat", 0}};

    void SetUp() override {
        if (!test::WebViewDisplay::Get().IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        // Static, since a window class can be registered only once under its name while SetUp runs
        // for each test.
        static const bool registered = [] {
            WNDCLASS windowClass;
            windowClass.lpfnWndProc = DefWindowProc;
            windowClass.lpszClassName = L"TalvikChatFrame";
            return RegisterClass(&windowClass);
        }();
        ASSERT_TRUE(registered);
        m_page = Page(conversation_test::ReadScript("RecordingChannel.js"),
                      conversation_test::ReadScript("WebKitDriver.js"));
        // Saved before the page loads, so that the gallery can answer when the page asks for the
        // picture.
        KeepPicture();
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        m_frame = CreateWindowEx(0, L"TalvikChatFrame", L"Chat", WS_POPUP | WS_VISIBLE, 10, 10, 600, 440, nullptr, 0,
                                 nullptr);
        WebViewEvents events;
        events.documentComplete = [this](const std::string& uri) { m_completed.push_back(uri); };
        events.resource =
            conversation::ChatResourceResolver({[this](const std::string& id) { return Find(id); }, m_gallery.get()});
        m_view = CreateWebView(m_frame, kView, events);
        ASSERT_TRUE(m_view);
        for (const auto& [name, parameters] : kMethods) {
            // Registered before LoadDocument, so the page's script finds the methods when it first
            // runs.
            ASSERT_TRUE(m_view->AddExternalMethod(name, parameters, [this, name](const Json::Value& arguments) {
                m_external.emplace_back(name, arguments);
            }));
        }
        ASSERT_TRUE(m_view->AddExternalMethod(
            "Results", 1, [this](const Json::Value& arguments) { m_answers.push_back(arguments[0].asString()); }));
        m_view->LoadDocument(m_page);
        ASSERT_TRUE(Until([&] { return !m_completed.empty(); }));
    }

    // Takes things down in reverse: the view before the frame it lives in, the presenter after
    // both, then the messages left over, so that none wait for the next test. It also runs when
    // SetUp skipped or stopped early, hence the check of the frame.
    void TearDown() override {
        m_view.reset();
        if (m_frame) {
            DestroyWindow(m_frame);
        }
        m_presenter.reset();
        Pump();
    }

    // The picture of the image message is the program's PNG 900, 20 pixels wide.
    void KeepPicture() {
        const auto image = std::dynamic_pointer_cast<CHistoryItemImage>(m_items.at("image"));
        const auto png = LoadResourceBytes("PNG", 900);
        ASSERT_TRUE(image && png);
        // Both sets of bytes get the same picture, so the page measures 20 pixels whichever one is
        // served.
        image->Bytes(true) = std::string(png->begin(), png->end());
        image->Bytes(false) = image->Bytes(true);
        ASSERT_TRUE(m_gallery->SaveImageFiles(*image));
    }

    // The items are keyed by the test's own names, such as "image", but the page's addresses carry
    // history ids, so this searches by id. An unknown id gives null.
    std::shared_ptr<CHistoryItem> Find(const std::string& historyId) const {
        for (const auto& [name, item] : m_items) {
            if (item->GetHistoryId() == historyId) {
                return item;
            }
        }
        return nullptr;
    }

    // What the page's `function` answers.
    Json::Value Ask(const std::string& function, const Json::Value& arguments = Json::Value(Json::arrayValue)) {
        // The answer comes later, through the queue, so a new one is known by the count having
        // grown. After a timeout the && keeps an older answer from being parsed: the failure is
        // recorded and a null value returned.
        const std::size_t before = m_answers.size();
        m_view->CallFunction(function, arguments);
        Json::Value answer;
        EXPECT_TRUE(Until([&] { return m_answers.size() > before; })) << function;
        EXPECT_TRUE(m_answers.size() > before && ParseJson(m_answers.back(), answer)) << function;
        return answer;
    }

    // The arguments of each call of that method, in the order the calls came in.
    std::vector<Json::Value> ExternalCallsOf(const std::string& name) const {
        std::vector<Json::Value> calls;
        for (const auto& [method, arguments] : m_external) {
            if (method == name) {
                calls.push_back(arguments);
            }
        }
        return calls;
    }

    // Declared before the gallery, which takes this folder's path when it is built and is
    // destroyed first.
    test::TempFolder m_settings;
    std::shared_ptr<CGallery> m_gallery =
        std::make_shared<CGallery>(nullptr, m_settings.Path().wstring(), commands::Services{});
    std::string m_page;
    std::unique_ptr<X11Presenter> m_presenter;
    HWND m_frame = nullptr;
    std::unique_ptr<IWebView> m_view;
    std::vector<std::string> m_completed;
    std::vector<std::pair<std::string, Json::Value>> m_external;
    std::vector<std::string> m_answers;
};

TEST_F(ChatPageInWebKitTest, ThePageLoadsUnderTheSchemeWithItsImagesAndTheSharedPicture) {
    EXPECT_TRUE(m_completed.back().starts_with("talvik-res:///document/"));
    EXPECT_EQ(Ask("report")["base"].asString(), m_completed.back());
    const std::string image = m_ids.at("image");
    // Six addresses that name a picture, then four that must not: an unknown id, a path with
    // escaped slashes, a path that climbs with dots, and the right id with one more segment.
    const Json::Value sources =
        Array({"talvik-res:///chat/900.png", "talvik-res:///chat/901.png", "talvik-res:///chat/902.png",
               "talvik-res:///chat/903.png", "talvik-res:///chat/904.png", "talvik-res:///chat/image/" + image,
               "talvik-res:///chat/image/unknown0", "talvik-res:///chat/image/%2Fetc%2Fpasswd",
               "talvik-res:///chat/../../etc/passwd", "talvik-res:///chat/image/" + image + "/x"});
    // The function takes one argument, the whole list, hence the array within an array. The result
    // keeps the order of the list, with -1 where no picture came.
    EXPECT_EQ(Compact(Ask("pictureWidths", Array({sources}))), "[20,20,20,20,40,20,-1,-1,-1,-1]");
}

TEST_F(ChatPageInWebKitTest, TheContractPassesAsInChromium) {
    const Json::Value published = Ask("report");
    for (const auto& c : conversation_test::ContractCases()) {
        // This case needs a narrow view, and the view here is 560 wide; the test of the narrow
        // view checks the dot.
        if (std::string(c.function) != "narrowUnreadDot") {
            EXPECT_EQ(Compact(published["results"][c.function]), WithIds(c.result)) << c.function;
        }
    }
    EXPECT_EQ(Compact(published["results"]["literalTexts"]), Compact(LiteralTexts()));
    EXPECT_EQ(ExternalCallsOf("StartPlayback"), std::vector<Json::Value>{Array({m_ids.at("voice")})})
        << "the page's calls reach the program";
    EXPECT_EQ(ExternalCallsOf("OpenEmbeddedLink"), std::vector<Json::Value>{Array({"https://a.example/?x=1&y=2"})});
}

TEST_F(ChatPageInWebKitTest, ANarrowViewMovesTheUnreadDot) {
    EXPECT_EQ(Ask("unreadDotTop").asString(), "34px");
    // Resizes the view and not the frame; SWP_NOMOVE makes the two zeros count for nothing. The
    // engine lays the page out in its own time, so the position is asked for again until it
    // changes.
    SetWindowPos(m_view->Window(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(Until([&] { return Ask("unreadDotTop").asString() == "46px"; }));
}

TEST_F(ChatPageInWebKitTest, StartPlaybackWithoutAnArgumentThrowsInThePageAndReachesNothing) {
    // The contract script has already made a call of its own, so the count is compared with this
    // one and not with zero.
    const std::size_t before = ExternalCallsOf("StartPlayback").size();
    EXPECT_EQ(Ask("playWithoutArgument").asString(), "threw");
    // This round trip also gives a call that did slip through time to arrive before the count is
    // taken.
    EXPECT_EQ(Ask("report")["base"].asString(), m_completed.back()) << "a later call still comes through";
    EXPECT_EQ(ExternalCallsOf("StartPlayback").size(), before);
}

// The chat window starts itself again when its page is silent for 20 s. Its close box only hides it, which takes its
// view off the display (the plug leaves the slot); the engine must keep the page's five-second timer going there.
// The engine's clock is real time, so the test waits as long as a user's hidden window would.
TEST_F(ChatPageInWebKitTest, AHiddenViewKeepsThePagesHeartbeatGoing) {
    using Clock = std::chrono::steady_clock;
    // Three times the allowed silence. Beats five seconds apart would come about twelve times in
    // it, while a timer slowed to one beat a minute would leave a gap of more than 20 s.
    constexpr auto kHidden = std::chrono::seconds(60);
    constexpr auto kSilence = std::chrono::seconds(20);
    std::size_t heard = 0;
    std::vector<Clock::time_point> beats;
    // Notes the time when the count has grown; beats that arrive within one round of the queue
    // share one entry.
    const auto listen = [&] {
        const std::size_t now = ExternalCallsOf("HeartBeat").size();
        if (now > heard) {
            heard = now;
            beats.push_back(Clock::now());
        }
    };
    // The page's timer must be running before the window is hidden, or the gap would include its
    // start.
    ASSERT_TRUE(Until([&] {
        listen();
        return !beats.empty();
    })) << "the page's first heartbeat";
    ShowWindow(m_frame, SW_HIDE);
    const Clock::time_point hidden = Clock::now();
    // Starts over from the moment of hiding, so the wait for the first hidden beat is measured
    // too.
    beats = {hidden};
    // Waits out the whole hidden time whatever beats come; the limit of 80 s lies beyond it, so
    // the clock check ends the wait.
    ASSERT_TRUE(test::Eventually(
        [&] {
            Pump();
            listen();
            return Clock::now() - hidden >= kHidden;
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(kHidden + kSilence).count()));
    // Closes the last gap. If the beats stopped after 30 s, no later beat would show it, but this
    // entry makes a gap of 30 s, which fails.
    beats.push_back(Clock::now());
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(beats[i] - beats[i - 1]);
        EXPECT_LE(gap.count(), std::chrono::milliseconds(kSilence).count()) << "silent before beat " << i;
    }
    ShowWindow(m_frame, SW_SHOW);
    // The count so far, hidden beats included, so only a beat heard after the window is shown
    // again satisfies the wait.
    const std::size_t before = heard;
    EXPECT_TRUE(Until([&] {
        listen();
        return heard > before;
    })) << "shown again, the page beats on";
}

}  // namespace
