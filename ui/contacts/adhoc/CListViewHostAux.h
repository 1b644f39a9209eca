#pragma once

#include <memory>
#include <string>

#include "ui/kit/accessibility/CListViewHostDialog.h"
#include "ui/kit/lists/CContactsCb.h"

class CContactDrawingSimple;

namespace BUDDY_ {
class CBuddyListSnapshot;
}

namespace WIZARDS {

class CCreateAdhocSetupPage;

// The host of one of the ad-hoc wizard's two picker lists: it counts the rows of its snapshot of the setup page and
// draws them with the page's shared renderer; the lists take no clicks, drags, menus or keys of their own. Used on
// the UI thread.
class CListViewHostAux : public CListViewHostDialog, public CContactsCb {
public:
    // `participants` chooses the participants' snapshot (list 1471) over the addable one (list 1472).
    CListViewHostAux(CCreateAdhocSetupPage& page, CContactDrawingSimple& drawing, bool participants);

    // CListViewHostDialog
    void OnItemDoubleClick(int, const plat::RECT&, plat::POINT) override {}
    void OnContextMenu(int, int, bool) override {}
    void OnScrollTracking(bool) override {}
    plat::HWND GetParentHwnd() override;
    int GetItemCount() override;
    std::wstring GetAccessibleName() override { return {}; }
    std::wstring GetItemText(int) override { return {}; }

    // CContactsCb
    bool OnRowClick(int, int) override { return false; }
    bool OnRowDoubleClick(int, int) override { return false; }
    void OnMouseMove(int, int) override {}
    void OnDrop(int) override {}
    void OnActivate(int) override {}
    void OnBack() override {}
    void OnRightKey(int) override {}
    void OnHoldStart() override {}
    void OnHoldEnd() override {}
    std::string GetItemKey(int) override { return {}; }
    bool RefusesDropOnItems() override { return true; }
    int GetRowHeight() override;
    int GetHorizontalMargin() override { return 4; }
    int GetVerticalMargin() override { return 2; }
    void DrawRow(const std::shared_ptr<BUDDY_::CItem>& item, plat::HDC dc, const plat::RECT& rect, bool selected,
                 bool focused, bool hot, bool live, bool dragImage, plat::HWND window) override;
    void DrawRowByKey(const std::string&, plat::HDC, const plat::RECT&, bool, bool, bool, bool, bool,
                      plat::HWND) override {}
    void ShowContextMenu(int, int, int, bool) override {}
    bool IsReorderDrag() override { return false; }
    bool CanDrag(int) override { return false; }
    bool CanDropOn(int) override { return false; }

private:
    CCreateAdhocSetupPage& m_page;
    CContactDrawingSimple& m_drawing;
    const bool m_participants;
};

}  // namespace WIZARDS
