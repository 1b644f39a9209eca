#pragma once

#include <memory>
#include <string>

#include "ui/kit/controls/KitWindow.h"
#include "ui/kit/tabs/CDotNetTabCtrl.h"

// A child window holding a tab strip (CDotNetTabCtrl) and the windows its items show, one at a time, in the rest of
// its client area. Selecting an item, by the user or by window, shows its window, hides the one shown before and
// sends kTabSelected with the shown window to the parent; an item the user selects is told to the resources. With
// reflection on, the notifications the frame's other children send it go back to them (OCM_BASE plus the message), as
// the tab dialogs handle their own. UI thread.
class CTabbedChildWindow : public kit::KitWindow {
public:
    static constexpr plat::UINT kTabSelected = 0x0412;
    // Keyed items (items without a window of their own): the user selected one (wParam its key as narrow text, valid
    // during the call; lParam its index; the number is kTabSelected's, which a frame of keyed items never sends); the
    // close button of the selected one was clicked (the same arguments).
    static constexpr plat::UINT kKeySelected = plat::WM_USER + 18;
    static constexpr plat::UINT kCloseSelected = CDotNetTabCtrl::kCloseClicked;
    static constexpr plat::UINT kStripId = 1;
    // The strip below the view, tooltips.
    static constexpr plat::DWORD kDefaultTabStyles = CDotNetTabCtrl::kStyleBottom | CDotNetTabCtrl::kStyleToolTips;

    CTabbedChildWindow() = default;
    CTabbedChildWindow(const CTabbedChildWindow&) = delete;
    CTabbedChildWindow& operator=(const CTabbedChildWindow&) = delete;

    // Before Create.
    void SetReflectNotifications(bool reflect) { m_reflect = reflect; }
    void SetTabStyles(plat::DWORD styles) { m_tabStyles = styles; }

    plat::HWND Create(plat::HWND parent, const plat::RECT& rect, plat::DWORD exStyle = 0);
    CDotNetTabCtrl& GetTabCtrl() { return *m_strip; }
    void SetTabResources(ITabResources* resources);
    void SetTabFont(plat::HFONT font);
    void SetTabAreaHeight(int height);
    int GetTabAreaHeight() const { return m_stripHeight; }

    // A new item at the end; the first one added is shown. False without a frame or a view.
    bool AddTab(plat::HWND view, const std::string& id, const std::wstring& title, int image);
    // A keyed item at the end, showing no window; false without a frame.
    bool AddTab(const std::string& key, const std::wstring& title, int image);
    bool SetTabText(plat::HWND view, const std::wstring& title);
    bool SetTabText(const std::string& key, const std::wstring& title);
    // Selects the keyed item, as the program's choice: the parent is not told. False for a key no item has.
    bool SelectTab(const std::string& key);
    bool RemoveTab(const std::string& key);
    // False, and nothing changes, for a window that is no item's.
    bool DisplayTab(plat::HWND view);
    plat::HWND GetActiveView() const { return m_active; }
    // Places the strip and the shown view in the client area.
    void UpdateLayout();

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    static bool Register();
    void Show(int index);
    void OnUserSelected(int index);
    void SendKeyed(plat::UINT message, int index);
    plat::RECT ViewRect() const;

    plat::DWORD m_tabStyles = kDefaultTabStyles;
    bool m_reflect = false;
    std::unique_ptr<CDotNetTabCtrl> m_strip;
    ITabResources* m_resources = nullptr;
    int m_stripHeight = 24;
    plat::HWND m_active = nullptr;
};
