/*
 * Puts image buttons on a host window and checks their grouping, hover state, drawing and
 * accessibility. The buttons are owner-drawn: Windows sends the draw request to the parent, so the
 * drawing tests have the host hand it back to the button's OnDrawItem. Checks are set by message
 * where only the state matters, and by a click or default action where the group must react. Looks
 * are compared with stored pictures or between two states.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowStyles.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ReferenceImage.h"
#include "ui/kit/controls/CAdvOptToolbarButton.h"
#include "ui/kit/controls/CImgButton.h"
#include "ui/kit/controls/CThemedBitmapButton.h"

namespace {

using namespace plat;
using NGui::NImgButton::CImgButton;

// A 24 × 24 blue disc with soft edges (straight alpha).
HBITMAP Disc() {
    HBITMAP disc = detail::NewBitmap(24, 24);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            // With 24 pixels numbered 0 to 23 the centre falls at 11.5, between two pixels.
            const double d = std::hypot(x - 11.5, y - 11.5);
            // Full up to distance 10 and clear from 11, with a ramp between: at 10.5 the alpha is
            // 0.5 × 255, cut to 127.
            const auto alpha = static_cast<std::uint32_t>(std::clamp(11.0 - d, 0.0, 1.0) * 255);
            disc->pixels[std::size_t(y) * 24 + x] = alpha << 24 | 0x2050C0;
        }
    }
    return disc;
}

class ImgButtonTest : public testing::Test {
protected:
    ImgButtonTest() {
        RegisterSystemClasses();
        // An empty result leaves the message to the host. A draw request is matched to its button
        // by window handle, and 1 reports it as handled.
        m_host.handle = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_DRAWITEM) {
                return std::nullopt;
            }
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            for (auto& [id, button] : m_buttons) {
                if (button->GetHwnd() == item.hwndItem) {
                    button->OnDrawItem(item);
                }
            }
            return 1;
        };
    }

    CImgButton& Make(int id, int kind, DWORD style = 0, const wchar_t* text = L"Audio") {
        auto& button = m_buttons[id];
        // Stored before Create, so a draw request that arrives during creation finds a button and
        // not a null pointer.
        button = std::make_unique<CImgButton>();
        // Four buttons of 80 × 60 to a row with gaps of 10: id 5 lands in column 1 of row 1, at
        // {100, 80, 180, 140}.
        button->Create(m_host.Window(),
                       {10 + 90 * (id % 4), 10 + 70 * (id / 4), 90 + 90 * (id % 4), 70 + 70 * (id / 4)},
                       static_cast<UINT>(id), kind, text, style);
        return *button;
    }

    test::ControlHost m_host;
    // Declared after m_host, so the buttons are destroyed while their parent window still exists.
    std::map<int, std::unique_ptr<CImgButton>> m_buttons;
};

// WS_GROUP starts a group that runs to the next button with that style, so a to d form one and e
// begins another.
TEST_F(ImgButtonTest, ARadioButtonUnchecksOnlyTheRadioButtonsOfItsGroup) {
    CImgButton& a = Make(0, CImgButton::kRadioButton, WS_GROUP);
    CImgButton& b = Make(1, CImgButton::kRadioButton);
    CImgButton& c = Make(2, CImgButton::kCheckBox);
    CImgButton& d = Make(3, CImgButton::kRadioButton);
    CImgButton& e = Make(4, CImgButton::kRadioButton, WS_GROUP);
    for (CImgButton* checked : {&a, &c, &d, &e}) {
        // Setting the check by message leaves the other buttons alone, so a and d can both be
        // checked until the click on b clears them.
        SendMessage(checked->GetHwnd(), BM_SETCHECK, BST_CHECKED, 0);
    }
    EXPECT_EQ(SendMessage(b.GetHwnd(), NGui::NImgButton::kQueryKind, 0, 0), CImgButton::kRadioButton);
    m_host.Click(b.GetHwnd(), {20, 20});
    EXPECT_TRUE(b.IsChecked());
    EXPECT_FALSE(a.IsChecked());
    EXPECT_FALSE(d.IsChecked());
    EXPECT_TRUE(c.IsChecked()) << "a check box of the group is no radio button";
    EXPECT_TRUE(e.IsChecked()) << "another group";
    SendMessage(a.GetHwnd(), BM_SETCHECK, BST_CHECKED, 0);
    m_host.Click(b.GetHwnd(), {20, 20});
    EXPECT_TRUE(b.IsChecked());
    EXPECT_TRUE(a.IsChecked()) << "clicking a checked radio button changes nothing";
    m_host.Click(c.GetHwnd(), {20, 20});
    EXPECT_FALSE(c.IsChecked()) << "a check box toggles";
    EXPECT_EQ(SendMessage(c.GetHwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(ImgButtonTest, HotFromTheFirstMoveUntilTheMouseLeaves) {
    CImgButton& button = Make(0, CImgButton::kPushButton);
    EXPECT_FALSE(button.IsHot());
    m_host.Mouse(WM_MOUSEMOVE, button.GetHwnd(), {10, 10});
    EXPECT_TRUE(button.IsHot());
    // Moving over the host, away from the button, is what makes it see the mouse leave.
    m_host.Mouse(WM_MOUSEMOVE, m_host.Window(), {400, 300});
    EXPECT_FALSE(button.IsHot());
    EXPECT_NE(button.GetHighlightColor() & 0x80000000, 0u);
}

TEST_F(ImgButtonTest, DrawsNormalHotPressedAndChecked) {
    struct State {
        const char* name;
        void (*make)(CImgButton&);
    };
    // All four are check boxes with the same image and text, so only the state differs. The name
    // also picks the reference picture, for example img-button-hot.png.
    const State states[] = {
        {"normal", [](CImgButton&) {}},
        {"hot", [](CImgButton& b) { SendMessage(b.GetHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); }},
        {"pressed", [](CImgButton& b) { SendMessage(b.GetHwnd(), BM_SETSTATE, 1, 0); }},
        {"checked", [](CImgButton& b) { SendMessage(b.GetHwnd(), BM_SETCHECK, BST_CHECKED, 0); }},
    };
    int id = 0;
    for (const auto& state : states) {
        CImgButton& button = Make(id++, CImgButton::kCheckBox);
        button.SetImage(Disc());
        state.make(button);
        const std::unique_ptr<BitmapObject> rendering(RenderWindow(button.GetHwnd()));
        ASSERT_TRUE(rendering) << state.name;
        EXPECT_TRUE(test::MatchesReference(*rendering,
                                           std::string(TALVIK_UI_KIT_REFERENCES "/img-button-") + state.name + ".png"));
    }
}

}  // namespace

namespace {

TEST(AdvOptToolbarButton, DescribesItselfAndIsPressedByItsDefaultAction) {
    RegisterSystemClasses();
    test::ControlHost host;
    test::RecordingClient client;
    // The button is held by shared_ptr, and the proxy obtained below does not keep it alive.
    auto first = std::make_shared<NAdvOpt::CAdvOptToolbarButton>(&client);
    auto second = std::make_shared<NAdvOpt::CAdvOptToolbarButton>(&client);
    first->Create(host.Window(), {0, 0, 80, 60}, 11, CImgButton::kRadioButton, L"General", WS_GROUP);
    second->Create(host.Window(), {0, 60, 80, 120}, 12, CImgButton::kRadioButton, L"Audio");
    // Checked beforehand so that the default action on the second button has something to uncheck,
    // as a click would.
    SendMessage(first->GetHwnd(), BM_SETCHECK, BST_CHECKED, 0);
    void* object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(second->GetHwnd(), OBJID_CLIENT, IID::IAccessible, &object), S_OK);
    auto* proxy = static_cast<IAccessible*>(object);
    std::wstring text;
    // Child id 0 stands for the button itself.
    proxy->get_accName(VariantI4(0), &text);
    EXPECT_EQ(text, L"Audio");
    proxy->get_accDefaultAction(VariantI4(0), &text);
    EXPECT_EQ(text, L"Press");
    VARIANT role;
    proxy->get_accRole(VariantI4(0), &role);
    // The role is push button although the button was created as a radio button.
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(proxy->accDoDefaultAction(VariantI4(0)), S_OK);
    EXPECT_TRUE(second->IsChecked());
    EXPECT_FALSE(first->IsChecked());
    // Destroying the button cuts the proxy off: later calls return an error, and the proxy itself
    // is still released by the test.
    second.reset();
    EXPECT_EQ(proxy->get_accName(VariantI4(0), &text), CO_E_OBJNOTCONNECTED);
    proxy->Release();
}

TEST(ThemedBitmapButton, DrawsTheFrameOfItsState) {
    RegisterSystemClasses();
    test::ControlHost host;
    // A strip of two 16 × 16 tiles: normal and hot (pressed has no frame of its own, and draws the face only).
    CThemedBitmapButton button(402, false);
    ASSERT_TRUE(button.IsLoaded());
    host.handle = [&button](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_DRAWITEM) {
            return std::nullopt;
        }
        button.OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return 1;
    };
    // BS_OWNERDRAW makes the button ask its parent to draw it; the handler above must be in place
    // before the first rendering.
    button.SubclassWindow(host.Create(L"BUTTON", BS_OWNERDRAW, {0, 0, 16, 16}, 3));
    const std::unique_ptr<BitmapObject> normal(RenderWindow(button.GetHwnd()));
    SendMessage(button.GetHwnd(), BM_SETSTATE, 1, 0);
    const std::unique_ptr<BitmapObject> pressed(RenderWindow(button.GetHwnd()));
    ASSERT_TRUE(normal && pressed);
    // Only a difference is required here: the normal state draws a frame over the face, the
    // pressed one does not.
    EXPECT_NE(normal->pixels, pressed->pixels);
}

}  // namespace
