/*
 * Runs the options window around its pages: routes messages, switches the page on show, and
 * carries OK, Cancel and Apply to the pages and the owner window. Pages report back through the
 * CPageDlg messages; UM_MODIFIED lights Apply and sets m_changesPending, which OnOk reads to
 * decide whether there is anything to apply. Toolbar clicks and UM_NAVIGATE both end in
 * SelectPage, which moves m_current. Closing leads to OnDestroy, which drops the pages and posts
 * the end to the owner.
 */
#include "ui/dialogs/options/CAdvancedOptDlg.h"

#include "foundation/PostMessageRetry.h"
#include "foundation/RequiredServices.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"

namespace NAdvOpt {

using namespace plat;

namespace {

// Apply tells the main window once; the end (and a modeless OK's second report) is retried while its queue is
// full.
constexpr DWORD kPostOnce = 1;
constexpr DWORD kPostRetried = 500;

}  // namespace

CAdvancedOptDlg::CAdvancedOptDlg(Services services, bool modal) : m_services(std::move(services)), m_modal(modal) {
    // Tests the member because the parameter has been moved from. iconSource and hotKeys are left
    // out, as both may be null.
    foundation::RequireServices(m_services.client && m_services.owner && m_services.dispatcher && m_services.makePage,
                                "NAdvOpt::CAdvancedOptDlg");
}

CAdvancedOptDlg::~CAdvancedOptDlg() {
    // The window has to go while the members still live: WM_DESTROY comes back into OnDestroy,
    // which uses the pages, the caption and the toolbar.
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        DestroyWindow();
    }
}

INT_PTR CAdvancedOptDlg::DoModal(HWND parent) {
    return m_template.IsValid() ? DoModalIndirect(m_template.Get(), plat::IsWindow(parent) ? parent : nullptr) : -1;
}

HWND CAdvancedOptDlg::Create(HWND parent) {
    return m_template.IsValid() ? CreateIndirect(m_template.Get(), plat::IsWindow(parent) ? parent : nullptr) : nullptr;
}

bool CAdvancedOptDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                           DWORD mapId) {
    using Map = MessageMap<CAdvancedOptDlg>;
    // The entry for code 0 takes a command of any id, so it stands after the named buttons. An id
    // that is no page falls through SelectPage without effect.
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CAdvancedOptDlg::OnInitDialog),
        Map::OnMessage(WM_SIZE, &CAdvancedOptDlg::OnSize),
        Map::OnMessage(WM_ACTIVATE, &CAdvancedOptDlg::OnActivate),
        Map::OnMessage(WM_CLOSE, &CAdvancedOptDlg::OnClose),
        Map::OnMessage(WM_DESTROY, &CAdvancedOptDlg::OnDestroy),
        Map::OnCommand(kOk, &CAdvancedOptDlg::OnOk),
        Map::OnCommand(IDOK, &CAdvancedOptDlg::OnOk),
        Map::OnCommand(kCancel, &CAdvancedOptDlg::OnCancel),
        Map::OnCommand(IDCANCEL, &CAdvancedOptDlg::OnCancel),
        Map::OnCommand(kApply, &CAdvancedOptDlg::OnApply),
        Map::OnCommandCode(0, &CAdvancedOptDlg::OnPageButton),
        Map::OnMessage(CPageDlg::UM_ENABLE_OK, &CAdvancedOptDlg::OnEnableOk),
        Map::OnMessage(CPageDlg::UM_MODIFIED, &CAdvancedOptDlg::OnModified),
        Map::OnMessage(CPageDlg::UM_VOX_HANDSFREE, &CAdvancedOptDlg::OnVoxHandsfree),
        Map::OnMessage(CPageDlg::UM_NAVIGATE, &CAdvancedOptDlg::OnNavigate),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

// Either side can refuse the switch. If the old page's OnKillActive fails, nothing has changed
// yet; if the new page's OnSetActive fails, the old one is shown and activated again. m_current
// moves last, so it names the visible page throughout. Selecting the current page again just
// rewrites the caption.
void CAdvancedOptDlg::SelectPage(int pageId) {
    const auto found = m_pages.find(pageId);
    if (found == m_pages.end()) {
        return;
    }
    const std::shared_ptr<CPageDlg> page = found->second;
    if (page != m_current) {
        if (m_current) {
            if (!m_current->OnKillActive()) {
                return;
            }
            m_current->ShowWindow(SW_HIDE);
        }
        if (!page->OnSetActive()) {
            if (m_current) {
                m_current->ShowWindow(SW_SHOW);
                m_current->OnSetActive();
            }
            return;
        }
        page->ShowWindow(SW_SHOW);
        if (const HWND first = GetNextDlgTabItem(*page, nullptr, false)) {
            plat::SetFocus(first);
        }
        m_current = page;
    }
    m_caption->SetText(m_current->GetTitle());
}

void CAdvancedOptDlg::ApplyPages() {
    // Goes through the whole map, not just the page on show, since hidden pages may hold edits
    // too. The flag is cleared after the loop, so a UM_MODIFIED sent during OnApply is dropped
    // with it.
    for (const auto& [id, page] : m_pages) {
        page->OnApply();
    }
    GetDlgItem(kApply).EnableWindow(false);
    m_changesPending = false;
    PostToOwner(UM_OPTIONS_APPLIED, kPostOnce);
}

