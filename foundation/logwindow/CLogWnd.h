#pragma once

#include <memory>

#include "foundation/IconResource.h"
#include "foundation/logwindow/CLogDevWindow.h"
#include "platform/toolkit/icons/Icon.h"

// The hidden top-level window "Log" that shows the running log; it lives as long as the process, and closing it only
// hides it. Its list is the log device `GetDevice` hands out. Used on the UI thread.
class CLogWnd {
public:
    static constexpr plat::WORD kProgramIcon = foundation::kProgramIcon;

    CLogWnd() = default;
    ~CLogWnd();
    CLogWnd(const CLogWnd&) = delete;
    CLogWnd& operator=(const CLogWnd&) = delete;

    // Creates the window, not visible; null when it cannot be created.
    plat::HWND Create();
    plat::HWND Window() const { return m_hwnd; }
    std::shared_ptr<CLogDevWindow> GetDevice() const { return m_device; }

private:
    static plat::LRESULT WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    plat::LRESULT OnMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    void OnCreate();
    void ShowAgain();

    plat::HWND m_hwnd = nullptr;
    std::shared_ptr<CLogDevWindow> m_device;
    plat::HICON m_bigIcon = nullptr;
    plat::HICON m_smallIcon = nullptr;
};
