#pragma once

#include <memory>

#include "platform/toolkit/window/CDialogImpl.h"
#include "ui/kit/dialogs/CDlgTemplate.h"

class CClient;

namespace plat {
class IWebView;
}

// The small modal dialog (template 413) in which the user sets the zoom of the chat window's web view: a
// logarithmic slider and a spin control change it live, Reset goes back to 100 %, Cancel restores the zoom in force
// when it opened and OK keeps the new one. The chat window runs it over the active window and holds it by shared
// pointer while it runs. Used on the UI thread.
class CExplorerZoomDlg : public plat::CDialogImpl<CExplorerZoomDlg>,
                         public std::enable_shared_from_this<CExplorerZoomDlg> {
public:
    static constexpr plat::WORD IDD = 413;

    // The client gives the texts; a null view answers no zoom query, so that the dialog starts at 100 %.
    CExplorerZoomDlg(CClient* client, plat::IWebView* view);

    // Modal over `parent`: IDOK or IDCANCEL, -1 when it could not be made.
    plat::INT_PTR Run(plat::HWND parent);

    int GetOpeningZoom() const { return m_openingZoom; }
    int GetCurrentZoom() const { return m_currentZoom; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    plat::LRESULT OnInitDialog(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnHScroll(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool& handled);
    plat::LRESULT OnSpinDelta(int, plat::NMHDR* header, bool&);
    plat::LRESULT OnReset(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnOk(plat::WORD, plat::WORD, plat::HWND, bool&);
    plat::LRESULT OnCancel(plat::WORD, plat::WORD, plat::HWND, bool&);

    void SetUpControls();
    void SetTexts();
    int ReadZoom() const;
    void WriteZoom(int percent);
    void SetZoom(int value, bool fromSlider, bool apply);

    CDlgTemplate<IDD> m_template;
    CClient* const m_client;
    plat::IWebView* const m_view;
    int m_openingZoom = 0;
    int m_currentZoom = 0;
    plat::HWND m_slider = nullptr;
    plat::HWND m_spin = nullptr;
    plat::HWND m_value = nullptr;
};
