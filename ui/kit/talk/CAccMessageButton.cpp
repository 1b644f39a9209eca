/*
 * Answers accessibility calls about the push-to-talk button by reading the live CMessageButton and
 * translating its state into roles, state flags and texts. The calls get the button through
 * Button(), which holds it for the length of the call and gives null once its window is gone.
 * Nothing is cached here, so an answer reflects the moment of the call. The parts are numbers
 * within a single window, so focus and location are those of the whole window, while names, roles
 * and pressed state differ by part. The default action goes back into the button through Toggle.
 */
#include "ui/kit/talk/CAccMessageButton.h"

#include "platform/ui/Activation.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/accessibility/AccessibleRect.h"
#include "ui/kit/accessibility/RoleText.h"
#include "ui/kit/talk/CMessageButton.h"

using namespace plat;

namespace {

// Limits the role text handed over as the fallback, not what GetLocalizedText returns.
constexpr std::size_t kMaxActionText = 79;

// Guards the use of child.lVal as an index into kNames, so its range has to change together with
// the Child enum and that table.
bool IsPart(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal >= 0 && child.lVal <= 2;
}

}  // namespace

CAccMessageButton* CAccMessageButton::Create(std::weak_ptr<CMessageButton> button) {
    return new CAccMessageButton(std::move(button));
}

// The object can outlive its window, so a successful lock is not enough and the window is tested
// too.
std::shared_ptr<CMessageButton> CAccMessageButton::Button() {
    auto button = m_button.lock();
    return button && IsWindow(button->GetHwnd()) ? button : nullptr;
}

HWND CAccMessageButton::GetParentWindow() {
    const auto button = Button();
    return button ? GetParent(button->GetHwnd()) : nullptr;
}

HWND CAccMessageButton::GetControlWindow() {
    const auto button = Button();
    return button ? button->GetHwnd() : nullptr;
}

// The whole is child 0 and is not counted. The pointer is tested before the connection here, so a
// null pointer gives E_INVALIDARG even after the button is gone.
HRESULT CAccMessageButton::get_accChildCount(LONG* count) {
    if (!count) {
        return E_INVALIDARG;
    }
    if (!Button()) {
        return CO_E_OBJNOTCONNECTED;
    }
    *count = 2;
    return S_OK;
}

HRESULT CAccMessageButton::get_accName(VARIANT child, std::wstring* name) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (!name) {
        return E_INVALIDARG;
    }
    if (!IsPart(child)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // Indexed by child number, so the rows must keep the order whole, talk, lock: child 2 reads
    // "accname_hold"'s successor, "accname_push", with "Lock to talk" beside it.
    static const struct {
        const char* key;
        const wchar_t* fallback;
    } kNames[] = {{"accname", L"Push to talk"}, {"accname_hold", L"Push to talk"}, {"accname_push", L"Lock to talk"}};
    *name = button->GetLocalizedText(kNames[child.lVal].key, kNames[child.lVal].fallback);
    return S_OK;
}

HRESULT CAccMessageButton::get_accRole(VARIANT child, VARIANT* role) {
    if (!Button()) {
        return CO_E_OBJNOTCONNECTED;
    }
    // A child that is not VT_I4 is a bad argument, while a number outside the parts, such as 7,
    // gets DISP_E_MEMBERNOTFOUND below.
    if (!role || child.vt != VT_I4) {
        return E_INVALIDARG;
    }
    if (!IsPart(child)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    *role = VariantI4(child.lVal == kWhole ? ROLE_SYSTEM_GROUPING : ROLE_SYSTEM_PUSHBUTTON);
    return S_OK;
}

HRESULT CAccMessageButton::get_accState(VARIANT child, VARIANT* state) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (!state) {
        return E_INVALIDARG;
    }
    if (!IsPart(child)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // The window has the focus, not a part, so all three parts report it alike. If no flag is set
    // by the end, STATE_SYSTEM_DEFAULT is answered in place of zero.
    LONG value = GetFocus() == button->GetHwnd() ? STATE_SYSTEM_FOCUSED
                 : button->IsTalkAllowed()       ? STATE_SYSTEM_FOCUSABLE
                                                 : 0;
    // The whole counts as pressed when either part is. With only the lock hot, children 0 and 2
    // are pressed and child 1 is not.
    const bool talkPressed = button->IsPressed() && child.lVal != kLock;
    const bool lockPressed = button->IsLockHot() && child.lVal != kTalk;
    if (talkPressed || lockPressed) {
        value |= STATE_SYSTEM_PRESSED;
    }
    *state = VariantI4(value ? value : STATE_SYSTEM_DEFAULT);
    return S_OK;
}

HRESULT CAccMessageButton::get_accDefaultAction(VARIANT child, std::wstring* action) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (!action || child.vt != VT_I4) {
        return E_INVALIDARG;
    }
    if (!IsPart(child)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    *action = button->GetLocalizedText("action", kit::RoleText(ROLE_SYSTEM_PUSHBUTTON).substr(0, kMaxActionText));
    return S_OK;
}

HRESULT CAccMessageButton::accDoDefaultAction(VARIANT child) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (child.vt != VT_I4) {
        return E_INVALIDARG;
    }
    if (!IsPart(child)) {
        return DISP_E_MEMBERNOTFOUND;
    }
    // The whole acts like the talk part. Toggle's result is dropped, so S_OK means that the action
    // was passed on, not that a talk has started.
    button->Toggle(child.lVal == kLock);
    return S_OK;
}

