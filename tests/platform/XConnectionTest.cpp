#include "platform/input/XConnection.h"

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros (None) would clash with.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/VirtualTime.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using plat::detail::XConnection;

class XConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_display.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        m_connection = XConnection::Acquire();
        ASSERT_NE(m_connection, nullptr);
    }

    // Whether a task given now runs on the calling thread, which it does once the connection's thread waits.
    bool RunsHere() {
        auto ranOn = std::make_shared<std::atomic<std::thread::id>>();
        m_connection->RunOrPost([ranOn](Display*) { ranOn->store(std::this_thread::get_id()); });
        return ranOn->load() == std::this_thread::get_id();
    }

    test::XvfbDisplay m_display;
    std::shared_ptr<XConnection> m_connection;
};

TEST_F(XConnectionTest, ATaskRunsOnItsCallersThreadOnlyWhileTheConnectionIsIdleAndKeepsItsPlace) {
    EXPECT_TRUE(test::Eventually([&] { return RunsHere(); }));

    // While the connection's thread has its turn, tasks wait for it, in the order they came.
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](const char* name) {
        std::lock_guard lock(mutex);
        order.push_back(name);
    };
    std::promise<void> release;
    std::promise<void> holding;
    m_connection->Post([&](Display*) {
        holding.set_value();
        release.get_future().wait();
        note("holding");
    });
    holding.get_future().wait();
    m_connection->RunOrPost([&](Display*) { note("run or post"); });
    m_connection->Post([&](Display*) { note("posted"); });
    std::thread waiting([&] { m_connection->Run([&](Display*) { note("run"); }); });
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty());
    }
    release.set_value();
    waiting.join();
    EXPECT_EQ(order, (std::vector<std::string>{"holding", "run or post", "posted", "run"}));
    EXPECT_TRUE(test::Eventually([&] { return RunsHere(); }));
}

TEST_F(XConnectionTest, EventsReadInACallersTaskReachTheHandlersOnTheConnectionsThread) {
    const std::thread::id caller = std::this_thread::get_id();
    Window window = 0;
    m_connection->Run([&](Display* display) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
    });
    std::atomic<int> heard{0};
    std::atomic<bool> heardOnCaller{false};
    const int handler = m_connection->AddHandler([&](Display*, XEvent& event) {
        if (event.type == PropertyNotify && event.xproperty.window == window) {
            heardOnCaller = heardOnCaller || std::this_thread::get_id() == caller;
            ++heard;
        }
    });

    // The notice comes with the reply the caller's sync reads, and so waits in Xlib's queue, not on the socket.
    int changes = 0;
    bool ranHere = false;
    EXPECT_TRUE(test::Eventually([&] {
        m_connection->Run([&](Display* display) {
            const unsigned char value = 1;
            XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, &value, 1);
            ranHere = std::this_thread::get_id() == caller;
        });
        ++changes;
        return ranHere;
    }));
    EXPECT_TRUE(test::Eventually([&] { return heard.load() == changes; }));
    EXPECT_FALSE(heardOnCaller.load());

    m_connection->RemoveHandler(handler);
    m_connection->Run([&](Display* display) { XDestroyWindow(display, window); });
}

// Another client's changes come on the socket unasked: during a caller's task that waits for the server, while the
// connection's thread does not watch the socket, and after it, when nothing of this process reads the connection.
TEST_F(XConnectionTest, EventsThatComeDuringOrAfterACallersTaskReachTheHandlers) {
    const std::thread::id caller = std::this_thread::get_id();
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    Window window = 0;
    m_connection->Run([&](Display* display) {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
    });
    std::atomic<int> heard{0};
    const int handler = m_connection->AddHandler([&](Display*, XEvent& event) {
        if (event.type == PropertyNotify && event.xproperty.window == window) {
            ++heard;
        }
    });
    auto changeFromOther = [&] {
        const unsigned char value = 1;
        XChangeProperty(other, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, &value, 1);
        XSync(other, False);
    };

    int changes = 0;
    bool ranHere = false;
    EXPECT_TRUE(test::Eventually([&] {
        m_connection->Run([&](Display*) {
            changeFromOther();
            ranHere = std::this_thread::get_id() == caller;
        });
        ++changes;
        return ranHere;
    }));
    EXPECT_TRUE(test::Eventually([&] { return heard.load() == changes; }));
    changeFromOther();
    EXPECT_TRUE(test::Eventually([&] { return heard.load() == changes + 1; }));

    m_connection->RemoveHandler(handler);
    m_connection->Run([&](Display* display) { XDestroyWindow(display, window); });
    XCloseDisplay(other);
}

}  // namespace
