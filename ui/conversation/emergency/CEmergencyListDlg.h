#pragma once

#include <memory>
#include <vector>

#include "ui/conversation/emergency/CListedEmergency.h"
#include "ui/kit/dialogs/CSmallIconDlg.h"

// The list of every active emergency, which asks whether to leave emergency mode: Stay ends it with IDOK, Leave sets
// the left flag and ends it with kLeave, Esc and the close box with IDCANCEL; a row's title selects its channel. Run
// modally by the main window, which leaves every emergency when the flag is set. Shows the emergencies active at
// set-up. Used on the UI thread.
class CEmergencyListDlg : public CSmallIconDlg<411> {
public:
    static constexpr int kLeave = 1399;

    CEmergencyListDlg(CClient* client, plat::HWND iconSource);

    bool HasLeft() const { return m_left; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;
    bool OnPaintDialog(plat::HDC dc) override;

private:
    // The heading lines from the margin m; their bottom.
    int PlaceHeading(int m, int clientWidth, std::size_t count);
    // The rows from `top`; the bottom of the last one, or `top` without rows.
    int PlaceRows(int top, int gap, int clientWidth);
    // Stay and Leave below `top`; the client height that follows.
    int PlaceButtons(int top, int gap, int right);
    void AnchorControls();
    const CListedEmergency* RowOf(plat::HWND control, bool title) const;

    plat::LRESULT OnLinkClicked(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnCtlColorStatic(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnTimer(plat::UINT, plat::WPARAM, plat::LPARAM, bool&) { return 0; }
    plat::LRESULT OnEnd(plat::WORD, plat::WORD id, plat::HWND, bool&);

    std::vector<std::unique_ptr<CListedEmergency>> m_rows;
    bool m_left = false;
};
