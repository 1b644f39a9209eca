/*
 * Wraps an owner-drawn BUTTON window, keeps its check and hover state itself and invalidates the
 * window when something visible changes. Create has to succeed before painting, because it
 * subclasses the window and then has Initialise build the font, text height and colours that the
 * drawing reads. The setters may run earlier, since Repaint does nothing without a window.
 * WindowProc updates the state first and then passes mouse and key messages to DefaultProc, so the
 * standard button can still notify the parent. Radio buttons of a group reach each other by window
 * messages alone and hold no pointers to one another.
 */
#include "ui/kit/controls/CImgButton.h"

#include "platform/gdi/Rectangles.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"

namespace NGui::NImgButton {

using namespace plat;

namespace {

// Averages channel by channel. The bytes are promoted to int before they are added, so 255 and 51
// give 306 / 2 = 153 instead of wrapping; odd sums round down.
COLORREF Average(COLORREF a, COLORREF b) {
    return RGB(static_cast<BYTE>((GetRValue(a) + GetRValue(b)) / 2),
               static_cast<BYTE>((GetGValue(a) + GetGValue(b)) / 2),
               static_cast<BYTE>((GetBValue(a) + GetBValue(b)) / 2));
}

}  // namespace

CImgButton::~CImgButton() {
    if (m_font) {
        DeleteFont(m_font);
    }
}

HWND CImgButton::Create(HWND parent, const RECT& rect, UINT id, int kind, const std::wstring& text, DWORD style) {
    m_kind = kind;
    m_text = text;
    // With BS_OWNERDRAW the system keeps no check state for the button, hence m_checked and the
    // BM_GETCHECK and BM_SETCHECK cases of WindowProc.
    const HWND hwnd =
        CreateWindowEx(0, L"BUTTON", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | style, rect.left,
                       rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, id, nullptr);
    if (!hwnd || !SubclassWindow(hwnd)) {
        return nullptr;
    }
    Initialise();
    return hwnd;
}

// What the window's creation sets up: the menu font (else the default GUI font), its text height, the colours.
void CImgButton::Initialise() {
    NONCLIENTMETRICS metrics;
    LOGFONT font{};
    // A failed query or a menu font without a height falls back to the stock GUI font.
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) && metrics.lfMenuFont.lfHeight) {
        font = metrics.lfMenuFont;
    } else {
        GetFontInfo(GetStockFont(DEFAULT_GUI_FONT), &font);
    }
    m_font = CreateFontIndirect(&font);
    HDC dc = GetDC(GetHwnd());
    // The extent is measured with the font selected in the device context, so m_font goes in
    // first. The height is that of the font whichever character is measured; ImageRect reserves it
    // under the image when the text stands below.
    const HFONT previous = SelectFont(dc, m_font);
    SIZE size{};
    GetTextExtentPoint32(dc, L"1", &size);
    m_textHeight = size.cy;
    // Puts the old font back so that m_font is selected nowhere when the destructor deletes it.
    SelectFont(dc, previous);
    ReleaseDC(GetHwnd(), dc);
    UpdateColours();
}

void CImgButton::UpdateColours() {
    m_background = GetSysColor(COLOR_WINDOW);
    // The hot fill lies halfway between the window colour and the pressed fill. The latter comes
    // from a virtual method, so a derived class that changes the pressed colour shifts the hot one
    // too.
    m_hotColour = Average(m_background, GetPressedFillColor());
}

COLORREF CImgButton::GetHighlightColor() {
    return GetSysColor(COLOR_MENUHILIGHT) | 0x80000000;
}

COLORREF CImgButton::GetPressedFillColor() {
    return GetSysColor(COLOR_MENUHILIGHT);
}

COLORREF CImgButton::GetBorderColor() {
    return GetSysColor(COLOR_ACTIVEBORDER);
}

COLORREF CImgButton::GetTextColor() {
    return GetSysColor(COLOR_BTNTEXT);
}

COLORREF CImgButton::GetBackgroundColor() {
    return m_background;
}

COLORREF CImgButton::GetTransparentColor() {
    return CLR_NONE;
}

