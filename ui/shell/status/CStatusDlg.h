#pragma once

#include <memory>
#include <string>

#include "foundation/CSection.h"
#include "ui/kit/dialogs/CSmallIconDlg.h"

// The "Change status message" dialog of one status: the large contact picture, a label naming the status and the
// message to edit (at most 64 characters). OK hands the edited text back through the string it was given; both
// buttons end it with their id. Run modally by the main window on the UI thread.
class CStatusDlg : public CSmallIconDlg<319> {
public:
    static constexpr int kLabel = 1061;
    static constexpr int kMessage = 1092;
    static constexpr int kPicture = 65535;

    // `message` is shown and, after OK, holds the edited text; it outlives the dialog.
    CStatusDlg(CClient* client, int icon, int statusCode, std::wstring& message);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;

private:
    void LoadPicture();
    void ShowTexts();
    void AnchorControls();
    std::wstring Text(const char* section, const char* key) const;

    plat::LRESULT OnOk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnCancel(plat::WORD, plat::WORD, plat::HWND, bool&);

    int m_statusCode;
    std::wstring& m_message;
};
