#include "ui/kit/wizards/CPropSheet.h"

#include "foundation/IconResource.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace WIZARDS {
namespace {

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

void CPropSheet::SetUpIconsAndTexts() {
    if (!m_bigIcon) {
        m_bigIcon =
            foundation::LoadIconResource(foundation::kProgramIcon, MetricOr(SM_CXICON, 32), MetricOr(SM_CYICON, 32));
        m_smallIcon = foundation::LoadIconResource(foundation::kProgramIcon, MetricOr(SM_CXSMICON, 16),
                                                   MetricOr(SM_CYSMICON, 16));
    }
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
}

}  // namespace WIZARDS