void CImgButton::SetImage(HBITMAP image, COLORREF transparent) {
    m_image.SetBitmap(image, transparent);
    Repaint();
}

void CImgButton::SetImagePlacement(int horizontal, int vertical) {
    m_horizontal = horizontal;
    m_vertical = vertical;
    Repaint();
}

void CImgButton::SetTextPosition(int position) {
    m_textPosition = position;
    Repaint();
}

// Draw reads m_text, while the window text serves whoever asks the window. A text set before
// Create is replaced by the one passed to Create.
void CImgButton::SetText(const std::wstring& text) {
    m_text = text;
    if (GetHwnd()) {
        SetWindowText(GetHwnd(), text);
    }
    Repaint();
}

void CImgButton::Repaint() {
    if (GetHwnd()) {
        // No erase is asked for, as Draw fills the whole client area anyway.
        InvalidateRect(GetHwnd(), nullptr, false);
    }
}

// Leaving `handled` false lets WindowProc go on to DefaultProc; an override that sets it true has
// its own result returned instead.
LRESULT CImgButton::OnDestroyHook(bool& handled) {
    handled = false;
    return 0;
}

LRESULT CImgButton::OnGetObjectHook(WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

// A check box toggles; an unchecked radio button unchecks the radio buttons of its group and checks itself.
void CImgButton::Click() {
    if (m_kind == kCheckBox) {
        m_checked = !m_checked;
    } else if (m_kind == kRadioButton && !m_checked) {
        const HWND parent = GetParent(GetHwnd());
        // GetNextDlgGroupItem wraps round within the group, so coming back to this button ends the
        // walk, as does null.
        for (HWND other = GetNextDlgGroupItem(parent, GetHwnd(), false); other && other != GetHwnd();
             other = GetNextDlgGroupItem(parent, other, false)) {
            // The group may hold other controls, so each is asked its kind. A window that doesn't
            // know the message normally answers 0, which equals kPushButton, and is left alone.
            if (SendMessage(other, kQueryKind, 0, 0) == kRadioButton) {
                SendMessage(other, BM_SETCHECK, 0, 0);
                InvalidateRect(other, nullptr, false);
            }
        }
        m_checked = true;
    }
    Repaint();
}

LRESULT CImgButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    switch (message) {
        case WM_DESTROY: {
            const LRESULT result = OnDestroyHook(handled);
            if (handled) {
                return result;
            }
            break;
        }
        case WM_GETOBJECT: {
            const LRESULT result = OnGetObjectHook(wParam, lParam, handled);
            if (handled) {
                return result;
            }
            break;
        }
        // Reports the background as erased, which avoids flicker before the buffered picture is
        // copied over it.
        case WM_ERASEBKGND:
            return 1;
        case BM_GETCHECK:
            return m_checked ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // Any value but BST_CHECKED clears the check, and the rest of the radio group is left
            // as it is; only Click unchecks the others.
            m_checked = wParam == BST_CHECKED;
            Repaint();
            return 0;
        case kQueryKind:
            return m_kind;
        case BM_CLICK:
            // A click by message checks the button as the mouse's does, before the parent hears of it.
            Click();
            break;
        case WM_MOUSEMOVE:
            // TME_LEAVE delivers a single WM_MOUSELEAVE and then lapses, so it is requested anew
            // on the first move after each entry. The m_hot test keeps later moves from repeating
            // the request and the repaint.
            if (!m_hot) {
                m_hot = true;
                TRACKMOUSEEVENT track;
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = GetHwnd();
                TrackMouseEvent(&track);
                Repaint();
            }
            break;
        case WM_MOUSELEAVE:
            m_hot = false;
            Repaint();
            break;
        case WM_LBUTTONUP: {
            RECT client{};
            GetClientRect(GetHwnd(), &client);
            // A release outside the button cancels the click. Inside, the state changes before
            // DefaultProc runs, so a parent handling the notification already reads the new
            // IsChecked.
            if (PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                Click();
            }
            break;
        }
        case WM_KEYUP:
            if (wParam == VK_SPACE) {
                Click();
            }
            break;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

}  // namespace NGui::NImgButton
