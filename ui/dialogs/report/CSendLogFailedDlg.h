#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/controls/ToolTip.h"
#include "ui/kit/dialogs/CSmallIconDlg.h"

// Tells the user that a problem report could not be delivered and where its saved copy lies, with links to the
// copy's folder and to the support address, and lets the user try again. Run modally by the main window over the
// active window when it shows the failed-report notification; IDOK ("Try again") or IDCANCEL end it. A click on the
// address opens a message to it in the desktop's mail program; without one it puts the address on the clipboard and
// says so in a balloon for five seconds. Used on the UI thread.
class CSendLogFailedDlg : public CSmallIconDlg<404> {
public:
    // Posted by the mail program's thread when no mail program took the message.
    static constexpr plat::UINT UM_MAIL_FAILED = plat::WM_APP + 1;

    // `reportPath`: the saved copy of the report.
    CSendLogFailedDlg(CClient* client, plat::HWND iconSource, std::wstring reportPath);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;
    void OnDestroyDialog() override;

private:
    void CreateToolTip();
    void ApplyTexts();
    void SetToolText(const std::wstring& text);
    void WriteToSupport();
    void CopyAddress();
    void RemoveToolTip();
    std::wstring SupportAddress() const;

    plat::LRESULT OnLinkClicked(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool& handled);
    plat::LRESULT OnMailFailed(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM wParam, plat::LPARAM, bool&);
    plat::LRESULT OnEnd(plat::WORD, plat::WORD id, plat::HWND, bool&);

    std::wstring m_reportPath;
    plat::HWND m_toolTip = nullptr;
    // The tooltip's one tool, handed to every message about it; its text points into m_toolText.
    plat::TOOLINFO m_tool{};
    std::vector<wchar_t> m_toolText;
};