// Nothing goes to a main window that is gone.
void CAdvancedOptDlg::PostToOwner(UINT message, DWORD budget) {
    PostMessageRetry(m_services.owner, message, 0, reinterpret_cast<LPARAM>(m_hWnd), budget);
}

void CAdvancedOptDlg::Close(INT_PTR result) {
    // A modal dialog must end through EndDialog, which stops its message loop; a modeless one has
    // no use for the result.
    if (m_modal) {
        EndDialog(result);
    } else {
        DestroyWindow();
    }
}

LRESULT CAdvancedOptDlg::OnSize(UINT, WPARAM, LPARAM, bool&) {
    RECT client;
    GetClientRect(&client);
    m_positioner.Resize(client);
    return 0;
}

LRESULT CAdvancedOptDlg::OnActivate(UINT, WPARAM wParam, LPARAM, bool& handled) {
    const WORD state = LOWORD(wParam);
    if (m_current && (state == WA_ACTIVE || state == WA_CLICKACTIVE)) {
        m_current->Invalidate();
        m_current->UpdateWindow();
    }
    // Left unhandled so that the default processing of the activation still runs.
    handled = false;
    return 0;
}

LRESULT CAdvancedOptDlg::OnClose(UINT, WPARAM, LPARAM, bool&) {
    Close(1);
    return 0;
}

LRESULT CAdvancedOptDlg::OnDestroy(UINT, WPARAM, LPARAM, bool& handled) {
    m_changesPending = false;
    m_savedApplyState = false;
    m_initialised = false;
    // The pages' windows are destroyed while the map still holds the objects; the references go
    // afterwards. The end is posted from here because m_hWnd, sent as its lParam, is still set.
    for (const auto& [id, page] : m_pages) {
        page->DestroyWindow();
    }
    if (m_caption) {
        plat::DestroyWindow(m_caption->GetHwnd());
        m_caption.reset();
    }
    if (m_toolbar) {
        plat::DestroyWindow(m_toolbar->GetHwnd());
        m_toolbar.reset();
    }
    m_current.reset();
    m_pages.clear();
    PostToOwner(UM_OPTIONS_CLOSED, kPostRetried);
    handled = false;
    return 0;
}

LRESULT CAdvancedOptDlg::OnOk(WORD, WORD, HWND, bool&) {
    if (m_changesPending) {
        ApplyPages();
    }
    if (m_modal) {
        EndDialog(0);
    } else {
        // The handle is copied first because it is gone from the object once the window is
        // destroyed. m_services is read after that, so the object must outlive its window.
        const HWND self = m_hWnd;
        DestroyWindow();
        PostMessageRetry(m_services.owner, UM_OPTIONS_APPLIED, 0, reinterpret_cast<LPARAM>(self), kPostRetried);
    }
    return 0;
}

LRESULT CAdvancedOptDlg::OnCancel(WORD, WORD, HWND, bool&) {
    Close(1);
    return 0;
}

LRESULT CAdvancedOptDlg::OnApply(WORD, WORD, HWND, bool&) {
    ApplyPages();
    return 0;
}

LRESULT CAdvancedOptDlg::OnPageButton(WORD, WORD id, HWND, bool&) {
    SelectPage(id);
    return 0;
}

LRESULT CAdvancedOptDlg::OnEnableOk(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    CWindow apply = GetDlgItem(kApply);
    // Zero saves whether Apply was enabled and greys it; non-zero brings it back if lParam asks
    // for that and it was enabled. With Apply lit, (0, 0) greys both buttons, then (1, 1) restores
    // both, while (1, 0) restores OK alone.
    if (wParam == 0) {
        m_savedApplyState = apply.IsWindowEnabled();
        apply.EnableWindow(false);
    } else if (lParam != 0 && m_savedApplyState) {
        apply.EnableWindow(true);
    }
    GetDlgItem(kOk).EnableWindow(wParam != 0);
    return 0;
}

LRESULT CAdvancedOptDlg::OnModified(UINT, WPARAM, LPARAM, bool&) {
    CWindow apply = GetDlgItem(kApply);
    if (!apply.IsWindowEnabled()) {
        apply.EnableWindow(true);
    }
    m_changesPending = true;
    return 0;
}

LRESULT CAdvancedOptDlg::OnVoxHandsfree(UINT, WPARAM wParam, LPARAM, bool&) {
    for (const auto& [id, page] : m_pages) {
        page->OnVoxHandsfreeChanged(wParam != 0);
    }
    return 0;
}

LRESULT CAdvancedOptDlg::OnNavigate(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const int pageId = static_cast<int>(wParam);
    // The simulated click may already have switched the page, in which case SelectPage finds it
    // current and just sets the caption.
    if (m_toolbar) {
        m_toolbar->SelectButton(pageId);
    }
    SelectPage(pageId);
    if (const auto found = m_pages.find(pageId); found != m_pages.end()) {
        found->second->OnNavigate(static_cast<int>(lParam));
    }
    return 0;
}

}  // namespace NAdvOpt
