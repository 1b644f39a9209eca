#pragma once

#include <string>

#include "ui/kit/dialogs/CSmallIconDlg.h"
#include "ui/kit/drawing/CAnimation.h"

// The about box: the product name, version and network drawn beside the logo, the copyright with a link to the
// service's home page, and a read-only text of the libraries' notices and the diagnostics support asks for. Run
// modally by the main window; OK, Esc and the close box end it. Used on the UI thread.
class CAboutDlg : public CSmallIconDlg<101> {
public:
    CAboutDlg(CClient* client, plat::HWND iconSource);

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

protected:
    plat::HWND OnInitDialog() override;
    void OnDestroyDialog() override;
    bool OnPaintDialog(plat::HDC dc) override;

private:
    void PlaceLogo();
    void SetUpLabels();
    void ApplyTexts();
    void AnchorControls();
    // Gives the hidden label its text and the size of that text on one line, at most two thirds of the client
    // width wide, at (x, y) in the client area.
    void FitLabel(int id, const std::wstring& text, int x, int y);
    void PaintLabel(plat::HDC dc, int id);

    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnEnd(plat::WORD, plat::WORD id, plat::HWND, bool&);

    CAnimation m_logo;
    plat::RECT m_logoRect{};
    std::wstring m_productName;
    std::wstring m_title;
    std::wstring m_copyright;
};
