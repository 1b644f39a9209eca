/*
 * Drives the problem-report dialog by keyboard, mouse and clipboard and checks what it gives back.
 * The fixture opens the dialog, the test acts on it through m_ui, and Result() yields the button
 * that ended it; the description is read from the dialog object after that. Further tests cover
 * the texts shown, the length limit of the box and how the layout follows the window's size.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/ui/dialogs/ModalDialogFixture.h"
#include "ui/dialogs/report/CReportDlg.h"
#include "ui/kit/dialogs/WindowPlacement.h"

namespace {

using namespace plat;

constexpr int kPrompt = 1111;
constexpr int kDescription = 1110;

class ReportDlgTest : public test::ModalDialogFixture {
protected:
    CReportDlg& Run() { return Open<CReportDlg>(); }
};

TEST_F(ReportDlgTest, SendEndsWithTheDescriptionInUtf8AlsoWhenItIsEmpty) {
    struct Case {
        std::wstring typed;  // Enter for a line break
        std::wstring pasted;
        std::string description;
    };
    // The middle case shows the conversion: five characters become seven bytes, since two of them
    // take two bytes each. Its literal is split before the last letter because a hex escape would
    // otherwise take the e as another digit.
    const Case cases[] = {
        {L"", L"", ""},
        {L"", L"Grüße",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {L"a\nb", L"", "a\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A new dialog for each case, so no text carries over from the one before.
        CReportDlg& dialog = Run();
        const HWND hwnd = dialog;
        // The box has the focus from the start, which is why the keys below need no click first.
        EXPECT_EQ(Focused(), m_ui.Item(hwnd, kDescription));
        for (const wchar_t ch : c.typed) {
            if (ch == L'\n') {
                m_ui.Press(VK_RETURN);  // a new line in the box, not the default button
            } else {
                m_ui.Type(std::wstring(1, ch));
            }
        }
        if (!c.pasted.empty()) {
            m_ui.OnUi([&] { EXPECT_TRUE(PutClipboardText(hwnd, c.pasted)); });
            m_ui.Press('V', VK_CONTROL);
        }
        m_ui.Click(hwnd, IDOK);
        EXPECT_EQ(Result(), IDOK);
        EXPECT_EQ(dialog.GetDescription(), c.description);
    }
}

TEST_F(ReportDlgTest, TheLanguageGivesItsTextsAndEscCancels) {
    const HWND hwnd = Run();
    EXPECT_EQ(m_ui.Text(hwnd), L"Report a problem");
    EXPECT_EQ(m_ui.Text(hwnd, kPrompt),
              L"Describe the problem. If you want a reply, please include your email address.");
    EXPECT_EQ(m_ui.Text(hwnd, IDOK), L"Submit");
    EXPECT_EQ(m_ui.Text(hwnd, IDCANCEL), L"Cancel");
    m_ui.Type(L"text");
    m_ui.Press(VK_ESCAPE);
    // Escape ends the dialog with the same result as the Cancel button, even with text typed.
    EXPECT_EQ(Result(), IDCANCEL);
}

// Lines short enough for the box's width, since the box breaks lines only where the text does; fifteen characters
// each, so that the limit falls between two lines.
TEST_F(ReportDlgTest, APastedTextKeeps65535Characters) {
    CReportDlg& dialog = Run();
    const HWND hwnd = dialog;
    std::wstring pasted;
    // Stops at 70005 characters, 4667 lines of 15, which is past the limit.
    while (pasted.size() < 70000) {
        pasted += L"it crackles!!\r\n";
    }
    m_ui.OnUi([&] { EXPECT_TRUE(PutClipboardText(hwnd, pasted)); });
    m_ui.Press('V', VK_CONTROL);
    m_ui.Click(hwnd, IDOK);
    EXPECT_EQ(Result(), IDOK);
    const std::string description = dialog.GetDescription();
    // 65535 is 4369 whole lines of 15. The text is ASCII, so bytes and characters count the same
    // here.
    EXPECT_EQ(description.size(), 65535u);
    EXPECT_TRUE(description == WideToUtf8(pasted.substr(0, 65535)));
}

TEST_F(ReportDlgTest, ItCannotBeMadeSmallerThanItOpenedAndItsBoxGrowsWithIt) {
    const HWND hwnd = Run();
    m_ui.OnUi([&] {
        RECT first;
        GetWindowRect(hwnd, &first);
        MINMAXINFO info{};
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        // The smallest size allowed is the outer size the window opened with, frame included.
        EXPECT_EQ(info.ptMinTrackSize.x, first.right - first.left);
        EXPECT_EQ(info.ptMinTrackSize.y, first.bottom - first.top);

        const RECT box = kit::RectInParent(GetDlgItem(hwnd, kDescription), hwnd);
        const RECT ok = kit::RectInParent(GetDlgItem(hwnd, IDOK), hwnd);
        // The two amounts differ, so a mix-up of width and height would fail the checks.
        // SWP_NOMOVE makes the zero position ignored.
        SetWindowPos(hwnd, nullptr, 0, 0, first.right - first.left + 40, first.bottom - first.top + 30,
                     SWP_NOMOVE | SWP_NOZORDER);
        const RECT grownBox = kit::RectInParent(GetDlgItem(hwnd, kDescription), hwnd);
        const RECT movedOk = kit::RectInParent(GetDlgItem(hwnd, IDOK), hwnd);
        // The box keeps its top-left corner and takes up the whole growth.
        EXPECT_EQ(grownBox.left, box.left);
        EXPECT_EQ(grownBox.top, box.top);
        EXPECT_EQ(grownBox.right, box.right + 40);
        EXPECT_EQ(grownBox.bottom, box.bottom + 30);
        // The button moves with the bottom-right corner and keeps its width.
        EXPECT_EQ(movedOk.left, ok.left + 40);
        EXPECT_EQ(movedOk.top, ok.top + 30);
        EXPECT_EQ(movedOk.right - movedOk.left, ok.right - ok.left);
    });
    m_ui.Press(VK_ESCAPE);
    EXPECT_EQ(Result(), IDCANCEL);
}

}  // namespace
