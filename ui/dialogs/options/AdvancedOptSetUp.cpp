// The options window's set-up: its pages, its layout, its toolbar and caption bar, and its texts.
#include <algorithm>

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/TextEdit.h"
#include "net/CServers.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PngResource.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/dialogs/options/OptionPages.h"
#include "ui/dialogs/options/OptionsLayout.h"
#include "ui/kit/dialogs/WindowPlacement.h"
#include "ui/kit/drawing/CAnimation.h"

namespace NAdvOpt {

using namespace plat;

namespace {

constexpr WORD kPageIcons = 120;
constexpr WORD kPageIconsHighDpi = 385;
constexpr int kCaptionLeft = 0;
constexpr int kCaptionCentred = 1;

}  // namespace

// The order matters: the default caption is read before Localise overwrites the window text,
// LayOut needs the pages from MakePages, and centring comes last because LayOut may make the
// window taller.
LRESULT CAdvancedOptDlg::OnInitDialog(UINT, WPARAM, LPARAM, bool&) {
    AnchorButtons();
    const auto language = m_services.client->GetLanguage();
    if (language) {
        language->ReplaceNameInDialogTexts(m_hWnd, LNG::tables::optionsButtons);
    }
    const auto servers = m_services.client->GetServers();
    // The fallback title for Localise; without servers the placeholder is replaced by nothing.
    m_defaultCaption = ReplaceAll(GetWindowText(), L"%name%", servers ? servers->GetShortName() : std::wstring());
    m_initialised = true;
    m_caption = std::make_shared<NGui::CCaption>();
    m_toolbar = std::make_shared<CAdvOptToolbar>(m_services.client);
    CopyIcons();
    MakePages();
    LayOut();
    // Done after LayOut has loaded the pages, so the window opens with Apply disabled whatever the
    // loading did to it.
    GetDlgItem(kApply).EnableWindow(false);
    Localise();
    if (!m_pages.empty()) {
        const int first = m_pages.begin()->first;
        m_toolbar->SelectButton(first);
        // The toolbar ignores an id it has no button for, so the page is also selected directly.
        SelectPage(first);
    }
    CentreOnOwner();
    return 0;
}

// Runs before LayOut can grow the window, so that the three buttons are already anchored to its
// far edges.
void CAdvancedOptDlg::AnchorButtons() {
    m_positioner.Attach(m_hWnd);
    for (const int id : {kOk, kCancel, kApply}) {
        const HWND button = GetDlgItem(id);
        m_positioner.SetHorizontalAnchor(button, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
        m_positioner.SetVerticalAnchor(button, CControlPositioner::kFollowFar, CControlPositioner::kFollowFar);
    }
}

void CAdvancedOptDlg::CopyIcons() {
    if (!m_services.iconSource) {
        return;
    }
    for (const WPARAM kind : {ICON_BIG, ICON_SMALL}) {
        // The handles are shared, not duplicated: WM_SETICON takes no ownership, so the source's
        // icons must outlive their use here.
        SendMessage(WM_SETICON, kind, plat::SendMessage(m_services.iconSource, WM_GETICON, kind, 0));
    }
}

// The gateway mode is read once: the window keeps the pages it was opened with.
void CAdvancedOptDlg::MakePages() {
    const PageServices services{m_services.client, m_services.owner, m_services.dispatcher, {}, m_services.hotKeys};
    for (const OptionPage& entry : OptionPagesFor(m_services.client->IsGatewayMode())) {
        std::shared_ptr<CPageDlg> page = m_services.makePage(entry.id, services);
        // A page that cannot be made or created is left out, and gets no toolbar button either,
        // because AddButtons goes by m_pages.
        if (page && page->CreatePage(m_hWnd)) {
            m_pages.emplace(entry.id, std::move(page));
        }
    }
}

void CAdvancedOptDlg::LayOut() {
    RECT client;
    GetClientRect(&client);
    OptionsLayoutInput input;
    input.client = {client.right, client.bottom};
    input.apply = kit::RectInParent(GetDlgItem(kApply), m_hWnd);
    input.pageCount = static_cast<int>(m_pages.size());
    for (const auto& [id, page] : m_pages) {
        RECT rect;
        page->GetClientRect(&rect);
        // Width and height are maximised separately: pages of 400 by 300 and 380 by 340 ask for
        // 400 by 340.
        input.largestPage.cx = std::max<LONG>(input.largestPage.cx, rect.right);
        input.largestPage.cy = std::max<LONG>(input.largestPage.cy, rect.bottom);
    }
    const OptionsLayout layout = ComputeOptionsLayout(input);
    if (layout.growth > 0) {
        RECT window;
        GetWindowRect(&window);
        // Only the height changes; SWP_NOMOVE makes the zero position irrelevant.
        SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + layout.growth,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_toolbar->Create(m_hWnd, layout.toolbar, kToolbarId, CAdvOptToolbar::kSizeFromWidth);
    AddButtons();
    // Places the toolbar right behind Apply in the z-order, which is also the tab order, so Tab
    // goes from Apply to the page buttons.
    plat::SetWindowPos(m_toolbar->GetHwnd(), GetDlgItem(kApply), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    MakeCaption(layout.caption);
    for (const auto& [id, page] : m_pages) {
        page->MoveWindow(layout.pages, true);
    }
    // A separate loop, so every page has its final size before the first one loads.
    for (const auto& [id, page] : m_pages) {
        page->Load();
    }
}

void CAdvancedOptDlg::AddButtons() {
    const auto customization = m_services.client->GetCustomization();
    const bool highDpi = customization && customization->IsHighDpi();
    CAnimation strip;
    strip.SetBitmap(LoadPngResource(highDpi ? kPageIconsHighDpi : kPageIcons, CLR_NONE, false));
    for (const auto& [id, page] : m_pages) {
        // The strip dies with this function, so each button gets a bitmap of its own, which
        // AddButton deletes if it fails. The text stays empty until Localise sets it.
        m_toolbar->AddButton(strip.CopyFrameBitmap(FindOptionPage(id)->frame), L"", id);
    }
    // Buttons are created with an empty rectangle and need this call to get their size and place.
    m_toolbar->Layout();
}

void CAdvancedOptDlg::MakeCaption(const RECT& rect) {
    if (const HWND caption = m_caption->Create(m_hWnd, rect)) {
        plat::SetWindowLongPtr(caption, GWL_STYLE,
                               plat::GetWindowLongPtr(caption, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    }
    m_caption->SetHorizontalAlignment(kCaptionLeft);
    m_caption->SetVerticalAlignment(kCaptionCentred);
    LOGFONT font = MessageFont();
    // Half as large again, with the sign kept: -12 becomes -18. Multiplying first keeps the
    // integer division from losing more than the last fraction.
    font.lfHeight = font.lfHeight * 3 / 2;
    font.lfWeight = FW_BOLD;
    m_caption->SetFont(font);
}

// On the owner while it shows, else on the work area.
void CAdvancedOptDlg::CentreOnOwner() {
    const HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // A minimised window still counts as visible, hence the second test.
    const bool shown = owner && plat::IsWindowVisible(owner) && !IsIconic(owner);
    kit::CentreWindow(m_hWnd, shown ? owner : nullptr);
}

// Can be called again to change the language. Each level of the lookup may be missing, and the
// built-in titles then stand in. Before the toolbar window exists there is nothing to label and
// the call does nothing.
void CAdvancedOptDlg::Localise() {
    if (!m_toolbar || !m_toolbar->GetHwnd()) {
        return;
    }
    const auto language = m_services.client->GetLanguage();
    const auto settings = language ? language->GetSection("settings") : nullptr;
    const std::wstring title = settings ? settings->GetText("title") : std::wstring();
    SetWindowText(title.empty() ? m_defaultCaption : title);
    if (const auto buttons = language ? language->GetSection("buttons") : nullptr) {
        language->ApplyDialogTexts(m_hWnd, LNG::tables::optionsButtons, *buttons);
    }
    for (const auto& [id, page] : m_pages) {
        const OptionPage* entry = FindOptionPage(id);
        const auto section = settings ? settings->GetSection(entry->section) : nullptr;
        std::wstring text = section ? section->GetText(entry->key) : std::wstring();
        // Covers a missing language, section or key alike, so a page always has the title of its
        // table entry to fall back on.
        if (text.empty()) {
            text = entry->title;
        }
        m_toolbar->SetButtonText(id, text);
        page->SetTitle(text);
    }
    // Follows the loop because it reads the title just given to the page. No page is current yet
    // when OnInitDialog makes its call.
    if (m_current) {
        m_caption->SetText(m_current->GetTitle());
    }
    for (const auto& [id, page] : m_pages) {
        page->Localise();
    }
}

}  // namespace NAdvOpt
