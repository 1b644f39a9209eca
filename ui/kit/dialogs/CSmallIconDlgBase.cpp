/*
 * Runs the common life of a small message dialog. On WM_INITDIALOG it reads the caption, copies
 * the icons and makes the bold font, then calls the derived OnInitDialog, which can rely on all
 * three, and finally places the window. Painting gives the derived dialog the first turn and draws
 * the status icon only if it declines and the strip has frames, which LoadBrandingIcons can
 * supply. On WM_DESTROY the derived clean-up runs before the font and strip are released.
 */
#include "ui/kit/dialogs/CSmallIconDlgBase.h"

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/OpenUrl.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Painting.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/links/CLinkStatic.h"

using namespace plat;

CSmallIconDlgBase::CSmallIconDlgBase(int iconIndex, CClient* client, HWND iconSource)
    : m_iconIndex(iconIndex), m_client(client), m_iconSource(iconSource) {}

CSmallIconDlgBase::~CSmallIconDlgBase() = default;

bool CSmallIconDlgBase::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                             DWORD mapId) {
    using Map = MessageMap<CSmallIconDlgBase>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CSmallIconDlgBase::OnInitDialogMessage),
        Map::OnMessage(WM_DESTROY, &CSmallIconDlgBase::OnDestroy),
        Map::OnMessage(WM_SIZE, &CSmallIconDlgBase::OnSize),
        Map::OnMessage(WM_PAINT, &CSmallIconDlgBase::OnPaint),
        Map::OnMessage(WM_ERASEBKGND, &CSmallIconDlgBase::OnEraseBackground),
        Map::OnMessage(UM_LINK_ACTIVATED, &CSmallIconDlgBase::OnLinkClicked),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

bool CSmallIconDlgBase::PreTranslateMessage(MSG* msg) {
    // True means the message was already processed as dialog input and must not be dispatched
    // again. The handle checks let the filter be called while no dialog window exists.
    return m_hWnd && plat::IsWindow(m_hWnd) && IsDialogMessage(m_hWnd, msg);
}

void CSmallIconDlgBase::SetIconPosition(int x, int y) {
    m_iconPosition = {x, y};
}

void CSmallIconDlgBase::LoadBrandingIcons(HWND anchor) {
    if (const auto customization = m_client ? m_client->GetCustomization() : nullptr) {
        m_iconStrip.SetBitmap(customization->LoadBuddyLargeImage(CLR_NONE));
    }
    // The position is set even without branding; OnPaint then draws no icon as long as the strip
    // is empty.
    const int top = kit::RectInParent(anchor, m_hWnd).top;
    SetIconPosition(top, top);
}

LRESULT CSmallIconDlgBase::OnInitDialogMessage(UINT, WPARAM, LPARAM, bool&) {
    // Read before the derived set-up, so Caption() keeps the original title even if OnInitDialog
    // changes it.
    m_caption = GetWindowText();
    kit::CopyWindowIcons(m_hWnd, m_iconSource);
    MakeBoldFont();
    const HWND focus = OnInitDialog();
    // Centred after the derived set-up, so that any resizing done there counts towards the
    // position.
    CentreOnParent();
    if (focus) {
        plat::SetFocus(focus);
    }
    // A zero result tells the dialog manager not to set its default focus, which would override
    // the one chosen above.
    return 0;
}

void CSmallIconDlgBase::MakeBoldFont() {
    LOGFONT font;
    const HFONT dialogFont = GetFont();
    // If the dialog has no font or it cannot be read, BoldFont() stays null.
    if (dialogFont && GetFontInfo(dialogFont, &font)) {
        font.lfWeight = FW_BOLD;
        m_boldFont = CreateFontIndirect(&font);
    }
}

// A child panel stays where its parent puts it; a popup is centred on its owner (the work area without one) and
// kept inside the work area.
void CSmallIconDlgBase::CentreOnParent() {
    if (GetStyle() & WS_CHILD) {
        return;
    }
    const HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // A hidden owner is treated as no owner, so the dialog is not centred on something the user
    // cannot see.
    kit::CentreWindow(m_hWnd, owner && plat::IsWindowVisible(owner) ? owner : nullptr);
}

LRESULT CSmallIconDlgBase::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    // Goes first because the derived clean-up may still use the bold font or the icon strip.
    OnDestroyDialog();
    DeleteFont(m_boldFont);
    m_boldFont = nullptr;
    m_iconStrip.Clear();
    // Leaves WM_DESTROY unhandled so that its further processing still takes place.
    handled = false;
    return 0;
}

LRESULT CSmallIconDlgBase::OnSize(UINT, WPARAM, LPARAM, bool&) {
    RECT client;
    GetClientRect(&client);
    m_positioner.Resize(client);
    return 0;
}

LRESULT CSmallIconDlgBase::OnPaint(UINT, WPARAM wParam, LPARAM, bool& handled) {
    if (wParam) {
        handled = false;
        return 0;
    }
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hWnd, &paint);
    if (dc && !OnPaintDialog(dc) && m_iconStrip.GetFrameCount() > 0) {
        m_iconStrip.DrawFrame(dc, m_iconIndex, m_iconPosition.x, m_iconPosition.y, 255);
    }
    // Runs even when the derived dialog painted everything: the BeginPaint and EndPaint pair
    // validates the window, without which WM_PAINT would keep coming.
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CSmallIconDlgBase::OnEraseBackground(UINT, WPARAM wParam, LPARAM, bool&) {
    const HDC dc = reinterpret_cast<HDC>(wParam);
    // The dialog asks itself for its background brush, so a derived dialog that answers
    // WM_CTLCOLORDLG sets the colour here too. The system brush used otherwise must not be
    // deleted.
    auto brush = reinterpret_cast<HBRUSH>(SendMessage(WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd)));
    if (!brush) {
        brush = GetSysColorBrush(COLOR_BTNFACE);
    }
    RECT client;
    GetClientRect(&client);
    FillRect(dc, &client, brush);
    return 1;
}

LRESULT CSmallIconDlgBase::OnLinkClicked(UINT, WPARAM wParam, LPARAM, bool&) {
    // The target arrives as a pointer, so the sender has to keep the text alive until this handler
    // returns; null opens nothing.
    if (const auto* target = reinterpret_cast<const wchar_t*>(wParam)) {
        OpenUrl(target);
    }
    return 0;
}
