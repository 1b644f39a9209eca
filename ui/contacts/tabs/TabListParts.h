#pragma once

#include <functional>
#include <memory>

#include "platform/gdi/Bitmap.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/ui/Messages.h"

class CAnimationSource;
class CContactsCb;
class CListViewHostDialog;
class CSimpleContactList;

namespace contactsui {

// What the list tabs do alike with their owner-data list: it takes the tab's row callbacks and height, one wide
// column, full-row selection and double buffering, and is made to measure its rows anew.
void SetUpTabList(CSimpleContactList& list, plat::HWND control, plat::HWND tab, CContactsCb& callbacks,
                  const std::shared_ptr<CListViewHostDialog>& host, int rowHeight);

// The tab's frame without visual styles: a black line left of, below and right of `area`.
void PaintListFrame(plat::HDC dc, const plat::RECT& area);

// The larger of the status strip's height (small in compact mode) and one (compact) or two lines of the list's
// font, with the vertical margin above and below.
int TabRowHeight(plat::HWND list, CAnimationSource& icons, bool compact, int verticalMargin);

// The tab and each of its children invalidated and painted at once, the children's frames redrawn; nothing while
// the tab is hidden.
void RepaintTabAndChildren(plat::HWND tab);

// The list takes the focus while the tab is shown and its window is the foreground one, or none is.
void FocusListIfForeground(plat::HWND tab, plat::HWND list);

// Enter, Esc and Right for the list go to it straight, before the dialog manager takes them as dialog keys; else the
// tab's dialog keys. True when the message was taken.
bool TranslateTabMessage(plat::HWND tab, plat::HWND list, plat::MSG& message);

// The list's own notifications that every list tab answers alike: a marquee stops a hold and is refused while
// signing out, the list view's drag detection gives the mouse back to the hold, a click ends the press. False for
// any other.
bool OnTabListNotify(CSimpleContactList& list, const plat::NMHDR& header, bool signingOut, plat::LRESULT& result);

// A row's owner-drawn height, for the list's WM_MEASUREITEM; false for another control's.
bool MeasureTabRow(plat::MEASUREITEMSTRUCT& measure, int rowHeight);

// A press held on a row presses the talk button once, until the hold ends.
class HoldPress {
public:
    void Start(const std::function<void()>& press);
    void End(const std::function<void()>& release);
    bool IsRunning() const { return m_pressed; }

private:
    bool m_pressed = false;
};

}  // namespace contactsui
