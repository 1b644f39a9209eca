/*
 * Keeps a slider, a spin control, a value label and the web view on one zoom. The message map
 * sends slider, spin and Reset actions to handlers that work out the new percentage, and SetZoom
 * brings the controls to it and writes it to the view at once. OK therefore has nothing left to
 * write, while Cancel writes back m_openingZoom. WM_INITDIALOG has to come first, since it finds
 * the controls and reads that opening zoom.
 */
#include "ui/conversation/chat/CExplorerZoomDlg.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Window.h"
#include "platform/webview/WebView.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/conversation/chat/ZoomScale.h"
#include "ui/kit/dialogs/WindowPlacement.h"

using namespace plat;
using conversation::ZoomScale;

namespace {

constexpr int kSlider = 1204;
constexpr int kCaption = 1371;
constexpr int kValue = 1460;
constexpr int kSpin = 1461;
constexpr int kReset = 1462;

}  // namespace

CExplorerZoomDlg::CExplorerZoomDlg(CClient* client, IWebView* view) : m_client(client), m_view(view) {}

// A parent handle that is no longer a window is replaced by null, so the dialog still opens,
// without an owner.
INT_PTR CExplorerZoomDlg::Run(HWND parent) {
    return m_template.IsValid() ? DoModalIndirect(m_template.Get(), plat::IsWindow(parent) ? parent : nullptr) : -1;
}

bool CExplorerZoomDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                            DWORD mapId) {
    using Map = MessageMap<CExplorerZoomDlg>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CExplorerZoomDlg::OnInitDialog),
        Map::OnMessage(WM_HSCROLL, &CExplorerZoomDlg::OnHScroll),
        Map::OnNotify(kSpin, UDN_DELTAPOS, &CExplorerZoomDlg::OnSpinDelta),
        Map::OnCommand(kReset, &CExplorerZoomDlg::OnReset),
        Map::OnCommand(IDOK, &CExplorerZoomDlg::OnOk),
        Map::OnCommand(IDCANCEL, &CExplorerZoomDlg::OnCancel),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CExplorerZoomDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    SetUpControls();
    m_openingZoom = ReadZoom();
    // SetZoom returns early when the value equals m_currentZoom. Starting from 0 makes the first
    // call fill the controls, even when the dialog object is run a second time with the same zoom.
    // That call does not apply the value, so opening the dialog leaves the view untouched.
    m_currentZoom = 0;
    // A zoom the view holds outside the range is shown at its bound; Cancel still writes back what was read.
    SetZoom(ZoomScale::Clamped(m_openingZoom), false, false);
    SetTexts();
    kit::CopyWindowIcons(m_hWnd, plat::GetParent(m_hWnd));
    return 1;
}

void CExplorerZoomDlg::SetUpControls() {
    m_slider = GetDlgItem(kSlider);
    m_spin = GetDlgItem(kSpin);
    m_value = GetDlgItem(kValue);
    plat::SendMessage(m_spin, UDM_SETRANGE32, ZoomScale::kMinimum, ZoomScale::kMaximum);
    plat::SendMessage(m_spin, UDM_SETPOS32, 0, ZoomScale::kDefault);
    // TBM_SETRANGE packs both bounds into one LPARAM as 16-bit words, so the slider's limits must
    // fit in 16 bits; the spin control's message takes full integers.
    plat::SendMessage(m_slider, TBM_SETRANGE, 1, MAKELPARAM(ZoomScale::kSliderMinimum, ZoomScale::kSliderMaximum));
    plat::SendMessage(m_slider, TBM_SETPOS, 1, ZoomScale::SliderPositionOf(ZoomScale::kDefault));
}

void CExplorerZoomDlg::SetTexts() {
    const conversation::SectionTexts texts(m_client, "iezoom_dlg");
    SetWindowText(texts.Text("title", L"Adjust optical zoom"));
    SetDlgItemText(kCaption, texts.Text("caption", L"Current zoom value"));
    const conversation::SectionTexts buttons(m_client, "buttons");
    for (const auto& [id, key] : {std::pair{IDOK, "ok"}, std::pair{IDCANCEL, "cancel"}}) {
        // These keys have no fallback text, so an empty result leaves the caption from the
        // template in place.
        if (const std::wstring text = buttons.Text(key); !text.empty()) {
            SetDlgItemText(id, text);
        }
    }
}

// A view that does not answer counts as 100 %.
int CExplorerZoomDlg::ReadZoom() const {
    return m_view ? m_view->Zoom() : ZoomScale::kDefault;
}

void CExplorerZoomDlg::WriteZoom(int percent) {
    if (m_view) {
        m_view->SetZoom(percent);
    }
}

// Every zoom change goes through here. `fromSlider` leaves the slider where the user put it, and
// `apply` is false only while the dialog opens. An unchanged value does nothing, so the view is
// not written again.
void CExplorerZoomDlg::SetZoom(int value, bool fromSlider, bool apply) {
    if (value == m_currentZoom) {
        return;
    }
    m_currentZoom = value;
    plat::SendMessage(m_spin, UDM_SETPOS32, 0, value);
    if (!fromSlider) {
        plat::SendMessage(m_slider, TBM_SETPOS, 1, ZoomScale::SliderPositionOf(value));
    }
    plat::SetWindowText(m_value, fmt::sprintf(L" %i%%", value));
    if (apply) {
        WriteZoom(value);
    }
}

// The slider is not moved back onto the zoom it gives: 2096 stays where it is at 124 %.
LRESULT CExplorerZoomDlg::OnHScroll(UINT, WPARAM, LPARAM lParam, bool& handled) {
    if (reinterpret_cast<HWND>(lParam) != m_slider) {
        handled = false;
        return 0;
    }
    const int zoom = ZoomScale::ZoomAt(static_cast<int>(plat::SendMessage(m_slider, TBM_GETPOS, 0, 0)));
    if (zoom != m_currentZoom) {
        SetZoom(zoom, true, true);
    }
    return 0;
}

// A step the dialog takes is reported handled, so that the control does not move on its own; at a bound the
// control is left to stop there itself.
LRESULT CExplorerZoomDlg::OnSpinDelta(int, NMHDR* header, bool&) {
    const auto* notice = reinterpret_cast<const NMUPDOWN*>(header);
    // The step starts from m_currentZoom, not from the position in the notice, so it continues
    // from the last zoom whichever control set it.
    const auto zoom = ZoomScale::Stepped(m_currentZoom, notice->iDelta);
    if (!zoom) {
        return 0;
    }
    SetZoom(*zoom, false, true);
    return 1;
}

LRESULT CExplorerZoomDlg::OnReset(WORD, WORD, HWND, bool&) {
    if (m_currentZoom != ZoomScale::kDefault) {
        SetZoom(ZoomScale::kDefault, false, true);
    }
    return 0;
}

LRESULT CExplorerZoomDlg::OnOk(WORD, WORD, HWND, bool&) {
    EndDialog(IDOK);
    return 0;
}

LRESULT CExplorerZoomDlg::OnCancel(WORD, WORD, HWND, bool&) {
    // The value read at opening is written unclamped, and even when nothing was changed.
    WriteZoom(m_openingZoom);
    EndDialog(IDCANCEL);
    return 0;
}
