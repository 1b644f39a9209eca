#pragma once

#include <string>

#include "platform/toolkit/loop/MessageLoop.h"
#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/kit/controls/CControlPositioner.h"
#include "ui/kit/dialogs/CDlgTemplate.h"

class CClient;

// Asks the user to describe a problem before the report goes out. Run modally by the main window, which hands
// the description to the client after IDOK, also when it is empty. The dialog can grow but never become smaller
// than it opened. Used on the UI thread.
class CReportDlg : public plat::CDialogImpl<CReportDlg>, public plat::CMessageFilter {
public:
    static constexpr plat::WORD IDD = 295;

    CReportDlg(CClient* client, plat::HWND iconSource);

    // The id of the button that closed it, -1 when it could not be made.
    plat::INT_PTR DoModal(plat::HWND owner = plat::GetActiveWindow());
    // The description in UTF-8 after IDOK.
    const std::string& GetDescription() const { return m_description; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;
    bool PreTranslateMessage(plat::MSG* msg) override;

private:
    void ApplyTexts();
    void AnchorControls();

    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnGetMinMaxInfo(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnLinkClicked(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnOk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnCancel(plat::WORD, plat::WORD, plat::HWND, bool&);

    CClient* m_client;
    plat::HWND m_iconSource;
    CDlgTemplate<IDD> m_template;
    CControlPositioner m_positioner;
    std::wstring m_caption;
    std::string m_description;
    plat::RECT m_initialRect{};
};