HRESULT CAccMessageButton::accHitTest(LONG x, LONG y, VARIANT* child) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (!child) {
        return E_INVALIDARG;
    }
    // The caller gives screen coordinates, and OnLockStrip is asked in client ones. A point off
    // the lock strip counts as the talk part; the whole is never the answer.
    POINT point{x, y};
    ScreenToClient(button->GetHwnd(), &point);
    *child = VariantI4(button->OnLockStrip(point) ? kLock : kTalk);
    return S_OK;
}

// The child is ignored: each part answers with the screen rectangle of the whole window.
HRESULT CAccMessageButton::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    RECT bounds{};
    GetWindowRect(button->GetHwnd(), &bounds);
    return kit::PutLocation(bounds, left, top, width, height);
}

HRESULT CAccMessageButton::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    if (!Button()) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (!end || direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD) {
        return E_INVALIDARG;
    }
    *end = VARIANT{};
    // A start that is not a number becomes -1, which matches no case below, so the end stays
    // empty.
    const LONG from = start.vt == VT_I4 ? start.lVal : -1;
    switch (direction) {
        case NAVDIR_DOWN:
        case NAVDIR_RIGHT:
        case NAVDIR_NEXT:
            // The parts form a row of two without wrapping: next from talk (1) gives lock (2),
            // previous from lock gives talk. Next from lock or previous from talk leaves the end
            // empty, still with S_OK.
            if (from == kTalk) {
                *end = VariantI4(kLock);
            }
            break;
        case NAVDIR_UP:
        case NAVDIR_LEFT:
        case NAVDIR_PREVIOUS:
            if (from > kTalk && from <= kLock) {
                *end = VariantI4(from - 1);
            }
            break;
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD:
            // Only the whole has children: its first is talk, its last is lock.
            if (from == kWhole) {
                *end = VariantI4(direction == NAVDIR_FIRSTCHILD ? kTalk : kLock);
            }
            break;
        default:
            break;
    }
    return S_OK;
}

HRESULT CAccMessageButton::accSelect(LONG flags, VARIANT child) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    // Taking the focus is the one selection supported; other flags sent along with it are ignored.
    if (!(flags & SELFLAG_TAKEFOCUS) || !IsPart(child)) {
        return S_FALSE;
    }
    SetFocus(button->GetHwnd());
    // SetFocus can fail, so success is judged by which window holds the focus afterwards.
    return GetFocus() == button->GetHwnd() ? S_OK : S_FALSE;
}

HRESULT CAccMessageButton::get_accFocus(VARIANT* focus) {
    const auto button = Button();
    if (!button) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (!focus) {
        return E_INVALIDARG;
    }
    *focus = VARIANT{};
    // GetFocus knows only the focus of the calling thread, so this answer holds on the button's
    // own thread.
    if (GetFocus() != button->GetHwnd()) {
        return S_FALSE;
    }
    *focus = VariantI4(kWhole);
    return S_OK;
}

HRESULT CAccMessageButton::get_accSelection(VARIANT* selection) {
    if (!Button()) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (!selection) {
        return E_INVALIDARG;
    }
    *selection = VARIANT{};
    // Parts cannot be selected, so the answer is an empty variant with S_OK.
    return S_OK;
}
