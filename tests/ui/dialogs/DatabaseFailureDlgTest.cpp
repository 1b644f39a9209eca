/*
 * Tests the question asked when the history database cannot be opened, from its text and result
 * codes up to the dialog and the thread that waits for an answer. The kind of failure decides the
 * wording, the middle button and the codes; for a locked database the dialog also runs a probe on
 * a widening schedule and ends as Retry once the probe succeeds. The last fixture plays the main
 * window: a worker asks through the dispatcher and blocks, the frame's handler runs the dialog on
 * the UI thread, and the answer or a withdrawal releases the worker. Time is the test clock's, so
 * waits of many seconds are simulated by RunFor.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/TextEdit.h"
#include "history/StorageQuestion.h"
#include "platform/input/VirtualKeys.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/dialogs/ModalDialogFixture.h"
#include "ui/dialogs/storage/CDatabaseFailureDlg.h"
#include "ui/dialogs/storage/StorageFailureQuestion.h"
#include "ui/dialogs/storage/StorageFailureText.h"
#include "ui/kit/thread/UiThread.h"

namespace {

using namespace plat;
namespace failure = dialogs::storage_failure;

// The kind given to a StorageQuestion picks the dialog's variant: kLocked leads to the Retry
// texts, codes and probing, kNotADatabase to the Ignore ones.
constexpr int kLocked = 5;
constexpr int kNotADatabase = 26;
const std::wstring kFailureDescription =
    L"Choose Reset to overwrite the corrupted file replacing it with an empty history.\nChoose Ignore to continue "
    L"with the corrupted file. The application may not function correctly.\nChoose Cancel to exit the application "
    L"without making any changes.";
const std::wstring kLockedDescription =
    L"Choose Reset to skip history loading for this session only.\nChoose Retry to retry history loading.\nChoose "
    L"Cancel to exit the application without making any changes.";

// The probe is what tells the dialog whether the database opens now. Left out, it is an empty
// function, which suits tests that do not let the clock reach a check.
std::shared_ptr<history::StorageQuestion> Question(int kind, std::wstring text = L"database is locked",
                                                   history::StorageQuestion::Probe probe = {}) {
    return std::make_shared<history::StorageQuestion>(std::move(text), kind, std::move(probe));
}

// What the link control holds as its window text: the markup's words, a line break as a space.
std::wstring Shown(const std::wstring& body) {
    // Undoes the doubling of percent signs that Body does for the markup. A blank line between two
    // paragraphs becomes two spaces.
    return ReplaceAll(ReplaceAll(body, L"%%", L"%"), L"\n", L" ");
}

TEST(DatabaseFailureText, TheErrorTextIsCutBetweenCharactersAndShownAsTyped) {
    const std::wstring a255(255, L'a');
    struct Case {
        std::wstring error;
        std::wstring body;
    };
    // The limit is 256 bytes of UTF-8: 256 letters stay whole, while 300 are cut to 256 and get
    // "...". An empty error leaves out the blank line too, so the description stands alone.
    // Percent signs are doubled because the markup takes a single one as special.
    const Case cases[] = {
        {L"", L"D"},
        {L"file is not a database", L"file is not a database\n\nD"},
        {std::wstring(256, L'x'), std::wstring(256, L'x') + L"\n\nD"},
        {std::wstring(300, L'x'), std::wstring(256, L'x') + L"...\n\nD"},
        // "é" takes the bytes 256 and 257: it is left out whole.
        {a255 + L"\u00e9" + std::wstring(44, L'b'), a255 + L"...\n\nD"},
        {L"disk 100% full at /home/%user%", L"disk 100%% full at /home/%%user%%\n\nD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.size());
        EXPECT_EQ(failure::Body(c.error, L"D"), c.body);
    }
}

TEST(DatabaseFailureText, EachButtonGivesTheCodeOfItsKind) {
    struct Case {
        int button;
        bool locked;
        int code;
    };
    // Reset, the middle button and Cancel give 1, 0 and 4 for a failure and 3, 2 and 4 for a
    // locked database. Only Cancel has the same code in both. Other ids give -1, so Enter and Esc
    // map to no answer.
    for (const Case& c :
         {Case{failure::kReset, false, 1}, Case{failure::kIgnoreOrRetry, false, 0}, Case{failure::kCancel, false, 4},
          Case{failure::kReset, true, 3}, Case{failure::kIgnoreOrRetry, true, 2}, Case{failure::kCancel, true, 4},
          Case{IDOK, true, -1}, Case{IDCANCEL, false, -1}}) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(failure::ResultCode(c.button, c.locked), c.code);
    }
}

TEST(RetrySchedule, ChecksAtTheFibonacciSeconds) {
    dialogs::RetrySchedule schedule;
    std::vector<int> checks;
    // Each Tick stands for one second. The gaps grow as 1, 1, 2, 3, 5, 8, 13 and 21, and the check
    // after 55 would come at 89, beyond this loop.
    for (int second = 1; second <= 60; ++second) {
        if (schedule.Tick()) {
            checks.push_back(second);
        }
    }
    EXPECT_EQ(checks, (std::vector<int>{1, 2, 3, 5, 8, 13, 21, 34, 55}));
}

class DatabaseFailureDlgTest : public test::ModalDialogFixture {
protected:
    HWND Run(const std::shared_ptr<history::StorageQuestion>& question) {
        auto& dialog = Open<CDatabaseFailureDlg>(question);
        m_dialog = &dialog;
        // The window handle belongs to the UI thread's dialog, so it is read there.
        return m_ui.OnUi([&] { return dialog.m_hWnd; });
    }

    // Points to the dialog opened last. Tests still read GetResult from it after its window has
    // closed.
    CDatabaseFailureDlg* m_dialog = nullptr;
};

TEST_F(DatabaseFailureDlgTest, ShowsTheTextsOfItsKindAndEndsOnlyByItsButtons) {
    struct Case {
        int kind;
        std::wstring caption;
        std::wstring description;
        std::wstring middle;
    };
    const Case cases[] = {
        {kNotADatabase, L"Local history file is corrupted or not accessible", kFailureDescription, L"Ignore"},
        {kLocked, L"Local history file is locked by another app", kLockedDescription, L"Retry"},
    };
    for (const Case& c : cases) {
        for (const int button : {failure::kReset, failure::kIgnoreOrRetry, failure::kCancel}) {
            SCOPED_TRACE(testing::Message() << c.kind << " " << button);
            // The prefix has 16 characters, so 240 of the 290 letters fit into the limit of 256.
            // The percent sign counts once, which shows that the cut is made before it is doubled.
            const std::wstring error = L"disk 100% full: " + std::wstring(290, L'x');
            const HWND hwnd = Run(Question(c.kind, error));
            EXPECT_EQ(m_ui.Text(hwnd), L"Unable to access local history database");
            EXPECT_EQ(m_ui.Text(hwnd, CDatabaseFailureDlg::kTitle), c.caption);
            EXPECT_EQ(m_ui.Text(hwnd, CDatabaseFailureDlg::kBody),
                      Shown(L"disk 100% full: " + std::wstring(240, L'x') + L"...\n\n" + c.description));
            EXPECT_EQ(m_ui.Text(hwnd, failure::kReset), L"Reset");
            EXPECT_EQ(m_ui.Text(hwnd, failure::kIgnoreOrRetry), c.middle);
            EXPECT_EQ(m_ui.Text(hwnd, failure::kCancel), L"Cancel");
            EXPECT_EQ(Focused(), m_ui.Item(hwnd, failure::kReset));
            // Reset has the focus at this point, so an Enter that acted on the focused button
            // would overwrite the history. Esc, Enter and the close command all have to leave the
            // window open.
            m_ui.Press(VK_ESCAPE);
            m_ui.Press(VK_RETURN);
            m_ui.Send(hwnd, 0, WM_COMMAND, IDCANCEL);
            ASSERT_TRUE(m_ui.OnUi([&] { return IsWindow(hwnd); })) << "closed by Esc, Enter or the close box";
            m_ui.Click(hwnd, button);
            // Result gives the id of the button that ended the dialog, while GetResult gives the
            // code derived from that button and the kind.
            EXPECT_EQ(Result(), button);
            EXPECT_EQ(m_dialog->GetResult(), failure::ResultCode(button, c.kind == kLocked));
        }
    }
}

TEST_F(DatabaseFailureDlgTest, ALongBodyMakesTheDialogTallerWithTheButtonsBelowIt) {
    // An id of 0 stands for the window itself, any other for the control with that id.
    auto bounds = [&](HWND hwnd, int id) {
        return m_ui.OnUi([&] {
            RECT rect;
            GetWindowRect(id ? GetDlgItem(hwnd, id) : hwnd, &rect);
            return rect;
        });
    };
    const HWND shortOne = Run(Question(kNotADatabase, L"disk I/O error"));
    const RECT shortRect = bounds(shortOne, 0);
    m_ui.Click(shortOne, failure::kCancel);
    Result();
    std::wstring words;
    // Adds 8 characters at a time and stops at 256, which is exactly the limit, so this is a long
    // text that is still shown whole.
    while (words.size() < 250) {
        words += L"damaged ";
    }
    const HWND tall = Run(Question(kNotADatabase, words));
    const RECT tallRect = bounds(tall, 0);
    EXPECT_GT(tallRect.bottom - tallRect.top, shortRect.bottom - shortRect.top);
    // Making the window taller is not enough: the buttons have to move down as well, or the body
    // would cover them.
    EXPECT_LE(bounds(tall, CDatabaseFailureDlg::kBody).bottom, bounds(tall, failure::kCancel).top);
    m_ui.Click(tall, failure::kCancel);
    Result();
}

TEST_F(DatabaseFailureDlgTest, ALockedDatabaseIsCheckedOnABackOffAndTheDialogEndsAsRetryOnceItOpens) {
    // Taken before the dialog opens, so the probe can note its times as whole seconds from here.
    const std::uint64_t opened = m_ui.Clock().TickMs();
    std::mutex mutex;
    std::vector<std::uint64_t> checks;
    auto probe = [&] {
        // The probe is called on a thread other than the UI thread, so it appends under a lock.
        std::lock_guard lock(mutex);
        const std::uint64_t at = m_ui.Clock().TickMs() - opened;
        checks.push_back(at / 1000);
        // Six seconds lie between the checks at 5 and 8. The database is free from 6000 ms on, but
        // the dialog learns of it only at the check at 8.
        return at >= 6000;
    };
    Run(Question(kLocked, L"database is locked", probe));
    m_ui.RunFor(7000);
    EXPECT_EQ(checks, (std::vector<std::uint64_t>{1, 2, 3, 5}));
    m_ui.RunFor(1000);
    EXPECT_EQ(Result(), failure::kIgnoreOrRetry);
    EXPECT_EQ(m_dialog->GetResult(), 2);
    // The dialog ended at second 8 and the next check would be due at 13. Running on to second 18
    // shows that the schedule stopped with it.
    m_ui.RunFor(10000);
    EXPECT_EQ(checks.size(), 5u) << "no check after the dialog ended";
}

TEST_F(DatabaseFailureDlgTest, AFailureIsNeverCheckedByItself) {
    std::atomic<int> checks{0};
    const HWND hwnd = Run(Question(kNotADatabase, L"file is not a database", [&] { return ++checks > 0; }));
    // For a locked database the checks at 1, 2, 3, 5, 8, 13 and 21 seconds would fall into this
    // time. For this kind the probe is not called once, although it would succeed.
    m_ui.RunFor(30000);
    EXPECT_EQ(checks, 0);
    m_ui.Click(hwnd, failure::kIgnoreOrRetry);
    EXPECT_EQ(Result(), failure::kIgnoreOrRetry);
    EXPECT_EQ(m_dialog->GetResult(), 0);
}

TEST_F(DatabaseFailureDlgTest, ASlowCheckLeavesTheDialogAnsweringAndIsNotStartedTwice) {
    // A manual-reset event that starts unset: the probe blocks on it until the test lets it go.
    const HANDLE release = CreateEvent(true, false);
    std::atomic<int> checks{0};
    auto probe = [&] {
        ++checks;
        WaitForSingleObject(release, INFINITE);
        return true;
    };
    const HWND hwnd = Run(Question(kLocked, L"database is locked", probe));
    // Checks would be due at 2, 3, 5, 8 and 13 seconds too, but the first is still running, so
    // they are skipped and not queued.
    m_ui.RunFor(20000);
    EXPECT_EQ(checks, 1) << "one check at a time";
    EXPECT_EQ(m_ui.Text(hwnd, failure::kIgnoreOrRetry), L"Retry");
    m_ui.Click(hwnd, failure::kReset);
    EXPECT_EQ(Result(), failure::kReset);
    EXPECT_EQ(m_dialog->GetResult(), 3);
    // The probe now returns true, which would end an open dialog as Retry with code 2. The dialog
    // has already ended by Reset, so its code has to stay 3. The test runs until idle before
    // closing the handle that the probe waited on.
    SetEvent(release);
    m_ui.RunUntilIdle();
    EXPECT_EQ(m_dialog->GetResult(), 3) << "the late answer of the check changes nothing";
    CloseHandle(release);
}

// The main window's side of the question, as the frame builds it: its handler runs the question and sends Exit
// (counted here) after a Cancel.
class StorageQuestionRoadTest : public test::ModalDialogFixture {
protected:
    static constexpr const wchar_t* kFrameClass = L"StorageQuestionFrame";

    void SetUp() override {
        // The window procedure is a plain function and finds the fixture through this pointer, so
        // it is set before the window exists and cleared only after the window is gone.
        s_road = this;
        m_main = m_ui.OnUi([this] {
            WNDCLASS windowClass;
            // A window class stays registered after a test ends, so later tests find it and skip
            // the registration.
            if (!GetClassInfo(kFrameClass, &windowClass)) {
                windowClass.lpfnWndProc = FrameProc;
                windowClass.lpszClassName = kFrameClass;
                RegisterClass(&windowClass);
            }
            m_dispatcher = std::make_unique<kit::UiThread>();
            return CreateWindowEx(0, kFrameClass, L"Main", WS_POPUP | WS_VISIBLE, 50, 50, 600, 500, nullptr, 0,
                                  nullptr);
        });
    }
    void TearDown() override {
        m_ui.OnUi([this] {
            // The dispatcher is made and released on the UI thread, and it goes before the window.
            // One test destroys the window itself, hence the check that follows.
            m_dispatcher.reset();
            if (IsWindow(m_main)) {
                DestroyWindow(m_main);
            }
        });
        s_road = nullptr;
    }

    static LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != dialogs::kStorageFailureMessage) {
            return DefWindowProc(hwnd, message, wParam, lParam);
        }
        // lParam holds the address of the shared pointer and not of the question, so the cast has
        // to name the very type that the sender used.
        const auto& question = *reinterpret_cast<const std::shared_ptr<history::StorageQuestion>*>(lParam);
        // A true result means that the application should exit. The frame would act on it; here it
        // is only counted.
        if (dialogs::RunStorageFailureQuestion(&s_road->m_client, nullptr, question)) {
            ++s_road->m_exits;
        }
        return 0;
    }

    // Asks from a worker, as the history manager's does, and waits there for the answer.
    test::LayerCall<int> AskFromWorker(const std::shared_ptr<history::StorageQuestion>& question) {
        // The worker keeps its own copy of the pointer, since it goes on waiting after this method
        // has returned. Running until idle lets the question reach the frame and open its dialog,
        // so callers can look for it right away.
        auto call = test::CallOnLayerThread([this, question] {
            dialogs::AskStorageFailure(*m_dispatcher, m_main, question);
            return question->Wait();
        });
        m_ui.RunUntilIdle();
        return call;
    }
    HWND Asking() {
        // While a question is open its dialog is the active window. With none open this gives the
        // main window, so tests compare the two.
        return m_ui.OnUi([] { return GetActiveWindow(); });
    }

    static inline StorageQuestionRoadTest* s_road = nullptr;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    HWND m_main = nullptr;
    std::atomic<int> m_exits{0};
};

TEST_F(StorageQuestionRoadTest, TheWorkersQuestionIsAnsweredOnTheUiThreadAndOnlyCancelExits) {
    struct Case {
        int kind;
        int button;
        int answer;
        int exits;
    };
    for (const Case& c : {Case{kLocked, failure::kIgnoreOrRetry, 2, 0}, Case{kLocked, failure::kReset, 3, 0},
                          Case{kNotADatabase, failure::kIgnoreOrRetry, 0, 0}, Case{kLocked, failure::kCancel, 4, 1}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.button);
        m_exits = 0;
        auto asked = AskFromWorker(Question(c.kind));
        const HWND dialog = Asking();
        ASSERT_NE(dialog, m_main);
        EXPECT_EQ(m_ui.Text(dialog), L"Unable to access local history database");
        // The worker has to be still blocked in Wait while the dialog is open.
        EXPECT_FALSE(asked.IsReady());
        m_ui.Click(dialog, c.button);
        // Checked before get, which would block the test for good if the answer never arrived.
        ASSERT_TRUE(test::RunUntilReturned(m_ui.Clock(), asked));
        EXPECT_EQ(asked.get(), c.answer);
        EXPECT_EQ(m_exits, c.exits);
    }
}

TEST_F(StorageQuestionRoadTest, AWithdrawnQuestionClosesItsDialogAnswersFourAndNeverExits) {
    // The probe keeps failing, so the checks at 1, 2 and 3 seconds do not end the dialog and only
    // the withdrawal can close it.
    const auto question = Question(kLocked, L"database is locked", [] { return false; });
    auto asked = AskFromWorker(question);
    const HWND dialog = Asking();
    ASSERT_TRUE(m_ui.OnUi([&] { return IsWindow(dialog) && dialog != m_main; }));
    m_ui.RunFor(4000);
    EXPECT_TRUE(question->Withdraw());
    m_ui.RunFor(1000);
    ASSERT_TRUE(asked.IsReady());
    EXPECT_EQ(asked.get(), history::StorageQuestion::kWithdrawnAnswer);
    EXPECT_FALSE(m_ui.OnUi([&] { return IsWindow(dialog); }));
    // A withdrawal releases the worker and closes the dialog, but unlike Cancel it must not make
    // the application exit. A later Answer is refused, so the first outcome stands.
    EXPECT_EQ(m_exits, 0);
    EXPECT_FALSE(question->Answer(2)) << "too late";
}

TEST_F(StorageQuestionRoadTest, AQuestionWithdrawnBeforeItsDialogOpensShowsNone) {
    const auto question = Question(kLocked);
    question->Withdraw();
    // Wait returns at once because the withdrawal has already settled the answer, so no worker is
    // needed here.
    EXPECT_EQ(question->Wait(), history::StorageQuestion::kWithdrawnAnswer);
    m_ui.OnUi([&] { dialogs::AskStorageFailure(*m_dispatcher, m_main, question); });
    m_ui.RunFor(1000);
    EXPECT_EQ(Asking(), m_main);
    EXPECT_EQ(m_exits, 0);
}

TEST_F(StorageQuestionRoadTest, AQuestionForAMainWindowThatHasGoneIsWithdrawn) {
    // The handle in m_main is stale from here on, so no frame can run the question. Asking has to
    // withdraw it, or the worker would wait forever.
    m_ui.OnUi([&] { DestroyWindow(m_main); });
    auto asked = AskFromWorker(Question(kLocked));
    ASSERT_TRUE(test::RunUntilReturned(m_ui.Clock(), asked));
    EXPECT_EQ(asked.get(), history::StorageQuestion::kWithdrawnAnswer);
}

}  // namespace
