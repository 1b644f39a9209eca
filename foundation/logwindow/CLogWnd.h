#pragma once

#include <memory>

#include "foundation/IconResource.h"
#include "foundation/logwindow/CLogDevWindow.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/window/CWindowImpl.h"

using CLogWndTraits = plat::CWinTraits<plat::WS_CLIPCHILDREN | plat::WS_SYSMENU | plat::WS_THICKFRAME |
                                       plat::WS_MINIMIZEBOX | plat::WS_MAXIMIZEBOX>;

// The hidden top-level window "Log" that shows the running log; it lives as long as the process, and closing it only
// hides it. Its list is the log device `GetDevice` hands out. Used on the UI thread.
class CLogWnd : public plat::CWindowImpl<CLogWnd, plat::CWindow, CLogWndTraits> {
public:
    static constexpr plat::WORD kProgramIcon = foundation::kProgramIcon;

    static plat::CWndClassInfo& GetWndClassInfo();

    CLogWnd() = default;
    ~CLogWnd() override;
    CLogWnd(const CLogWnd&) = delete;
    CLogWnd& operator=(const CLogWnd&) = delete;

    // Creates the window, not visible; null when it cannot be created.
    plat::HWND Create();
    plat::HWND Window() const { return m_hWnd; }
    std::shared_ptr<CLogDevWindow> GetDevice() const { return m_device; }

    bool ProcessWindowMessage(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              plat::LRESULT& result, plat::DWORD mapId) override;

private:
    plat::LRESULT OnCreate(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnClose(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);
    plat::LRESULT OnSize(plat::UINT, plat::WPARAM, plat::LPARAM lParam, bool&);
    plat::LRESULT OnShowAgain(plat::UINT, plat::WPARAM, plat::LPARAM, bool&);

    std::shared_ptr<CLogDevWindow> m_device;
    plat::HICON m_bigIcon = nullptr;
    plat::HICON m_smallIcon = nullptr;
};
