/*
 * Runs a wizard sheet with its own button states, fonts and header painting. Button calls from
 * pages change a stored state, which is then applied to the window if there is one. The first
 * page's initialisation triggers the set-up of icons, fonts, position and header measures; OnPaint
 * relies on those measures and leaves the header to the platform when they are unusable.
 * Destroying the window resets the set-up but keeps the banner, which lives as long as the object.
 */
#include "ui/kit/wizards/WizardSheet.h"

#include <algorithm>

#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Shapes.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/Font.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/wizards/ButtonLayout.h"
#include "ui/kit/wizards/WindowTexts.h"
#include "ui/kit/wizards/WizardBanner.h"

using namespace plat;

namespace WIZARDS {
namespace {

// The keyboard messages, WM_KEYDOWN to the last of them.
constexpr UINT kFirstKeyMessage = 0x0100;
constexpr UINT kLastKeyMessage = 0x0109;

}  // namespace

WizardSheet::WizardSheet(HWND parent) : CPropertySheetImpl(nullptr, 0, parent) {
    // PSH_USEHBMHEADER makes the platform read the header as a bitmap handle, which SetBanner
    // stores in `hbmHeader`, and not as a resource.
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_HEADER | PSH_USEHBMHEADER | PSH_NOCONTEXTHELP;
    m_psh.dwFlags &= ~(PSH_WIZARD | PSH_HASHELP | PSH_WIZARDCONTEXTHELP);
}

WizardSheet::~WizardSheet() {
    DeleteObject(m_banner);
}

void WizardSheet::SetBackEnabled(bool enabled) {
    m_buttons.SetBackEnabled(enabled);
    ApplyButtons();
}

void WizardSheet::SetNextEnabled(bool enabled) {
    m_buttons.SetNextEnabled(enabled);
    ApplyButtons();
}

void WizardSheet::SetFinishEnabled(bool enabled) {
    m_buttons.SetFinishEnabled(enabled);
    ApplyButtons();
}

void WizardSheet::SetCancelEnabled(bool enabled) {
    m_buttons.SetCancelEnabled(enabled);
    ApplyButtons();
}

void WizardSheet::SetCurrentPage(int index) {
    SetActivePage(index);
}

void WizardSheet::SetButtons(DWORD flags) {
    m_buttons.SetButtons(flags, m_cancelAlwaysShown);
    ApplyButtons();
}

// The posted request is handled after the direct calls, so Back and Next end as its flags say.
void WizardSheet::ApplyButtons() {
    // Before the window exists only the state changes; OnPageInitialised applies it later.
    if (!m_hWnd) {
        return;
    }
    const WizardButtonRequest request = m_buttons.Request();
    SetWizardButtons(request.postedFlags);
    GetDlgItem(ID_WIZBACK).EnableWindow(request.backEnabled);
    GetDlgItem(ID_WIZNEXT).EnableWindow(request.nextEnabled);
    GetDlgItem(IDCANCEL).EnableWindow(request.cancelEnabled);
    GetDlgItem(ID_WIZFINISH).EnableWindow(request.finishEnabled);
}

void WizardSheet::SetBanner(HBITMAP banner) {
    DeleteObject(m_banner);
    // The sheet owns the widened copy, never the bitmap passed in. A null `banner` gives a null
    // copy, and MeasureHeader then keeps the platform's header.
    m_banner = WidenBanner(banner);
    m_psh.hbmHeader = m_banner;
}

INT_PTR WizardSheet::RunModal() {
    CMessageLoop* loop = GetMessageLoop();
    if (loop) {
        // Lets PreTranslateMessage see the loop's messages while the wizard runs. The filter is a
        // plain pointer to this object, so it must be removed before the sheet goes away.
        loop->AddMessageFilter(this);
    }
    const INT_PTR result = DoModal(m_psh.hwndParent ? m_psh.hwndParent : GetActiveWindow());
    if (loop) {
        loop->RemoveMessageFilter(this);
    }
    return result;
}

void WizardSheet::OnPageInitialised() {
    // Every page reports its initialisation, but only the first one per window may do the set-up;
    // a second run would create the fonts again and lose the first handles.
    if (m_setUp || !m_hWnd) {
        return;
    }
    m_setUp = true;
    SetUpIconsAndTexts();
    SetUpFonts();
    kit::CentreWindow(m_hWnd, m_psh.hwndParent);
    MeasureHeader();
    // Brings the window in line with button calls made before it existed.
    ApplyButtons();
}

void WizardSheet::SetUpFonts() {
    const LOGFONT message = MessageFont();
    m_buttonFont = CreateFontIndirect(&message);
    if (m_buttonFont) {
        // The layout must come before the font change, because it converts from the units of the
        // font that Back uses at that moment.
        LayOutButtonsForFont(m_hWnd, m_buttonFont);
        SetFontRecursive(m_hWnd, m_buttonFont);
    }
}

// The header is as high as the divider's top and the banner is scaled to that height; without either the sheet
// keeps the platform's own header.
void WizardSheet::MeasureHeader() {
    BITMAP info;
    const HWND divider = plat::GetDlgItem(m_hWnd, ID_WIZHEADERDIVIDER);
    if (!m_banner || !(m_psh.dwFlags & PSH_USEHBMHEADER) || !divider || !GetObject(m_banner, sizeof(info), &info)) {
        return;
    }
    m_bannerWidth = info.bmWidth;
    m_bannerHeight = info.bmHeight;
    m_headerHeight = kit::RectInParent(divider, m_hWnd).top + 1;
    // Keeps the banner's proportions: 750 by 100 pixels in a header 60 high becomes 450 wide.
    m_scaledBannerWidth = m_bannerHeight > 0 ? m_bannerWidth * m_headerHeight / m_bannerHeight : 0;
    // Leaving here keeps `m_customHeader` false, so OnPaint never stretches to or from an empty
    // size.
    if (m_bannerWidth == 0 || m_bannerHeight == 0 || m_headerHeight <= 0 || m_scaledBannerWidth == 0) {
        return;
    }
    LOGFONT title = MessageFont();
    // The factor works for either sign of the height: -12 becomes -18.
    title.lfHeight = title.lfHeight * 3 / 2;
    title.lfWeight = FW_BOLD;
    m_titleFont = CreateFontIndirect(&title);
    m_customHeader = true;
}

bool WizardSheet::PreTranslateMessage(MSG* msg) {
    // Only keyboard messages are taken; the rest go on through the loop untouched.
    if (!m_hWnd || msg->message < kFirstKeyMessage || msg->message > kLastKeyMessage) {
        return false;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        // Escape is caught before IsDialogMessage, which would otherwise turn it into a Cancel
        // command.
        SendMessage(WM_CLOSE);
        return true;
    }
    return IsDialogMessage(msg);
}

bool WizardSheet::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                       DWORD mapId) {
    using Map = MessageMap<WizardSheet>;
    static const Map map = {
        Map::OnMessage(WM_PAINT, &WizardSheet::OnPaint),
        Map::OnMessage(WM_DESTROY, &WizardSheet::OnDestroy),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

WizardSheet::HeaderTitle WizardSheet::HeaderTitleOf(const PROPSHEETPAGE& page) {
    // The pointer counts only when the page's flag declares it; `used` records whether both were
    // present.
    const bool used = (page.dwFlags & PSP_USEHEADERTITLE) && page.pszHeaderTitle;
    return {used ? page.pszHeaderTitle : L"", used};
}

std::wstring WizardSheet::CurrentHeaderTitle() const {
    const int index = m_hWnd ? GetActiveIndex() : -1;
    // The titles are looked up by page index, so their order must match that of the pages. An
    // index outside the list, or a page without a header title, gives an empty string.
    if (index < 0 || index >= static_cast<int>(m_headerTitles.size()) || !m_headerTitles[index].used) {
        return {};
    }
    return m_headerTitles[index].text;
}

bool WizardSheet::DrawHeaderTitle(HDC dc, const RECT& rect) {
    const std::wstring title = CurrentHeaderTitle();
    if (title.empty()) {
        return false;
    }
    // Restoring the saved state also selects the title font out of the context, so OnDestroy can
    // delete it later.
    const int saved = SaveDC(dc);
    if (m_titleFont) {
        SelectObject(dc, m_titleFont);
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // DrawText takes a rectangle it may change, so it gets a copy.
    RECT area = rect;
    DrawText(dc, title, &area, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    RestoreDC(dc, saved);
    return true;
}

void WizardSheet::PaintTitleThenAreas(HDC dc, const RECT& title, const RECT& leftArea, const RECT& pageArea) {
    if (!DrawHeaderTitle(dc, title)) {
        return;
    }
    FillRect(dc, &leftArea, GetSysColorBrush(COLOR_BTNFACE));
    FillRect(dc, &pageArea, GetSysColorBrush(COLOR_BTNFACE));
}

void WizardSheet::PaintAreasThenTitle(HDC dc, const RECT& title, const RECT& leftArea, const RECT& pageArea) {
    FillRect(dc, &leftArea, GetSysColorBrush(COLOR_WINDOW));
    FillRect(dc, &pageArea, GetSysColorBrush(COLOR_BTNFACE));
    // The title's rectangle can overlap the left area, so the text is drawn after the fills.
    DrawHeaderTitle(dc, title);
}

LRESULT WizardSheet::OnPaint(UINT, WPARAM, LPARAM, bool& handled) {
    if (!m_customHeader) {
        // Passes the message on without calling BeginPaint, so the platform can still paint the
        // whole sheet itself.
        handled = false;
        return 0;
    }
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client;
    GetClientRect(&client);
    // The banner sits at the right edge. With a scaled width of 450, a client width of 500 gives
    // 50; a width of 400 gives -50, and the banner's left end is cut off.
    const int left = client.right - m_scaledBannerWidth;
    const HDC source = CreateCompatibleDC(dc);
    const HBITMAP old = SelectObject(source, m_banner);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, left, 0, m_scaledBannerWidth, m_headerHeight, source, 0, 0, m_bannerWidth, m_bannerHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    const RECT title{kTitleLeft, 0, client.right, m_headerHeight};
    // A negative `left` is raised to 0, which makes the area empty instead of inverted.
    const RECT leftArea{0, 0, std::max(left, 0), m_headerHeight};
    const RECT pageArea{0, m_headerHeight, client.right, client.bottom};
    OnPaintHeader(dc, title, leftArea, pageArea);
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT WizardSheet::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    DeleteFont(m_titleFont);
    DeleteFont(m_buttonFont);
    m_titleFont = nullptr;
    m_buttonFont = nullptr;
    // Clearing the measures and both flags lets the same object set itself up afresh for another
    // window.
    m_bannerWidth = m_bannerHeight = m_headerHeight = m_scaledBannerWidth = 0;
    m_customHeader = false;
    m_setUp = false;
    // The message is only observed here; the sheet's normal handling of its destruction must still
    // follow.
    handled = false;
    return 0;
}

}  // namespace WIZARDS
