/*
 * Gives the sheet the program's caption, banner and icons. The icons are loaded when a sheet
 * window is first set up and belong to this object until its destructor.
 */
#include "ui/kit/wizards/CPropSheet.h"

#include "foundation/IconResource.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PngResource.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace WIZARDS {
namespace {

constexpr WORD kBannerPng = 258;

// GetSystemMetrics returns 0 on failure, which would be no usable icon size, so the fallback
// stands in.
int MetricOr(int index, int fallback) {
    const int value = GetSystemMetrics(index);
    return value > 0 ? value : fallback;
}

}  // namespace

CPropSheet::CPropSheet(HWND parent) : WizardSheet(parent) {}

CPropSheet::~CPropSheet() {
    DestroyIcon(m_bigIcon);
    DestroyIcon(m_smallIcon);
}

void CPropSheet::SetProgramCaptionAndBanner() {
    SetTitle(L"Configure OrvanTeam client");
    if (const HBITMAP banner = LoadPngResource(kBannerPng, GetSysColor(COLOR_WINDOW), false)) {
        // SetBanner keeps a widened copy, so the loaded bitmap is still owned here and is deleted
        // at once.
        SetBanner(banner);
        DeleteObject(banner);
    }
}

void CPropSheet::SetUpIconsAndTexts() {
    // The set-up runs again for each new sheet window; icons loaded earlier are reused instead of
    // leaked.
    if (!m_bigIcon) {
        m_bigIcon =
            foundation::LoadIconResource(foundation::kProgramIcon, MetricOr(SM_CXICON, 32), MetricOr(SM_CYICON, 32));
        m_smallIcon = foundation::LoadIconResource(foundation::kProgramIcon, MetricOr(SM_CXSMICON, 16),
                                                   MetricOr(SM_CYSMICON, 16));
    }
    // WM_SETICON does not pass ownership to the window.
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
}

}  // namespace WIZARDS
