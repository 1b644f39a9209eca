#include "ui/dialogs/about/CAboutDlg.h"

#include <algorithm>

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/SystemInfo.h"
#include "foundation/TextEdit.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CServers.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/dialogs/about/AboutCredits.h"
#include "ui/dialogs/notices/SectionTexts.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/wizards/PageTitles.h"
#include "ui/kit/wizards/WindowTexts.h"

using namespace plat;

namespace {

constexpr int kProduct = 1018;
constexpr int kVersion = 1012;
constexpr int kNetwork = 1016;
constexpr int kCopyright = 1009;
constexpr int kCreditsCaption = 1083;
constexpr int kCredits = 1021;
// A label is drawn with at most this many characters, as the dialog's fixed buffers held.
constexpr std::size_t kMostLabelCharacters = 126;

}  // namespace

// The icon strip of the small dialogs stays unused: the about box paints its logo and labels itself.
CAboutDlg::CAboutDlg(CClient* client, HWND iconSource) : CSmallIconDlg<101>(0, client, iconSource) {}

bool CAboutDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                     DWORD mapId) {
    using Map = MessageMap<CAboutDlg>;
    // Built on the first call and shared by all instances. WM_SIZE stands before the base's map,
    // so OnSize must leave it unhandled for the base to see it too.
    static const Map map = {
        Map::OnMessage(WM_SIZE, &CAboutDlg::OnSize),
        Map::Chain<CSmallIconDlgBase>(),
        Map::OnCommand(IDOK, &CAboutDlg::OnEnd),
        Map::OnCommand(IDCANCEL, &CAboutDlg::OnEnd),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CAboutDlg::OnInitDialog() {
    if (const auto customization = Client() ? Client()->GetCustomization() : nullptr) {
        m_logo.SetBitmap(customization->LoadAboutLogo(CLR_NONE));
        // A frame as wide as the bitmap makes the logo a single still frame, the frame 0 that
        // OnPaintDialog draws.
        m_logo.SetFrameWidth(m_logo.GetBitmapWidth());
    }
    const auto servers = Client() ? Client()->GetServers() : nullptr;
    m_productName = servers ? servers->GetShortName() : std::wstring();
    // Kept as the fallback for ApplyTexts, which uses it when the language has no title for this
    // box.
    m_title = ReplaceAll(Caption(), L"%name%", m_productName);
    PlaceLogo();
    SetUpLabels();
    m_copyright = WIZARDS::GetDlgItemTextString(m_hWnd, kCopyright);
    MakeLinkStatic(GetDlgItem(kCopyright));
    if (const std::wstring credits = dialogs::AboutCreditsText(Client()); !credits.empty()) {
        SetDlgItemText(kCredits, credits);
    }
    // Puts the caret at the start with nothing selected, so the long text does not open
    // highlighted.
    SendDlgItemMessage(kCredits, EM_SETSEL, 0, 0);
    AnchorControls();
    ApplyTexts();
    return GetDlgItem(IDOK);
}

void CAboutDlg::OnDestroyDialog() {
    m_logo.Clear();
}

// The logo's right edge stays at the text box's, its top at the product name's.
void CAboutDlg::PlaceLogo() {
    const HWND box = GetDlgItem(kCredits);
    HWND top = GetDlgItem(kProduct);
    if (!top) {
        top = GetDlgItem(kVersion);
    }
    // Without a text box, a label or a logo frame the old rectangle stays; OnPaintDialog checks
    // the frame count itself before drawing.
    if (!box || !top || m_logo.GetFrameCount() == 0) {
        return;
    }
    const int right = kit::RectInParent(box, m_hWnd).right;
    const int y = kit::RectInParent(top, m_hWnd).top;
    // With the box's right edge at 400, the label's top at 10 and a 120 x 60 logo this gives {280,
    // 10, 400, 70}.
    m_logoRect = {right - m_logo.GetFrameWidth(), y, right, y + m_logo.GetFrameHeight()};
}

void CAboutDlg::SetUpLabels() {
    const HWND product = GetDlgItem(kProduct);
    if (!product) {
        return;
    }
    // The font goes first, because FitLabel measures the text with the font the label has at that
    // moment.
    CWindow(product).SetFont(BoldFont() ? BoldFont() : CWindow(product).GetFont());
    const RECT productRect = kit::RectInParent(product, m_hWnd);
    FitLabel(kProduct, m_productName, productRect.left, productRect.top);
    // Read again after fitting: the version goes below the product name's new bottom edge and the
    // network to the right of its new right edge, on the same row.
    const RECT fitted = kit::RectInParent(product, m_hWnd);
    FitLabel(kVersion, GetModuleVersionString(true), fitted.left, fitted.bottom);
    const std::string network = Client() ? Client()->GetNetworkName() : std::string();
    if (network.empty()) {
        const CWindow label = GetDlgItem(kNetwork);
        label.ShowWindow(SW_HIDE);
        // Hiding is not enough, since PaintLabel draws the text of hidden labels as well; the
        // empty text is what keeps the network off the box.
        label.SetWindowText(L"");
    } else {
        FitLabel(kNetwork, L" / " + Utf8ToWide(network), fitted.right, fitted.top);
    }
}

void CAboutDlg::FitLabel(int id, const std::wstring& text, int x, int y) {
    const CWindow label = GetDlgItem(id);
    if (!label) {
        return;
    }
    // Hidden so that the control does not draw itself; OnPaintDialog paints its text directly on
    // the dialog.
    label.ShowWindow(SW_HIDE);
    label.SetWindowText(text);
    SIZE extent{0, 0};
    if (const HDC dc = GetDC(label)) {
        const HFONT old = SelectObject(dc, label.GetFont());
        GetTextExtentPoint32(dc, text, &extent);
        // The previous font goes back before the context is released, so the label's font is not
        // left selected in it.
        SelectObject(dc, old);
        ReleaseDC(label, dc);
    }
    RECT client;
    GetClientRect(&client);
    // In a client area 450 wide a label gets at most 300; PaintLabel ends a longer text with an
    // ellipsis.
    const int width = std::min<int>(extent.cx, (client.right - client.left) * 2 / 3);
    label.MoveWindow(x, y, width, extent.cy);
}

void CAboutDlg::AnchorControls() {
    using P = CControlPositioner;
    CControlPositioner& positioner = Positioner();
    positioner.Attach(m_hWnd);
    for (const int id : {kProduct, kVersion, kNetwork, kCreditsCaption}) {
        positioner.SetHorizontalAnchor(GetDlgItem(id), P::kFollowNear, P::kFollowNear);
    }
    positioner.SetHorizontalAnchor(GetDlgItem(kCopyright), P::kFollowNear, P::kFollowFar);
    positioner.SetHorizontalAnchor(GetDlgItem(kCredits), P::kFollowNear, P::kFollowFar);
    positioner.SetVerticalAnchor(GetDlgItem(kCredits), P::kFollowNear, P::kFollowFar);
}

void CAboutDlg::ApplyTexts() {
    const dialogs::SectionTexts texts(Client(), "about");
    // An empty translation leaves the caption from the template.
    if (const std::wstring caption = texts("credits"); !caption.empty()) {
        SetDlgItemText(kCreditsCaption, caption);
    }
    const std::wstring title = WIZARDS::LocalisedTitle(Client(), "about", nullptr);
    SetWindowText(title.empty() ? m_title : title);
    const auto customization = Client() ? Client()->GetCustomization() : nullptr;
    const std::wstring notice = customization ? customization->GetLegalNotice() : std::wstring();
    const std::wstring home = Client() ? Client()->GetBrandLink(0) : std::wstring();
    std::wstring text = notice.empty() ? m_copyright : notice;
    if (!home.empty()) {
        // The link control's markup is %text%target%; here the address serves as both.
        text += L"\r\n%" + home + L"%" + home + L"%";
    }
    SetDlgItemText(kCopyright, text);
}

bool CAboutDlg::OnPaintDialog(HDC dc) {
    if (m_logo.GetFrameCount() > 0) {
        m_logo.DrawFrame(dc, 0, m_logoRect.left, m_logoRect.top, 255);
    }
    // Drawn after the logo, so a label that reaches into it stays on top.
    for (const int id : {kProduct, kVersion, kNetwork}) {
        PaintLabel(dc, id);
    }
    return true;
}

void CAboutDlg::PaintLabel(HDC dc, int id) {
    const CWindow label = GetDlgItem(id);
    if (!label) {
        return;
    }
    const std::wstring text = label.GetWindowText().substr(0, kMostLabelCharacters);
    RECT rect = kit::RectInParent(label, m_hWnd);
    const HFONT old = SelectObject(dc, label.GetFont());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX draws an "&" in a name as itself instead of underlining the next letter. The
    // font and background mode are put back afterwards because the context belongs to the caller.
    DrawText(dc, text, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
}

LRESULT CAboutDlg::OnSize(UINT, WPARAM, LPARAM, bool& handled) {
    PlaceLogo();
    // Lets the search go on to the base's map, which handles the same message.
    handled = false;
    return 0;
}

LRESULT CAboutDlg::OnEnd(WORD, WORD id, HWND, bool&) {
    // The command's id becomes the dialog's result, IDOK or IDCANCEL.
    EndDialog(id);
    return 0;
}
