#pragma once

#include <string>

#include "ui/kit/dialogs/CSmallIconDlg.h"

// Offers the update the update check found. Run modally by the main window over the active window when the user
// picks the update notification; it ends with IDOK to update (or download) now, kSkip to skip this version, or
// IDCANCEL (Later, Esc, the close box) to keep the offer. Skipping is offered only when the installer would first
// be downloaded. Used on the UI thread.
class CUpdateAvailableDlg : public CSmallIconDlg<298> {
public:
    static constexpr int kSkip = 1229;

    // `message`: the notification's text, link-text markup; `download`: the installer is downloaded first.
    CUpdateAvailableDlg(CClient* client, plat::HWND iconSource, std::wstring message, bool download);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;

private:
    void ApplyTexts();
    plat::LRESULT OnEnd(plat::WORD, plat::WORD id, plat::HWND, bool&);

    std::wstring m_message;
    bool m_download;
};
