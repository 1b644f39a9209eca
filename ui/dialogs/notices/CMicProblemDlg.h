#pragma once

#include "ui/kit/dialogs/CSmallIconDlg.h"

// Tells the user that a message was not sent because the audio input failed. Run modally by the main window over
// the active window when it shows the microphone notification; it ends with the button that closed it (kHelp,
// kSettings, kClose) or IDCANCEL for Esc and the close box. Grows for a long description. Used on the UI thread.
class CMicProblemDlg : public CSmallIconDlg<278> {
public:
    static constexpr int kHelp = 281;
    static constexpr int kSettings = 282;
    static constexpr int kClose = 283;

    CMicProblemDlg(CClient* client, plat::HWND iconSource);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;

private:
    void ApplyTexts();
    plat::LRESULT OnEnd(plat::WORD, plat::WORD id, plat::HWND, bool&);
};
