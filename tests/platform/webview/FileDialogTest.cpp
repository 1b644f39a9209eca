/*
 * Checks the open and save dialogs through OPENFILENAME, first with a responder standing in for
 * the user and then with GTK's chooser on a display. Dialog fills the structure the way a program
 * would; the call turns it into a FileDialogRequest, and the answer comes back in the caller's
 * buffer or as a failure with CommDlgExtendedError. In the display case the dialog holds up the
 * calling thread, so a second thread does the typing.
 */
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/X11Presenter.h"
#include "platform/webview/FileDialog.h"
#include "tests/platform/webview/WebViewDisplay.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/XTestClient.h"

namespace {

using namespace plat;

// Two filters as the program writes them: name and patterns, each zero-ended, and an empty text at the end.
const wchar_t kFilter[] = L"Image files\0*.jpg;*.png\0All files\0*.*\0";

// `ofn` points into this object's own `file`, so a copy would still write to the buffer of the
// original.
struct Dialog {
    OPENFILENAME ofn;
    wchar_t file[512] = {};

    // `size` characters of the buffer are offered.
    explicit Dialog(const wchar_t* start = L"", DWORD size = 64) {
        // Copies at most size - 1 characters into the zeroed array, so the text stays zero-ended
        // even when it is cut. `size` must be from 1 to 512, the length of `file`.
        std::wcsncpy(file, start, size - 1);
        ofn.lpstrFilter = kFilter;
        // Filters are counted from one, so 2 is "All files".
        ofn.nFilterIndex = 2;
        ofn.lpstrFile = file;
        ofn.nMaxFile = size;
        ofn.lpstrInitialDir = L"/pictures";
        ofn.lpstrTitle = L"Select image to share";
        ofn.lpstrDefExt = L"jpg";
        ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    }
};

TEST(FileDialog, TheResponderAnswersHeadless) {
    std::optional<FileDialogRequest> asked;
    // The responder takes the place of the dialog while it is in scope. It copies the request out,
    // so that it can be examined after the call has returned.
    ScopedFileDialogResponder responder([&](const FileDialogRequest& request) {
        asked = request;
        return std::optional<std::wstring>(L"/pictures/cat.png");
    });
    Dialog dialog(L"start.png");
    ASSERT_TRUE(GetOpenFileName(&dialog.ofn));
    EXPECT_EQ(std::wstring(dialog.file), L"/pictures/cat.png");
    ASSERT_TRUE(asked);
    EXPECT_FALSE(asked->save);
    EXPECT_EQ(asked->title, L"Select image to share");
    ASSERT_EQ(asked->filters.size(), 2u);
    EXPECT_EQ(asked->filters[0], std::make_pair(std::wstring(L"Image files"), std::wstring(L"*.jpg;*.png")));
    EXPECT_EQ(asked->filters[1].second, L"*.*");
    EXPECT_EQ(asked->filterIndex, 2u);
    // The starting name has no folder of its own, so lpstrInitialDir supplies it; the next case
    // shows a path taking precedence.
    EXPECT_EQ(asked->folder, L"/pictures");
    EXPECT_EQ(asked->name, L"start.png");
    EXPECT_EQ(asked->flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
}

TEST(FileDialog, AStartingPathGivesTheFolderAndTheName) {
    std::optional<FileDialogRequest> asked;
    ScopedFileDialogResponder responder([&](const FileDialogRequest& request) {
        asked = request;
        return std::optional<std::wstring>(L"/music/saved");
    });
    // The folder in the buffer wins over the "/pictures" that Dialog sets as lpstrInitialDir.
    Dialog dialog(L"/music/sound.wav");
    ASSERT_TRUE(GetSaveFileName(&dialog.ofn));
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->save);
    EXPECT_EQ(asked->folder, L"/music");
    EXPECT_EQ(asked->name, L"sound.wav");
    EXPECT_EQ(std::wstring(dialog.file), L"/music/saved.jpg") << "a name without an extension takes the default";
}

TEST(FileDialog, CancelledInvalidOrTooLongAnswersFail) {
    // Empty stands for a user who cancels; the responder reads it at each call, so setting it
    // later changes the following answers.
    std::optional<std::wstring> answer;
    int asked = 0;
    ScopedFileDialogResponder responder([&](const FileDialogRequest&) {
        ++asked;
        return answer;
    });
    Dialog cancelled;
    EXPECT_FALSE(GetOpenFileName(&cancelled.ofn));
    // Both a cancel and an error return false; only the zero here tells them apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // The name is checked before anyone is asked, so `asked` still has the 1 from the cancelled
    // dialog above.
    Dialog invalid(L"alice: \"a?\".jpg");
    EXPECT_FALSE(GetSaveFileName(&invalid.ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_INVALIDFILENAME);
    EXPECT_EQ(asked, 1) << "shown only for a valid name";

    struct Case {
        std::wstring name;
        bool valid;
    };
    // 255 bytes is the longest name a file system takes; "ä" takes two of them.
    const Case lengths[] = {
        {std::wstring(255, L'x'), true},
        {std::wstring(256, L'x'), false},
        {std::wstring(127, L'\u00e4') + L"x", true},
        {std::wstring(128, L'\u00e4'), false},
    };
    // Lengths count in UTF-8 bytes, not characters: 127 times "ä" and an "x" are 2 * 127 + 1 = 255
    // bytes and pass, while 128 times "ä" are 256 and fail. The responder cancels, so the call
    // returns false for valid names too and the error code makes the difference.
    for (const Case& c : lengths) {
        SCOPED_TRACE(::testing::Message() << c.name.size() << " characters");
        answer.reset();
        // The default size of 64 would cut these names to 63 characters and make the long ones
        // valid.
        Dialog named(c.name.c_str(), 512);
        EXPECT_FALSE(GetSaveFileName(&named.ofn));
        EXPECT_EQ(CommDlgExtendedError(), c.valid ? 0u : FNERR_INVALIDFILENAME);
    }

    // The answer has 1 + 70 + 4 = 75 characters and cannot fit the 64 offered by default.
    answer = L"/" + std::wstring(70, L'x') + L".png";
    Dialog small;
    EXPECT_FALSE(GetOpenFileName(&small.ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST(FileDialog, WithoutAResponderOrADisplayItAnswersCancelled) {
    // Once GDK has opened a display it keeps it, and changing DISPLAY afterwards would not bring
    // back the headless state.
    if (gdk_display_get_default()) {
        GTEST_SKIP() << "GTK runs on a display in this process already";
    }
    test::ScopedEnvironment headless("DISPLAY", nullptr);
    Dialog dialog(L"start.png");
    EXPECT_FALSE(GetOpenFileName(&dialog.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The user types a name into GTK's save dialog and presses Return.
TEST(FileDialogOnDisplay, TheUserChoosesAFileInGtksChooser) {
    if (!test::WebViewDisplay::Get().IsRunning()) {
        GTEST_SKIP() << test::XvfbDisplay::kMissing;
    }
    test::TempFolder folder;
    static const bool registered = [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.lpszClassName = L"TalvikDialogOwner";
        return RegisterClass(&windowClass);
    }();
    ASSERT_TRUE(registered);
    auto presenter = X11Presenter::Start();
    ASSERT_TRUE(presenter);
    const HWND owner =
        CreateWindowEx(0, L"TalvikDialogOwner", L"Owner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, 0, nullptr);

    // The owner has the display's focus first, as a window that opens a dialog has.
    test::XTestClient watcher;
    // The queue has to run while waiting, since this thread is the one that handles the owner's
    // messages.
    ASSERT_TRUE(test::Eventually([&] {
        test::RunQueueUntilIdle();
        return watcher.HasFocus("Owner");
    }));
    // Atomic because the user's thread writes them; they are read after the join.
    std::atomic<bool> typed{false};
    std::atomic<bool> ownerDisabled{false};
    // GetSaveFileName returns only when the dialog has ended, so the typing needs its own thread
    // and its own X client. Keep fatal assertions out of the stretch up to join(): leaving the
    // function with the thread still joinable would end the process.
    std::thread user([&] {
        test::XTestClient client;
        if (test::Eventually([&] { return client.HasFocus("Save the picture"); }, 60000)) {
            // Looked up while the dialog is open, because the owner is enabled again by the time
            // the call returns.
            ownerDisabled = !IsWindowEnabled(owner);
            for (char c : std::string("chosen")) {
                // The X keysyms of ASCII letters equal their character codes, so the cast is
                // enough.
                client.Tap(static_cast<std::uint32_t>(c));
            }
            client.Tap(0xFF0D);  // Return
            typed = true;
        }
        // A dialog that did not answer is closed, so that the test ends.
        if (!test::Eventually([&] { return client.WindowPixels("Save the picture").empty(); }, 30000)) {
            client.CloseWindowTitled("Save the picture");
        }
    });
    Dialog dialog(L"picture.jpg");
    // Named so that it outlives the call: `ofn` keeps only the pointer, and a temporary's text
    // would be gone.
    const std::wstring start = folder.Path().wstring();
    dialog.ofn.lpstrInitialDir = start.c_str();
    dialog.ofn.lpstrTitle = L"Save the picture";
    dialog.ofn.hwndOwner = owner;
    const bool chosen = GetSaveFileName(&dialog.ofn);
    user.join();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(ownerDisabled) << "modal to its owner";
    ASSERT_TRUE(chosen) << CommDlgExtendedError();
    // The typed name has replaced the offered "picture.jpg", and the default extension was added
    // to it.
    EXPECT_EQ(std::filesystem::path(dialog.file), folder.Path() / "chosen.jpg");
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

}  // namespace
