/*
 * Exercises the clipboard in both directions between this process and a second X client on a
 * private display. Text put here is read back by the peer as raw selection replies, and text the
 * peer offers is read through the clipboard calls. Ownership changes reach the other side
 * asynchronously, so the helpers wait for each handover before a test reads anything. Put hands
 * the selection to this process, and Take starts from there and gives it to the peer.
 */
#include "platform/toolkit/clipboard/X11Clipboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/VirtualClock.h"
#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/ui/SelectionText.h"
#include "tests/support/SelectionPeer.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XvfbDisplay.h"

namespace {

using namespace plat;
using Reply = test::SelectionPeer::Reply;

// The clipboard on a display with another program. Virtual time: the wait for the other program's answer ends only
// when a test moves the clock, so a slow server fails nothing.
class X11ClipboardTexts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_display.IsRunning()) {
            // The skip returns from SetUp, but TearDown still runs, with both pointers null.
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        m_peer = std::make_unique<test::SelectionPeer>();
        ASSERT_TRUE(m_peer->IsRunning());
        m_clipboard = X11Clipboard::Start();
        ASSERT_TRUE(m_clipboard);
    }

    void TearDown() override {
        m_clipboard.reset();
        m_peer.reset();
    }

    // Puts `text` on the clipboard and waits until the display's clipboard is ours.
    void Put(const std::wstring& text) {
        ASSERT_TRUE(PutClipboardText(nullptr, text));
        // A fatal assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(test::Eventually([&] { return m_peer->OtherOwns(); }));
    }

    // The other program takes the display's clipboard from us, offering `reply` as `target`.
    void Take(const std::string& target, const Reply& reply, bool answers = true) {
        // Owning the clipboard first makes the wait below meaningful: after an earlier Take,
        // ClipboardText() would already be empty and the wait would end before the new offer was
        // noticed.
        Put(L"ours");
        m_peer->Offer(target, reply, answers);
        ASSERT_TRUE(test::Eventually([] { return !ClipboardText(); })) << "our own contents went";
    }

    // Declared first, so the virtual clock is in place before the other members are made and
    // outlives them.
    ScopedVirtualClock m_clock;
    test::XvfbDisplay m_display;
    std::unique_ptr<test::SelectionPeer> m_peer;
    std::unique_ptr<X11Clipboard> m_clipboard;
};

TEST_F(X11ClipboardTexts, TextPutHereIsOfferedToOtherProgramsAsUtf8) {
    Put(L"Grüße\r\nzwei Zeilen");
    // The CR LF put above goes out as a bare LF.
    EXPECT_EQ(m_peer->Read("UTF8_STRING"), (Reply{"UTF8_STRING", 8, "Grüße\nzwei Zeilen"}));
    EXPECT_EQ(m_peer->ReadTargets(), (std::vector<std::string>{"TARGETS", "UTF8_STRING"}));
    EXPECT_EQ(m_peer->Read("image/png"), std::nullopt) << "what we do not hold is refused";
    Put(L"");
    // Empty text is still an offer: the peer gets a reply of zero bytes, not the refusal that
    // image/png got.
    EXPECT_EQ(m_peer->Read("UTF8_STRING"), (Reply{"UTF8_STRING", 8, ""}));
}

TEST_F(X11ClipboardTexts, AnotherProgramsTextIsTakenWhenItIsTextWithinTheBound) {
    const std::string most(detail::kMaxSelectionBytes, 'a');
    // Line ends come in as CR LF, and the stray byte 0xFF becomes one U+FFFD while its neighbours
    // stay. That literal is split because \xffb would be read as a single hex escape.
    const struct {
        const char* what;
        std::string target;
        Reply reply;
        std::optional<std::wstring> text;
    } cases[] = {
        {"UTF-8", "UTF8_STRING", {"UTF8_STRING", 8, "Grüße\nzwei"}, L"Grüße\r\nzwei"},
        {"Latin-1 only", "STRING", {"STRING", 8, "caf\xe9"}, L"caf\u00e9"},
        {"ill-formed UTF-8",
         "UTF8_STRING",
         {"UTF8_STRING", 8,
          "a\xff"
          "b"},
         L"a\ufffd"
         "b"},
        {"the most we take", "UTF8_STRING", {"UTF8_STRING", 8, most}, std::wstring(most.begin(), most.end())},
        {"one byte more", "UTF8_STRING", {"UTF8_STRING", 8, most + "a"}, std::nullopt},
        {"text of another type", "UTF8_STRING", {"image/png", 8, "\x89PNG"}, std::nullopt},
        {"an incremental transfer", "UTF8_STRING", {"INCR", 8, "1234"}, std::nullopt},
        {"no text at all", "image/png", {"image/png", 8, "\x89PNG"}, std::nullopt},
    };
    for (const auto& c : cases) {
        Take(c.target, c.reply);
        EXPECT_EQ(TakeClipboardText(nullptr), c.text) << c.what;
        // The format must be reported exactly when the read gave text, so a refused or oversized
        // reply counts as no text.
        EXPECT_EQ(IsClipboardFormatAvailable(CF_UNICODETEXT), c.text.has_value()) << c.what;
    }
}

TEST_F(X11ClipboardTexts, AProgramThatDoesNotAnswerGivesNoTextOnceTheWaitIsOver) {
    Take("UTF8_STRING", {"UTF8_STRING", 8, "never sent"}, false);
    // Counted before the read starts, so that a rise can only come from a request made after this
    // point.
    const int before = m_peer->Requests();
    // The read blocks until its wait ends, so it runs on another thread while this one moves the
    // clock.
    auto read = test::CallOnLayerThread([] { return TakeClipboardText(nullptr); });
    // The other program must have let the request pass before it answers again: a late answer to it is not the test.
    ASSERT_TRUE(test::Eventually([&] { return m_peer->Requests() > before; }));
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return read.IsReady(); }, 1500));
    EXPECT_EQ(read.get(), std::nullopt);
    m_peer->Offer("UTF8_STRING", {"UTF8_STRING", 8, "now"});
    EXPECT_EQ(TakeClipboardText(nullptr), L"now") << "the next reading waits for its own answer";
}

TEST_F(X11ClipboardTexts, PuttingTextTakesTheDisplaysClipboardBack) {
    Take("UTF8_STRING", {"UTF8_STRING", 8, "theirs"});
    ASSERT_EQ(TakeClipboardText(nullptr), L"theirs");
    Put(L"ours again");
    EXPECT_EQ(m_peer->Read("UTF8_STRING"), (Reply{"UTF8_STRING", 8, "ours again"}));
    EXPECT_EQ(TakeClipboardText(nullptr), L"ours again");
}

TEST_F(X11ClipboardTexts, AClipboardStartedWhileAnotherProgramOwnsItReadsThatProgram) {
    // With our clipboard gone, the peer takes ownership unobserved; the new one must find an owner
    // whose takeover it never saw.
    m_clipboard.reset();
    m_peer->Offer("UTF8_STRING", {"UTF8_STRING", 8, "before us"});
    m_clipboard = X11Clipboard::Start();
    EXPECT_EQ(TakeClipboardText(nullptr), L"before us");
}

}  // namespace
