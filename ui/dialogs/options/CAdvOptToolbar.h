#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/accessibility/AccessibleToolbar.h"
#include "ui/kit/controls/CAdvOptToolbarButton.h"
#include "ui/kit/controls/KitWindow.h"

namespace NAdvOpt {

// The options window's page selector: a column of radio image buttons, one per page, whose clicks it forwards to
// its parent as WM_COMMAND (button id, toolbar). Its buttons' drawing and other notifications go back to the
// buttons. Owned by a shared pointer, which its accessibility proxy watches. Used on the UI thread.
class CAdvOptToolbar : public kit::KitWindow,
                       public AccessibleToolbar,
                       public std::enable_shared_from_this<CAdvOptToolbar> {
public:
    static constexpr const wchar_t* kClassName = L"NAdvOpt::CAdvOptToolbar";
    static constexpr int kMargin = 5;
    static constexpr int kInset = 1;
    static constexpr int kGap = 0;
    // Layout modes: the buttons' size from the toolbar's width, or from its height.
    static constexpr int kSizeFromWidth = 1;
    static constexpr int kSizeFromHeight = 2;

    explicit CAdvOptToolbar(CClient* client) : AccessibleToolbar("settings"), m_client(client) {}
    ~CAdvOptToolbar() override;

    plat::HWND Create(plat::HWND parent, const plat::RECT& rect, plat::UINT id, int layoutMode);
    // Appends a button showing `image` (taken) with magenta as transparent colour; false, the button discarded,
    // when one has that id already.
    bool AddButton(plat::HBITMAP image, const std::wstring& text, int id);
    void SetButtonText(int id, const std::wstring& text);
    // Clicks the button of that id, which checks it and reports the click.
    void SelectButton(int id);
    void Layout();

    plat::HWND GetToolbarWindow() override { return GetHwnd(); }
    std::vector<plat::HWND> GetButtonWindows() override;
    int GetSelectedId() override { return m_selected; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    plat::IAccessible* CreateAccessible() override;
    CClient* GetClient() override { return m_client; }
    virtual void DrawBackground(plat::HDC dc);
    virtual void OnButtonCommand(int id, plat::HWND source);

private:
    CAdvOptToolbarButton* Find(int id) const;
    CAdvOptToolbarButton* FindWindow(plat::HWND hwnd) const;
    void Paint();

    CClient* m_client;
    int m_layoutMode = kSizeFromWidth;
    int m_selected = -1;
    std::vector<std::shared_ptr<CAdvOptToolbarButton>> m_buttons;
};

}  // namespace NAdvOpt
