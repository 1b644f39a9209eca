#include "ui/dialogs/wizards/CDownloadConfigTimerPage.h"

#include "platform/gdi/PngResource.h"

using namespace plat;

namespace WIZARDS {

CDownloadConfigTimerPage::CDownloadConfigTimerPage() : WaitingPage(L"Please wait", L"Performing configuration") {}

bool CDownloadConfigTimerPage::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                    LRESULT& result, DWORD mapId) {
    using Map = MessageMap<CDownloadConfigTimerPage>;
    static const Map map = {
        Map::OnMessage(WM_INITDIALOG, &CDownloadConfigTimerPage::OnInitDialog),
        Map::Chain<WaitingPage>(),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

LRESULT CDownloadConfigTimerPage::OnInitDialog(UINT, WPARAM, LPARAM, bool& handled) {
    m_animation.Load(LoadPngResource(kAnimationPng, CLR_NONE, false));
    handled = false;
    return 0;
}

}  // namespace WIZARDS
