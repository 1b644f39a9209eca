#pragma once

#include <memory>

#include "platform/gdi/CMemorySurface.h"
#include "ui/contacts/lists/CSimpleContactList.h"
#include "ui/kit/controls/KitWindow.h"

// The picture of the dragged rows under the cursor: a layered top-most tool window without activation, its pixels
// shown with their alpha and a constant alpha of 196, kept at the cursor less the grab offset. Used on the UI
// thread.
class CSimpleContactList::CDragWnd : public kit::KitWindow {
public:
    enum Mode { kNone = 0, kDropOnRow = 1, kReorder = 2 };
    static constexpr plat::BYTE kConstantAlpha = 196;

    CDragWnd() = default;
    CDragWnd(const CDragWnd&) = delete;
    CDragWnd& operator=(const CDragWnd&) = delete;

    // Refused while the window exists or for a picture that is not a 32-bit one of positive size.
    bool Create(plat::POINT screen, plat::POINT grabOffset,
                const std::shared_ptr<THEMES::OFFSCREEN::CMemorySurface>& picture, bool reorder);
    void MoveTo(plat::POINT screen);
    void Destroy();
    Mode GetMode() const { return m_mode; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    std::shared_ptr<THEMES::OFFSCREEN::CMemorySurface> m_picture;
    plat::POINT m_offset{0, 0};
    Mode m_mode = kNone;
};
