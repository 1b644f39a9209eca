/*
 * Describes a toolbar and its button windows as one accessible object with simple children. A call
 * that needs the toolbar locks the weak pointer through Toolbar(), which keeps the toolbar alive
 * until the call ends and leads to CO_E_OBJNOTCONNECTED when it is gone. A child id is the
 * button's place in the list from GetButtonWindows() plus one, so an id means the same button only
 * while that list keeps its order.
 */
#include "ui/kit/accessibility/CAccToolbarObjectBase.h"

#include "platform/gdi/Rectangles.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/accessibility/AccessibleRect.h"

using namespace plat;

namespace {

constexpr LONG kToolbarState = 0x100;
constexpr LONG kButtonState = 0x8;

}  // namespace

CAccToolbarObjectBase* CAccToolbarObjectBase::Create(std::weak_ptr<AccessibleToolbar> toolbar) {
    return new CAccToolbarObjectBase(std::move(toolbar));
}

std::shared_ptr<AccessibleToolbar> CAccToolbarObjectBase::Toolbar() {
    auto toolbar = m_toolbar.lock();
    // Both tests are needed: the toolbar object can still be alive when its window has been
    // destroyed.
    return toolbar && IsWindow(toolbar->GetToolbarWindow()) ? toolbar : nullptr;
}

HWND CAccToolbarObjectBase::Button(AccessibleToolbar& toolbar, const VARIANT& child) {
    const auto buttons = toolbar.GetButtonWindows();
    // With three buttons, ids 1 to 3 give indexes 0 to 2. The range is checked before the
    // subtraction, so the index below stays inside the list.
    if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<LONG>(buttons.size())) {
        return nullptr;
    }
    return buttons[static_cast<std::size_t>(child.lVal - 1)];
}

HWND CAccToolbarObjectBase::GetParentWindow() {
    const auto toolbar = Toolbar();
    return toolbar ? GetParent(toolbar->GetToolbarWindow()) : nullptr;
}

HWND CAccToolbarObjectBase::GetControlWindow() {
    const auto toolbar = Toolbar();
    return toolbar ? toolbar->GetToolbarWindow() : nullptr;
}

HRESULT CAccToolbarObjectBase::get_accChildCount(LONG* count) {
    if (!count) {
        return E_INVALIDARG;
    }
    const auto toolbar = Toolbar();
    if (!toolbar) {
        return CO_E_OBJNOTCONNECTED;
    }
    *count = static_cast<LONG>(toolbar->GetButtonWindows().size());
    return S_OK;
}

HRESULT CAccToolbarObjectBase::get_accName(VARIANT child, std::wstring* name) {
    if (!name) {
        return E_INVALIDARG;
    }
    const auto toolbar = Toolbar();
    if (!toolbar) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (IsSelf(child)) {
        *name = toolbar->GetLocalizedText("toolbar_hint", L"Pages");
        return S_OK;
    }
    // A null button covers a wrong variant type as well as an unknown id, so no separate type
    // check is needed.
    const HWND button = Button(*toolbar, child);
    if (!button) {
        return E_INVALIDARG;
    }
    *name = GetWindowText(button);
    return S_OK;
}

HRESULT CAccToolbarObjectBase::get_accRole(VARIANT child, VARIANT* role) {
    if (!role) {
        return E_INVALIDARG;
    }
    *role = VariantI4(IsSelf(child) ? ROLE_SYSTEM_TOOLBAR : ROLE_SYSTEM_PUSHBUTTON);
    return S_OK;
}

// The states are fixed and need no toolbar, so this answers even after the toolbar is gone. A
// button's focus shows in get_accFocus() and not here.
HRESULT CAccToolbarObjectBase::get_accState(VARIANT child, VARIANT* state) {
    if (!state) {
        return E_INVALIDARG;
    }
    *state = VariantI4(IsSelf(child) ? kToolbarState : kButtonState);
    return S_OK;
}

HRESULT CAccToolbarObjectBase::get_accFocus(VARIANT* focus) {
    if (!focus) {
        return E_INVALIDARG;
    }
    *focus = VARIANT{};
    const auto toolbar = Toolbar();
    if (!toolbar) {
        return CO_E_OBJNOTCONNECTED;
    }
    const HWND focused = GetFocus();
    // Focus on the toolbar's own window is reported as an object, with a new reference that the
    // client must release. Focus on a button is reported as a child id: the button at index 2
    // gives id 3.
    if (focused == toolbar->GetToolbarWindow()) {
        focus->vt = VT_DISPATCH;
        focus->pdispVal = Self();
        return S_OK;
    }
    const auto buttons = toolbar->GetButtonWindows();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == focused) {
            *focus = VariantI4(static_cast<LONG>(i) + 1);
            return S_OK;
        }
    }
    // The focus is somewhere else, and the result stays an empty variant.
    return S_FALSE;
}

