/*
 * Shows the drag picture in a layered window of its own and moves it along with the cursor. Create
 * hands over the pixels and shows the window, MoveTo keeps the grab offset it stored, and Destroy
 * makes the object ready for another Create. Moving or destroying without a window is harmless.
 */
#include "platform/gdi/Blit.h"
#include "platform/ui/LayeredWindow.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/contacts/lists/CDragWnd.h"

using namespace plat;

namespace {

constexpr const wchar_t* kClassName = L"TalvikContactDrag";

}  // namespace

bool CSimpleContactList::CDragWnd::Create(POINT screen, POINT grabOffset,
                                          const std::shared_ptr<THEMES::OFFSCREEN::CMemorySurface>& picture,
                                          bool reorder) {
    if (m_hWnd || !picture || !picture->IsValid() || picture->GetSize().cx <= 0 || picture->GetSize().cy <= 0) {
        return false;
    }
    RegisterKitClass(kClassName, 0, nullptr, nullptr);
    const SIZE size = picture->GetSize();
    // A cursor at (500, 400) and a grab offset of (200, 30) put the corner at (300, 370).
    const POINT corner{screen.x - grabOffset.x, screen.y - grabOffset.y};
    if (!CreateKitWindow(kClassName, WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP,
                         {corner.x, corner.y, corner.x + size.cx, corner.y + size.cy}, nullptr, 0)) {
        return false;
    }
    // The members are set only once the window exists, so a failed Create leaves them as they
    // were.
    m_picture = picture;
    m_offset = grabOffset;
    m_mode = reorder ? kReorder : kDropOnRow;
    const POINT origin{0, 0};
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = kConstantAlpha;
    blend.AlphaFormat = AC_SRC_ALPHA;
    // The pixels are given before the window is shown, so it does not appear without its picture.
    UpdateLayeredWindow(m_hWnd, nullptr, &corner, &size, m_picture->GetDC(), &origin, 0, &blend, ULW_ALPHA);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return true;
}

void CSimpleContactList::CDragWnd::MoveTo(POINT screen) {
    if (m_hWnd) {
        SetWindowPos(m_hWnd, nullptr, screen.x - m_offset.x, screen.y - m_offset.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CSimpleContactList::CDragWnd::Destroy() {
    if (m_hWnd) {
        DestroyWindow(m_hWnd);
    }
    m_picture.reset();
    m_mode = kNone;
}

// The system keeps the pixels given to UpdateLayeredWindow, so no painting is needed here.
LRESULT CSimpleContactList::CDragWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultProc(message, wParam, lParam);
}
