#pragma once

#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/toolkit/loop/MessageLoop.h"
#include "platform/toolkit/window/CPropertySheetImpl.h"
#include "ui/kit/wizards/CPropSheetBase.h"
#include "ui/kit/wizards/WizardButtonState.h"

namespace WIZARDS {

// What the two wizard frames share: a Wizard97 property sheet with a header that the frame paints itself (the
// banner at the right, the current page's header title in bold at the left), the message font on the sheet and its
// buttons laid out again for it, and the buttons' state behind the control interface. A frame supplies its icons
// and button texts and the header's painting; a wizard sets the caption and the banner and adds its pages in index
// order, then runs the sheet.
class WizardSheet : public plat::CPropertySheetImpl<WizardSheet>, public CPropSheetBase, public plat::CMessageFilter {
public:
    // The header title's left margin in the header.
    static constexpr int kTitleLeft = 25;

    explicit WizardSheet(plat::HWND parent);
    ~WizardSheet() override;

    void SetBackEnabled(bool enabled) override;
    void SetNextEnabled(bool enabled) override;
    void SetFinishEnabled(bool enabled) override;
    void SetCancelEnabled(bool enabled) override;
    void SetCurrentPage(int index) override;
    void SetButtons(plat::DWORD flags) override;

    // The banner picture, widened by half (WidenBanner); the sheet keeps its own copy, `banner` stays the caller's.
    void SetBanner(plat::HBITMAP banner);
    // Adds a page at the next index: its description goes to the sheet and the page learns its frame.
    template <class Page>
    bool AddWizardPage(Page& page) {
        page.SetFrame(this);
        m_headerTitles.push_back(HeaderTitleOf(page.m_psp));
        return AddPage(page.Create());
    }
    // Shows the sheet modally over its parent (the active window when none was given); returns when it closes with
    // the sheet's result.
    plat::INT_PTR RunModal();

    // The set-up once the sheet's window exists; the pages call it from their initialisation.
    void OnPageInitialised();
    // Escape closes the sheet; other keys go through the sheet's dialog-message check. True when consumed.
    bool PreTranslateMessage(plat::MSG* msg) override;
    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

    // The current page's header title; empty when it has none.
    std::wstring CurrentHeaderTitle() const;
    bool HasCustomHeader() const { return m_customHeader; }
    int HeaderHeight() const { return m_headerHeight; }

protected:
    // The frame's icons (and texts) on the sheet: the first step of the set-up.
    virtual void SetUpIconsAndTexts() = 0;
    // The header title's painting, given the title rectangle, the header area left of the banner and the page area.
    virtual void OnPaintHeader(plat::HDC dc, const plat::RECT& title, const plat::RECT& leftArea,
                               const plat::RECT& pageArea) = 0;
    // Draws the current page's header title into `rect`; false when there is none.
    bool DrawHeaderTitle(plat::HDC dc, const plat::RECT& rect);
    // The two ways of painting the header: the title, and only then the areas with the dialog's background; or the
    // left area with the window's colour and the page area with the dialog's background, then the title.
    void PaintTitleThenAreas(plat::HDC dc, const plat::RECT& title, const plat::RECT& leftArea,
                             const plat::RECT& pageArea);
    void PaintAreasThenTitle(plat::HDC dc, const plat::RECT& title, const plat::RECT& leftArea,
                             const plat::RECT& pageArea);
    void SetCancelAlwaysShown() { m_cancelAlwaysShown = true; }

private:
    struct HeaderTitle {
        std::wstring text;
        bool used = false;
    };
    static HeaderTitle HeaderTitleOf(const plat::PROPSHEETPAGE& page);

    void ApplyButtons();
    void SetUpFonts();
    void MeasureHeader();
    plat::LRESULT OnPaint(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);
    plat::LRESULT OnDestroy(plat::UINT, plat::WPARAM, plat::LPARAM, bool& handled);

    WizardButtonState m_buttons;
    bool m_cancelAlwaysShown = false;
    plat::HBITMAP m_banner = nullptr;
    std::vector<HeaderTitle> m_headerTitles;
    bool m_setUp = false;
    bool m_customHeader = false;
    int m_bannerWidth = 0;
    int m_bannerHeight = 0;
    int m_headerHeight = 0;
    int m_scaledBannerWidth = 0;
    plat::HFONT m_titleFont = nullptr;
    plat::HFONT m_buttonFont = nullptr;
};

}  // namespace WIZARDS
