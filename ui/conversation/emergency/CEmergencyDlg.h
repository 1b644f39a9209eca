#pragma once

#include <memory>

#include "ui/kit/dialogs/CSmallIconDlg.h"

class CEmergencyData;

// The alert of one emergency: who raised it on which channel, when and where, with links to the channel and the
// map. Run modally by the main window once the emergency manager found the emergency complete; IDOK when the title
// link or Acknowledge closed it, IDCANCEL for Esc or the close box. It keeps its height, and its initial width as
// the least. Shows the record as it was at set-up. Used on the UI thread.
class CEmergencyDlg : public CSmallIconDlg<410> {
public:
    CEmergencyDlg(CClient* client, plat::HWND iconSource, std::shared_ptr<CEmergencyData> emergency);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;

private:
    void ApplyTexts();
    void AttachLinks();
    // Places the controls row by row from the margin m; the client height that follows.
    int Layout(int m, int clientWidth);
    void AnchorControls();
    void SelectChannel();
    int WindowMinimumWidth() const;

    plat::LRESULT OnLinkClicked(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnCtlColorStatic(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSizing(plat::UINT, plat::WPARAM wParam, plat::LPARAM lParam, bool&);
    plat::LRESULT OnGetMinMaxInfo(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnEnd(plat::WORD, plat::WORD id, plat::HWND, bool&);

    std::shared_ptr<CEmergencyData> m_emergency;
    int m_minimumWidth = 200;
    // The window's height once set up, which it keeps.
    int m_height = 0;
};
