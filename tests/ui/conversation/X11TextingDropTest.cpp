/*
 * Drags a picture file from a separate XDND source onto the chat window shown on a virtual X
 * display, and checks what the source is told and what the client is asked to send. The setup
 * starts the presenter, opens a conversation and waits until the input box answers as a drop
 * target. One drop on the input box must share the file; the same drop on the page must not.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/X11Presenter.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XdndSource.h"
#include "tests/support/XvfbDisplay.h"
#include "tests/ui/conversation/TextingDialogFixture.h"

namespace {

using namespace plat;

// The chat window on a display, where another program drags a picture file onto it. Real time: the source and
// the X server answer on their own, so every wait is on what they tell.
class X11TextingDropTest : public ::testing::Test, protected conversation_test::TextingDialogFixture {
protected:
    X11TextingDropTest() : m_display(800, 600) {}

    void SetUp() override {
        if (!m_display.IsRunning()) {
            // Without the display server the test is skipped, and the rest of the setup does not
            // run. TearDown then resets pointers that are still null.
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        m_presenter = X11Presenter::Start();
        ASSERT_TRUE(m_presenter);
        m_source = std::make_unique<test::XdndSource>();
        ASSERT_TRUE(m_source->IsOpen());
        m_bob = Contact(L"bob");
        Open(m_bob);
        m_ui.OnUi([&] { SetWindowPos(m_window, nullptr, 50, 50, 500, 400, SWP_NOZORDER); });
        // The window reaches the X server some time after it is moved. A version other than 0 at
        // that point tells that the source can now find a drop target there.
        ASSERT_TRUE(test::Eventually([&] { return m_source->VersionAt(Centre(m_dialog->GetInputBox())) != 0; }));
    }

    void TearDown() override {
        // The source goes first, then the presenter, both while the display is still running.
        m_source.reset();
        m_presenter.reset();
    }

    POINT Centre(HWND control) {
        const RECT rect = WindowRect(control);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    test::XdndSource::Outcome DropPicture(POINT at) {
        // Two positions, 3 pixels apart, so the outcome holds two answers, one for each. The file
        // name has a space and a capital extension to test the way through the URI and back to a
        // path.
        m_source->Drag({{"text/uri-list", test::XdndSource::FileUri("/home/alice/Cat Photo.PNG") + "\r\n"}},
                       {{at.x + 3, at.y}, at});
        std::optional<test::XdndSource::Outcome> outcome;
        EXPECT_TRUE(test::Eventually([&] { return (outcome = m_source->Result()).has_value(); }));
        // A failed wait does not end the test, so an empty outcome is returned and the comparisons
        // after it fail without reading a missing value.
        return outcome.value_or(test::XdndSource::Outcome{});
    }

    test::XvfbDisplay m_display;
    std::unique_ptr<X11Presenter> m_presenter;
    std::unique_ptr<test::XdndSource> m_source;
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
};

TEST_F(X11TextingDropTest, APictureFileDroppedOnTheInputBoxIsSharedWithTheContact) {
    const test::XdndSource::Outcome outcome = DropPicture(Centre(m_dialog->GetInputBox()));
    EXPECT_EQ(outcome.accepted, (std::vector<bool>{true, true}));
    // An image file is offered as a link action at both positions.
    EXPECT_EQ(outcome.actions, (std::vector<std::string>{"XdndActionLink", "XdndActionLink"}));
    EXPECT_TRUE(outcome.dropAccepted.has_value()) << "the source hears the drop's end";
    ASSERT_EQ(m_client.Calls<&CClient::SendImage>(), 1u);
    const auto [recipients, path] = m_client.LastArgs<&CClient::SendImage>();
    ASSERT_EQ(recipients.size(), 1u);
    EXPECT_EQ(recipients[0], m_bob);
    EXPECT_EQ(path, L"/home/alice/Cat Photo.PNG");
}

// The page takes no drops: the same drop there shares nothing.
TEST_F(X11TextingDropTest, ThePictureDroppedOnThePageIsRefused) {
    const test::XdndSource::Outcome outcome = DropPicture(Centre(View().Window()));
    // The page lies in a window that does speak the protocol, so the refusal is the target's
    // answer and not the lack of one.
    EXPECT_EQ(outcome.version, 5);
    EXPECT_EQ(outcome.accepted, (std::vector<bool>{false, false}));
    EXPECT_EQ(outcome.dropAccepted, false);
    EXPECT_EQ(m_client.Calls<&CClient::SendImage>(), 0u);
}

}  // namespace
