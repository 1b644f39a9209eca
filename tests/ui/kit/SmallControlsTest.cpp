/*
 * Drives two small controls, a clear button and a caption, through window messages and checks what
 * they report and paint. The button fixture creates an owner-drawn button in a host window and
 * subclasses it with the control. The host's handler passes drawing requests back to the control
 * and keeps the command ids in a list, which the tests read after sending mouse messages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/support/ReferenceImage.h"
#include "ui/kit/controls/CCaption.h"
#include "ui/kit/controls/CClearButton.h"

namespace {

using namespace plat;

class ClearButtonTest : public testing::Test {
protected:
    ClearButtonTest() {
        RegisterSystemClasses();
        m_host.handle = [this](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == WM_DRAWITEM) {
                m_button.OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return 1;
            }
            // For a command from a control, lParam is the control's window and the low word of
            // wParam its id, so only this button's commands are kept.
            if (message == WM_COMMAND && reinterpret_cast<HWND>(lParam) == m_button.GetHwnd()) {
                m_commands.push_back(LOWORD(wParam));
                return 0;
            }
            return std::nullopt;
        };
        // BS_OWNERDRAW makes the button ask its parent to paint it. The handler above answers by
        // calling the control.
        const HWND hwnd = m_host.Create(L"BUTTON", BS_OWNERDRAW, {10, 10, 30, 30}, 44);
        m_button.SubclassWindow(hwnd);
    }

    void At(UINT message, POINT client) { m_host.Mouse(message, m_button.GetHwnd(), client); }

    test::ControlHost m_host;
    CClearButton m_button;
    std::vector<WORD> m_commands;
};

TEST_F(ClearButtonTest, ItsStripHasTwoFramesStacked) {
    ASSERT_TRUE(m_button.LoadImage(false));
    EXPECT_EQ(m_button.GetImageWidth(), 16);
    EXPECT_EQ(m_button.GetImageHeight(), 16);
    ASSERT_TRUE(m_button.LoadImage(true));
    EXPECT_EQ(m_button.GetImageWidth(), 32);
    EXPECT_EQ(m_button.GetImageHeight(), 32);
}

TEST_F(ClearButtonTest, AReleaseOutsideTheImageSendsNothingAndInsideOnce) {
    ASSERT_TRUE(m_button.LoadImage(false));
    At(WM_MOUSEMOVE, {8, 8});
    At(WM_LBUTTONDOWN, {8, 8});
    At(WM_MOUSEMOVE, {40, 8});
    At(WM_LBUTTONUP, {40, 8});
    EXPECT_TRUE(m_commands.empty()) << "released outside the image";
    const std::unique_ptr<BitmapObject> normal(RenderWindow(m_button.GetHwnd()));
    At(WM_MOUSEMOVE, {8, 8});
    At(WM_LBUTTONDOWN, {8, 8});
    // Rendered between press and release, while the earlier rendering follows a finished release,
    // so the two differ by the pressed state.
    const std::unique_ptr<BitmapObject> pressed(RenderWindow(m_button.GetHwnd()));
    At(WM_LBUTTONUP, {8, 8});
    // The list was still empty after the first round, so equality with one entry also rules out a
    // second command.
    EXPECT_EQ(m_commands, std::vector<WORD>{44});
    ASSERT_TRUE(normal && pressed);
    EXPECT_NE(normal->pixels, pressed->pixels) << "the pressed frame shows while pressed over the image";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Caption, PaintsItsTextInTheCaptionColours) {
    test::ControlHost host;
    NGui::CCaption caption;
    ASSERT_TRUE(caption.Create(host.Window(), {0, 0, 220, 28}));
    caption.SetText(L"General settings");
    EXPECT_EQ(caption.GetFlags(), 0x2Au);
    caption.SetHorizontalAlignment(0);
    caption.SetVerticalAlignment(1);
    LOGFONT font{};
    // A negative height asks for the character height in pixels, not the cell height.
    font.lfHeight = -15;
    font.lfWeight = 700;
    caption.SetFont(font);
    const std::unique_ptr<BitmapObject> rendering(RenderWindow(caption.GetHwnd()));
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(test::MatchesReference(*rendering, TALVIK_UI_KIT_REFERENCES "/caption.png"));
}

}  // namespace
