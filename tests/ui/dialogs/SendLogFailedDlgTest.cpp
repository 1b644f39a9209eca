/*
 * Checks the dialog shown when a problem report could not be sent: its texts, its links and the
 * button it ends with. A click on a link goes through LinkPoint, which finds the link's place on
 * the UI side, and its effect is read from the recorded processes, the clipboard or the balloon.
 * The recorder stands in for starting programs and can be told to fail, which leads the address
 * link to the clipboard instead. Time is moved on with RunFor to follow the balloon's five
 * seconds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/input/VirtualKeys.h"
#include "platform/system/Process.h"
#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/dialogs/LinkPoint.h"
#include "tests/ui/dialogs/ModalDialogFixture.h"
#include "ui/dialogs/report/CSendLogFailedDlg.h"

namespace {

using namespace plat;

constexpr int kTitle = 1061;
constexpr int kSendLogFailedDlgDescription = 1028;
constexpr const wchar_t* kAddress = L"support@talvik.example";

class SendLogFailedDlgTest : public test::ModalDialogFixture {
protected:
    HWND Run(const std::wstring& path) { return Open<CSendLogFailedDlg>(path); }
    // The middle of the first word of the link to `target`, in the description's client coordinates.
    POINT LinkPoint(HWND dialog, const std::wstring& target) {
        const auto point =
            m_ui.OnUi([&] { return test::LinkPoint(GetDlgItem(dialog, kSendLogFailedDlgDescription), target); });
        EXPECT_TRUE(point) << "no link to that target shows";
        // A missing link fails the test through the line above but does not stop it, so some point
        // must still be returned.
        return point.value_or(POINT{0, 0});
    }
    void ClickLink(HWND dialog, const std::wstring& target) {
        m_ui.Click(m_ui.Item(dialog, kSendLogFailedDlgDescription), LinkPoint(dialog, target));
    }
    // The balloon's text and its top-left corner on the screen; no text when none shows.
    struct Balloon {
        std::wstring text;
        POINT at{};
    };
    Balloon ShownBalloon(HWND dialog) {
        return m_ui.OnUi([&] {
            // The balloon is a window of its own beside the dialog, not a child, so the walk goes
            // over the dialog's siblings from the first one and takes the first visible tooltip.
            for (HWND hwnd = GetWindow(dialog, GW_HWNDFIRST); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
                std::wstring name;
                GetClassName(hwnd, &name);
                if (name == TOOLTIPS_CLASS && IsWindowVisible(hwnd)) {
                    RECT rect;
                    GetWindowRect(hwnd, &rect);
                    return Balloon{GetWindowText(hwnd), {rect.left, rect.top}};
                }
            }
            return Balloon{};
        });
    }
    POINT Pointer() {
        return m_ui.OnUi([] { return GetCursorPos(); });
    }
};

TEST_F(SendLogFailedDlgTest, ItTellsWhereTheCopyLiesAndEndsWithTheButtonPressed) {
    // Both endings are tried, each on a newly opened dialog.
    for (const int button : {IDOK, IDCANCEL}) {
        const HWND hwnd = Run(L"/home/ann/Documents/talvik-report.txt");
        EXPECT_EQ(m_ui.Text(hwnd), L"Failed to send the problem report");
        EXPECT_EQ(m_ui.Text(hwnd, kTitle), L"Failed to send the problem report");
        // The expected text carries no markup, although parts of it are links with the targets
        // documents, file and email.
        EXPECT_EQ(m_ui.Text(hwnd, kSendLogFailedDlgDescription),
                  L"There was an error while trying to deliver your problem report. A copy of the report was saved to "
                  L"Documents folder on your computer. Please try again or email talvik-report.txt to "
                  L"support@talvik.example");
        EXPECT_EQ(m_ui.Text(hwnd, IDOK), L"Retry");
        EXPECT_EQ(m_ui.Text(hwnd, IDCANCEL), L"Close");
        m_ui.Click(hwnd, button);
        EXPECT_EQ(Result(), button);
    }
}

TEST_F(SendLogFailedDlgTest, TheFolderLinksOpenTheCopysFolderAndAFolderThatIsGoneNothing) {
    test::TempFolder folder;
    const std::wstring path = (folder.Path() / "report.txt").wstring();
    // Both links are expected to open the folder that holds the report, not the report itself.
    const std::string expected = folder.Path().string();
    ScopedProcessRecorder recorder;
    const HWND hwnd = Run(path);
    ClickLink(hwnd, L"documents");
    ClickLink(hwnd, L"file");
    const auto started = recorder.Started();
    // An assertion, so that the loop below cannot pass by having too few entries to look at.
    ASSERT_EQ(started.size(), 2u);
    for (const auto& argv : started) {
        EXPECT_EQ(argv, (std::vector<std::string>{"/usr/bin/xdg-open", expected}));
    }
    m_ui.Press(VK_ESCAPE);
    Result();

    // The folder does not exist here, so the count of started programs must stay at the two from
    // the first dialog.
    const HWND gone = Run(L"/nonexistent/talvik/report.txt");
    ClickLink(gone, L"documents");
    ClickLink(gone, L"file");
    EXPECT_EQ(recorder.Started().size(), 2u);
    EXPECT_EQ(m_client.Log().Count(L"OpenLocalFolder"), 2u);
    m_ui.Press(VK_ESCAPE);
    Result();
}

TEST_F(SendLogFailedDlgTest, AMailProgramThatTakesTheAddressLeavesNothingElseToDo) {
    ScopedProcessRecorder recorder;
    const HWND hwnd = Run(L"/home/ann/Documents/report.txt");
    // A known text goes on the clipboard first; if the address were copied although the mail
    // program started, it would be replaced.
    m_ui.OnUi([&] { PutClipboardText(nullptr, L"kept"); });
    ClickLink(hwnd, L"email");
    EXPECT_EQ(recorder.Started(),
              (std::vector<std::vector<std::string>>{{"/usr/bin/xdg-email", "mailto:support@talvik.example"}}));
    EXPECT_EQ(ClipboardText(), std::optional<std::wstring>(L"kept"));
    EXPECT_TRUE(ShownBalloon(hwnd).text.empty());
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Result(), IDCANCEL);
}

TEST_F(SendLogFailedDlgTest, WithoutAMailProgramTheAddressGoesOnTheClipboardWithABalloonForFiveSeconds) {
    ScopedProcessRecorder recorder;
    // Starting a program now reports failure, as when no mail program is there.
    recorder.SetResult(false);
    const HWND hwnd = Run(L"/home/ann/Documents/report.txt");
    EXPECT_TRUE(ShownBalloon(hwnd).text.empty());
    ClickLink(hwnd, L"email");
    EXPECT_EQ(ClipboardText(), std::optional<std::wstring>(kAddress));
    // Read after the click, since the click is what moved the pointer; the balloon's corner is
    // expected 20 pixels below it.
    POINT pointer = Pointer();
    Balloon balloon = ShownBalloon(hwnd);
    EXPECT_EQ(balloon.text, L"Address copied to clipboard");
    EXPECT_EQ(balloon.at.x, pointer.x);
    EXPECT_EQ(balloon.at.y, pointer.y + 20);

    m_ui.RunFor(3000);
    // Overwrites the address, so that finding it again proves the second click copied it anew.
    m_ui.OnUi([&] { PutClipboardText(nullptr, L"something else"); });
    // One pixel off the first click, still on the link, so the balloon has to move to the new
    // pointer position.
    m_ui.Click(m_ui.Item(hwnd, kSendLogFailedDlgDescription),
               {LinkPoint(hwnd, L"email").x + 1, LinkPoint(hwnd, L"email").y + 1});
    EXPECT_EQ(ClipboardText(), std::optional<std::wstring>(kAddress));
    pointer = Pointer();
    balloon = ShownBalloon(hwnd);
    EXPECT_EQ(balloon.at.x, pointer.x);
    EXPECT_EQ(balloon.at.y, pointer.y + 20);
    // By now 7900 ms have passed since the first click but 4900 since the second, so a timer left
    // from the first would have hidden the balloon.
    m_ui.RunFor(4900);  // the second click started the five seconds again
    EXPECT_EQ(ShownBalloon(hwnd).text, L"Address copied to clipboard");
    // That makes 5100 ms since the second click, just past the limit.
    m_ui.RunFor(200);
    EXPECT_TRUE(ShownBalloon(hwnd).text.empty());

    ClickLink(hwnd, L"email");
    EXPECT_FALSE(ShownBalloon(hwnd).text.empty());
    m_ui.Click(hwnd, IDCANCEL);
    EXPECT_TRUE(ShownBalloon(hwnd).text.empty());
    EXPECT_EQ(Result(), IDCANCEL);
}

TEST_F(SendLogFailedDlgTest, AClipboardHeldElsewhereShowsNoBalloon) {
    ScopedProcessRecorder recorder;
    recorder.SetResult(false);
    const HWND hwnd = Run(L"/home/ann/Documents/report.txt");
    std::promise<void> release;
    std::promise<void> held;
    // The clipboard belongs to whoever opened it, so another thread opens it, holds it during the
    // click and closes it itself.
    std::thread holder([&] {
        OpenClipboard(nullptr);
        held.set_value();
        release.get_future().wait();
        CloseClipboard();
    });
    // Waits until the clipboard is really held; otherwise the click could get there first and
    // succeed.
    held.get_future().wait();
    ClickLink(hwnd, L"email");
    EXPECT_TRUE(ShownBalloon(hwnd).text.empty());
    // Runs past the five seconds with the clipboard still held, and the dialog must still answer
    // Escape afterwards.
    m_ui.RunFor(6000);
    // Has to come before the join, because the holder waits for it and the join would not return.
    release.set_value();
    holder.join();
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Result(), IDCANCEL);
}

}  // namespace