HRESULT CAccToolbarObjectBase::get_accSelection(VARIANT* selection) {
    if (!selection) {
        return E_INVALIDARG;
    }
    *selection = VARIANT{};
    const auto toolbar = Toolbar();
    if (!toolbar) {
        return CO_E_OBJNOTCONNECTED;
    }
    const auto buttons = toolbar->GetButtonWindows();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The selected button is found by its control id, not by its position. When none matches,
        // the result is an empty variant with S_OK.
        if (GetDlgCtrlID(buttons[i]) == toolbar->GetSelectedId()) {
            *selection = VariantI4(static_cast<LONG>(i) + 1);
            break;
        }
    }
    return S_OK;
}

// Selects nothing, whatever the flags; the result only tells whether the toolbar is still there.
HRESULT CAccToolbarObjectBase::accSelect(LONG, VARIANT) {
    return Toolbar() ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT CAccToolbarObjectBase::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
    const auto toolbar = Toolbar();
    if (!toolbar) {
        return left && top && width && height ? CO_E_OBJNOTCONNECTED : E_INVALIDARG;
    }
    // Null for the toolbar itself and for an unknown id, and both then get the rectangle of the
    // whole toolbar. Window rectangles are in screen coordinates already, so nothing is mapped.
    const HWND button = Button(*toolbar, child);
    RECT bounds{};
    GetWindowRect(button ? button : toolbar->GetToolbarWindow(), &bounds);
    return kit::PutLocation(bounds, left, top, width, height);
}

HRESULT CAccToolbarObjectBase::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    if (!end) {
        return E_INVALIDARG;
    }
    *end = VARIANT{};
    const auto toolbar = Toolbar();
    if (!toolbar) {
        return CO_E_OBJNOTCONNECTED;
    }
    // A start that is not a VT_I4 id counts as the toolbar itself.
    const LONG from = start.vt == VT_I4 ? start.lVal : 0;
    const LONG count = static_cast<LONG>(toolbar->GetButtonWindows().size());
    switch (direction) {
        case NAVDIR_DOWN:
        case NAVDIR_NEXT:
            // Steps only from one button to another: with three buttons, 2 leads to 3, while 3 and
            // the toolbar itself lead nowhere and leave the result empty.
            if (from > 0 && from < count) {
                *end = VariantI4(from + 1);
            }
            return S_OK;
        case NAVDIR_UP:
        case NAVDIR_PREVIOUS:
            if (from > 1) {
                *end = VariantI4(from - 1);
            }
            return S_OK;
        case NAVDIR_FIRSTCHILD:
            // First and last child exist only for the toolbar, as the buttons have no children. An
            // empty toolbar gives an empty result.
            if (from == CHILDID_SELF && count > 0) {
                *end = VariantI4(1);
            }
            return S_OK;
        case NAVDIR_LASTCHILD:
            if (from == CHILDID_SELF && count > 0) {
                *end = VariantI4(count);
            }
            return S_OK;
        // The buttons are reached by up and down, so there is no neighbour sideways: a valid
        // question with an empty answer, unlike the unknown directions below.
        case NAVDIR_LEFT:
        case NAVDIR_RIGHT:
            return S_OK;
        default:
            return E_INVALIDARG;
    }
}

HRESULT CAccToolbarObjectBase::accHitTest(LONG x, LONG y, VARIANT* child) {
    if (!child) {
        return E_INVALIDARG;
    }
    const auto toolbar = Toolbar();
    if (!toolbar) {
        return CO_E_OBJNOTCONNECTED;
    }
    *child = VariantI4(CHILDID_SELF);
    const auto buttons = toolbar->GetButtonWindows();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        RECT bounds{};
        // The point and the window rectangles are both in screen coordinates. The loop does not
        // stop at a hit, so the last of several overlapping buttons wins; without a hit the
        // toolbar itself stays the answer.
        if (GetWindowRect(buttons[i], &bounds) && PtInRect(&bounds, POINT{x, y})) {
            *child = VariantI4(static_cast<LONG>(i) + 1);
        }
    }
    return S_OK;
}
