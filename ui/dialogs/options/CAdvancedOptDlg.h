#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/dialogs/options/CAdvOptToolbar.h"
#include "ui/kit/controls/CCaption.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/dialogs/CDlgTemplate.h"
#include "ui/kit/dialogs/CPageDlg.h"

namespace NAdvOpt {

// The options window: a page toolbar at the left, a caption bar with the selected page's title over the page area,
// and OK, Cancel and Apply. It makes the pages of the client's mode, shows one at a time, and drives their Load,
// Apply and Localise; it reads and writes no setting itself. The main window hears of every Apply (0x410) and of
// the window's end (0x411). Used on the UI thread.
class CAdvancedOptDlg : public plat::CDialogImpl<CAdvancedOptDlg> {
public:
    static constexpr plat::WORD IDD = 212;
    static constexpr plat::UINT UM_OPTIONS_APPLIED = plat::WM_USER + 0x10;
    static constexpr plat::UINT UM_OPTIONS_CLOSED = plat::WM_USER + 0x11;
    static constexpr int kOk = 1031;
    static constexpr int kCancel = 1032;
    static constexpr int kApply = 1033;
    static constexpr int kToolbarId = 100;

    // Makes the page of an id for the window; null for a page that is not built.
    using PageFactory = std::function<std::shared_ptr<CPageDlg>(int pageId, const PageServices& services)>;

    struct Services {
        CClient* client = nullptr;
        plat::HWND owner = nullptr;       // the main window, told of Apply and of the end
        plat::HWND iconSource = nullptr;  // whose icons the window shows; may be null
        kit::UiThread* dispatcher = nullptr;
        PageFactory makePage;
        IHotKeyHost* hotKeys = nullptr;  // handed to the pages; null where no window registers hot keys
    };

    CAdvancedOptDlg(Services services, bool modal);
    ~CAdvancedOptDlg() override;
    CAdvancedOptDlg(const CAdvancedOptDlg&) = delete;
    CAdvancedOptDlg& operator=(const CAdvancedOptDlg&) = delete;

    // Modal over `parent` (none when it is no window): 0 after OK, 1 after Cancel, -1 when it could not be made.
    plat::INT_PTR DoModal(plat::HWND parent);
    // Modeless; null when it could not be made.
    plat::HWND Create(plat::HWND parent);

    // Reads every text of the window and its pages again; nothing before the window has its toolbar.
    void Localise();

    const std::map<int, std::shared_ptr<CPageDlg>>& Pages() const { return m_pages; }
    const std::shared_ptr<CPageDlg>& CurrentPage() const { return m_current; }
    const std::shared_ptr<NGui::CCaption>& Caption() const { return m_caption; }
    const std::shared_ptr<CAdvOptToolbar>& Toolbar() const { return m_toolbar; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    void AnchorButtons();
    void CopyIcons();
    void MakePages();
    void LayOut();
    void AddButtons();
    void MakeCaption(const plat::RECT& rect);
    void SelectPage(int pageId);
    void ApplyPages();
    void Close(plat::INT_PTR result);
    void PostToOwner(plat::UINT message, plat::DWORD budget);
    void CentreOnOwner();

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnActivate(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnClose(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnOk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnCancel(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnApply(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnPageButton(plat::WORD, plat::WORD id, plat::HWND, bool&);
    plat::LRESULT OnEnableOk(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnModified(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnVoxHandsfree(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnNavigate(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);

    const Services m_services;
    const bool m_modal;
    std::wstring m_defaultCaption;
    CControlPositioner m_positioner;
    std::shared_ptr<NGui::CCaption> m_caption;
    std::shared_ptr<CAdvOptToolbar> m_toolbar;
    std::shared_ptr<CPageDlg> m_current;
    std::map<int, std::shared_ptr<CPageDlg>> m_pages;
    bool m_changesPending = false;
    bool m_savedApplyState = false;
    bool m_initialised = false;
    CDlgTemplate<IDD> m_template;
};

}  // namespace NAdvOpt
