/*
 * Describes a single button window as an accessible object without children, which is why the
 * child ids passed to these methods are ignored. Calls that need the button lock it through
 * Button() and read its text, focus and place from the live window. Role, selection, navigation
 * and hit test answer without it, so they still work after the button is gone.
 */
#include "ui/kit/accessibility/CToolbarButtonAccessibility.h"

#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/accessibility/AccessibleRect.h"

using namespace plat;

namespace {

constexpr LONG kButtonState = 0x8;

}  // namespace

CToolbarButtonAccessibility* CToolbarButtonAccessibility::Create(std::weak_ptr<AccessibleButton> button) {
    return new CToolbarButtonAccessibility(std::move(button));
}

std::shared_ptr<AccessibleButton> CToolbarButtonAccessibility::Button() {
    auto button = m_button.lock();
    // The returned pointer keeps the button alive while the caller uses it. A button whose window
    // is destroyed counts as gone.
    return button && IsWindow(button->GetButtonWindow()) ? button : nullptr;
}

HWND CToolbarButtonAccessibility::GetParentWindow() {
    const auto button = Button();
    return button ? GetParent(button->GetButtonWindow()) : nullptr;
}

HWND CToolbarButtonAccessibility::GetControlWindow() {
    const auto button = Button();
    return button ? button->GetButtonWindow() : nullptr;
}

HRESULT CToolbarButtonAccessibility::get_accChildCount(LONG* count) {
    if (!count) {
        return E_INVALIDARG;
    }
    *count = 0;
    // The count is already zero by now, so a client that ignores the failure still reads a valid
    // number.
    return Button() ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT CToolbarButtonAccessibility::get_accName(VARIANT, std::wstring* name) {
    if (!name) {
        return E_INVALIDARG;
    }
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    *name = GetWindowText(button->GetButtonWindow());
    return S_OK;
}

HRESULT CToolbarButtonAccessibility::get_accRole(VARIANT, VARIANT* role) {
    if (!role) {
        return E_INVALIDARG;
    }
    *role = VariantI4(ROLE_SYSTEM_PUSHBUTTON);
    return S_OK;
}

HRESULT CToolbarButtonAccessibility::get_accState(VARIANT, VARIANT* state) {
    if (!state) {
        return E_INVALIDARG;
    }
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    // The focus is looked up at each call and added to the fixed state: 0x8 with
    // STATE_SYSTEM_FOCUSED (0x4) gives 0xC.
    const bool focused = GetFocus() == button->GetButtonWindow();
    *state = VariantI4(kButtonState | (focused ? STATE_SYSTEM_FOCUSED : 0));
    return S_OK;
}

HRESULT CToolbarButtonAccessibility::get_accSelection(VARIANT* selection) {
    if (!selection) {
        return E_INVALIDARG;
    }
    *selection = VARIANT{};
    // Success with an empty variant means that nothing is selected, as there are no children to
    // select.
    return S_OK;
}

HRESULT CToolbarButtonAccessibility::get_accDefaultAction(VARIANT, std::wstring* action) {
    if (!action) {
        return E_INVALIDARG;
    }
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    *action = button->GetLocalizedText("button_hint", L"Press");
    return S_OK;
}

HRESULT CToolbarButtonAccessibility::accSelect(LONG, VARIANT) {
    return S_OK;
}

HRESULT CToolbarButtonAccessibility::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT) {
    const auto button = Button();
    if (!button) {
        // With the button gone, a missing out pointer takes precedence over the lost connection.
        return left && top && width && height ? CO_E_OBJNOTCONNECTED : E_INVALIDARG;
    }
    RECT bounds{};
    GetWindowRect(button->GetButtonWindow(), &bounds);
    return kit::PutLocation(bounds, left, top, width, height);
}

HRESULT CToolbarButtonAccessibility::accNavigate(LONG, VARIANT, VARIANT* end) {
    if (!end) {
        return E_INVALIDARG;
    }
    *end = VARIANT{};
    // An empty result with S_OK: there is nothing to move to in whatever direction is asked.
    return S_OK;
}

// The point is not looked at; with no children, the button itself is the one possible answer.
HRESULT CToolbarButtonAccessibility::accHitTest(LONG, LONG, VARIANT* child) {
    if (!child) {
        return E_INVALIDARG;
    }
    *child = VariantI4(CHILDID_SELF);
    return S_OK;
}

// Pressed as a mouse release at its top-left corner presses it: a check box toggles, a radio button checks.
HRESULT CToolbarButtonAccessibility::accDoDefaultAction(VARIANT) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    // SendMessage() returns only after the window has handled the release, so S_OK comes after the
    // button's reaction. The shared pointer above keeps the button object alive meanwhile, even if
    // that reaction closes its window.
    SendMessage(button->GetButtonWindow(), WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    return S_OK;
}
