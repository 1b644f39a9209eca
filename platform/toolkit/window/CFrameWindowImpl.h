#pragma once

#include "platform/toolkit/menu/Accelerator.h"
#include "platform/toolkit/window/CWindowImpl.h"

namespace plat {

// A top-level frame T: its client view (m_hWndClient) fills what its status bar (m_hWndStatusBar, when there is
// one) leaves of the client area, and keys of its accelerator table become commands through PreTranslateMessage.
// T chains its map to the frame's (Map::Chain<CFrameWindowImpl<T>>()) for that layout.
template <class T, class TBase = CWindow, class TWinTraits = CFrameWinTraits>
class CFrameWindowImpl : public CWindowImpl<T, TBase, TWinTraits> {
public:
    // Makes the frame, at the system's default place and size when no rectangle is given.
    HWND CreateEx(HWND parent = nullptr, const RECT* rect = nullptr, const wchar_t* caption = nullptr, DWORD style = 0,
                  DWORD exStyle = 0, void* param = nullptr) {
        if (rect) {
            return this->Create(parent, *rect, caption, style, exStyle, 0, param);
        }
        return this->CreateAt(parent, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, caption, style,
                              exStyle, 0, param);
    }

    // The status bar, then the client view in what is left.
    void UpdateLayout() {
        RECT client;
        this->GetClientRect(&client);
        if (m_hWndStatusBar && IsWindowVisible(m_hWndStatusBar)) {
            SendMessage(m_hWndStatusBar, WM_SIZE, 0, 0);
            RECT bar;
            GetWindowRect(m_hWndStatusBar, &bar);
            client.bottom -= bar.bottom - bar.top;
        }
        if (m_hWndClient) {
            MoveWindow(m_hWndClient, client.left, client.top, client.right - client.left, client.bottom - client.top,
                       true);
        }
    }

    // The accelerators, for a frame that is one of its loop's message filters.
    bool PreTranslateMessage(MSG* msg) { return m_hAccel && TranslateAccelerator(this->m_hWnd, m_hAccel, msg) != 0; }

    bool ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override {
        using Map = MessageMap<CFrameWindowImpl>;
        static const Map map = {
            Map::OnMessage(WM_SIZE, &CFrameWindowImpl::OnSize),
            Map::OnMessage(WM_ERASEBKGND, &CFrameWindowImpl::OnEraseBackground),
            Map::OnMessage(WM_SETFOCUS, &CFrameWindowImpl::OnSetFocus),
        };
        return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
    }

    HWND m_hWndClient = nullptr;
    HWND m_hWndStatusBar = nullptr;
    HACCEL m_hAccel = nullptr;

private:
    LRESULT OnSize(UINT, WPARAM wParam, LPARAM, bool& handled) {
        if (wParam != SIZE_MINIMIZED) {
            static_cast<T*>(this)->UpdateLayout();
        }
        handled = false;
        return 0;
    }
    // The client view covers the frame; erasing under it would only flicker.
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, bool& handled) {
        handled = m_hWndClient != nullptr;
        return 1;
    }
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, bool& handled) {
        if (m_hWndClient && IsWindowVisible(m_hWndClient)) {
            SetFocus(m_hWndClient);
        }
        handled = false;
        return 0;
    }
};

}  // namespace plat
