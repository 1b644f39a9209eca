/*
 * Implements a vertical bar of radio buttons, one for each options page, that reports the chosen
 * one to its parent. A click reaches WindowProc as WM_COMMAND from the button; OnButtonCommand
 * records the id and sends it on in the toolbar's name. The buttons are owner-drawn, so their
 * WM_DRAWITEM is handed back to the button concerned. m_buttons owns them in display order, and
 * the layout, tab order and accessibility list follow it. Create must succeed before buttons are
 * added, since they are its child windows.
 */
#include "ui/dialogs/options/CAdvOptToolbar.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/kit/accessibility/CAccToolbarObjectBase.h"

namespace NAdvOpt {

using namespace plat;

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The children's notifications that go back to them (OCM_BASE + message); the platform's controls send no
// WM_COMPAREITEM, WM_DELETEITEM or WM_PARENTNOTIFY.
bool IsReflected(UINT message) {
    switch (message) {
        case WM_MEASUREITEM:
        case WM_NOTIFY:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            return true;
        default:
            return false;
    }
}

}  // namespace

CAdvOptToolbar::~CAdvOptToolbar() = default;

HWND CAdvOptToolbar::Create(HWND parent, const RECT& rect, UINT id, int layoutMode) {
    m_layoutMode = layoutMode;
    if (!RegisterKitClass(kClassName, 0, nullptr, nullptr)) {
        return nullptr;
    }
    // WS_EX_CONTROLPARENT lets Tab move into the buttons inside the toolbar.
    return CreateKitWindow(kClassName, WS_EX_CONTROLPARENT, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

// Takes over the image: it is deleted when the id is already in use or the button cannot be
// created, and handed to the button otherwise. The caller must not delete it after either result.
bool CAdvOptToolbar::AddButton(HBITMAP image, const std::wstring& text, int id) {
    if (Find(id)) {
        DeleteObject(image);
        return false;
    }
    auto button = std::make_shared<CAdvOptToolbarButton>(m_client);
    // Only the first button opens a group, so those after it belong to the same radio group and
    // the arrow keys move among them.
    const DWORD group = m_buttons.empty() ? WS_GROUP : 0;
    if (!button->Create(GetHwnd(), {0, 0, 0, 0}, static_cast<UINT>(id), CAdvOptToolbarButton::kRadioButton, text,
                        group)) {
        DeleteObject(image);
        return false;
    }
    button->SetTransparentColor(kMagenta);
    button->SetButtonImage(image);
    if (!m_buttons.empty()) {
        // Puts the new window behind the previous button, so the keyboard order matches the order
        // of adding.
        SetWindowPos(button->GetHwnd(), m_buttons.back()->GetHwnd(), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    m_buttons.push_back(std::move(button));
    return true;
}

void CAdvOptToolbar::SetButtonText(int id, const std::wstring& text) {
    if (CAdvOptToolbarButton* button = Find(id)) {
        button->SetText(text);
    }
}

void CAdvOptToolbar::SelectButton(int id) {
    if (CAdvOptToolbarButton* button = Find(id)) {
        // A simulated click takes the same way as a real one, so the parent is notified before
        // this returns.
        SendMessage(button->GetHwnd(), BM_CLICK, 0, 0);
    }
}

// Runs on every WM_SIZE, but adding a button does not trigger it; the caller does that once after
// the last one.
void CAdvOptToolbar::Layout() {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    int width = 0;
    int height = 0;
    if (m_layoutMode == kSizeFromHeight) {
        height = client.bottom - 2 * kMargin;
        width = static_cast<int>(std::floor(0.7 * height));
    } else {
        width = client.right - 2 * kMargin;
        // The other side follows from a fixed ratio, rounded down: a width of 90 gives 61.2 and so
        // 61.
        height = static_cast<int>(std::floor(0.68 * width));
    }
    int y = kMargin - kInset;
    for (const auto& button : m_buttons) {
        SetWindowPos(button->GetHwnd(), nullptr, kMargin, y, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        y += height + kGap;
    }
}

std::vector<HWND> CAdvOptToolbar::GetButtonWindows() {
    std::vector<HWND> windows;
    for (const auto& button : m_buttons) {
        windows.push_back(button->GetHwnd());
    }
    return windows;
}

IAccessible* CAdvOptToolbar::CreateAccessible() {
    // A weak reference, so an accessibility client does not keep the toolbar alive. It requires
    // the toolbar to be owned by a shared_ptr.
    return CAccToolbarObjectBase::Create(weak_from_this());
}

CAdvOptToolbarButton* CAdvOptToolbar::Find(int id) const {
    // Ids are unique because AddButton refuses one that is already present.
    const auto found = std::find_if(m_buttons.begin(), m_buttons.end(),
                                    [id](const auto& button) { return GetDlgCtrlID(button->GetHwnd()) == id; });
    return found == m_buttons.end() ? nullptr : found->get();
}

CAdvOptToolbarButton* CAdvOptToolbar::FindWindow(HWND hwnd) const {
    const auto found = std::find_if(m_buttons.begin(), m_buttons.end(),
                                    [hwnd](const auto& button) { return button->GetHwnd() == hwnd; });
    return found == m_buttons.end() ? nullptr : found->get();
}

// Without visual styles the background is the window colour.
void CAdvOptToolbar::DrawBackground(HDC dc) {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
}

void CAdvOptToolbar::OnButtonCommand(int id, HWND) {
    // Stored before the parent is told, as SendMessage runs the parent's handler at once.
    m_selected = id;
    SendMessage(GetParent(GetHwnd()), WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(GetHwnd()));
}

void CAdvOptToolbar::Paint() {
    PAINTSTRUCT paint;
    if (const HDC dc = BeginPaint(GetHwnd(), &paint)) {
        DrawBackground(dc);
    }
    EndPaint(GetHwnd(), &paint);
}

LRESULT CAdvOptToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            Layout();
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased, since Paint fills the whole client area; erasing as
            // well would flicker.
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_CTLCOLORBTN:
            // The same colour as DrawBackground uses, so the buttons blend into the bar.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        case WM_COMMAND:
            // A command from a window that is not one of the buttons goes on to the default
            // handling.
            if (FindWindow(reinterpret_cast<HWND>(lParam))) {
                OnButtonCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
                return 0;
            }
            break;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (CAdvOptToolbarButton* button = item ? FindWindow(item->hwndItem) : nullptr) {
                button->OnDrawItem(*item);
                return 1;
            }
            break;
        }
        case WM_GETOBJECT: {
            bool handled = true;
            const LRESULT result = OnGetObject(wParam, lParam, handled);
            if (handled) {
                return result;
            }
            break;
        }
        case WM_DESTROY:
            // Breaks instead of returning, so the default handling still sees the message.
            ReleaseAccessible();
            break;
        default:
            if (LRESULT result = 0;
                IsReflected(message) && ReflectNotification(GetHwnd(), message, wParam, lParam, result)) {
                return result;
            }
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

}  // namespace NAdvOpt
