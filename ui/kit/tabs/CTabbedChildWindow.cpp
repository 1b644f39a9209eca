/*
 * Runs a frame window that keeps a tab strip and the windows behind its items in step. A choice by
 * the user arrives as TCN_SELCHANGE and goes through OnUserSelected, while DisplayTab moves the
 * strip's selection itself; for an item with a window both end in Show, which swaps the windows
 * and tells the parent. Items without a window are reported by key through SendKeyed and leave
 * m_active alone. UpdateLayout divides the client area from m_stripHeight and m_tabStyles, so it
 * has to run again whenever the size or the active window changes.
 */
#include "ui/kit/tabs/CTabbedChildWindow.h"

#include "platform/gdi/Colour.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/window/MessageMap.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "ui/kit/tabs/ITabResources.h"

using namespace plat;

namespace {

constexpr const wchar_t* kClassName = L"TalvikTabbedChildWindow";

}  // namespace

bool CTabbedChildWindow::Register() {
    return RegisterKitClass(kClassName, 0, nullptr, GetSysColorBrush(COLOR_BTNFACE));
}

HWND CTabbedChildWindow::Create(HWND parent, const RECT& rect, DWORD exStyle) {
    if (!Register()) {
        return nullptr;
    }
    // The strip takes its styles here for good, while ViewRect and UpdateLayout read m_tabStyles
    // on each call, so the styles have to be final by now.
    m_strip = std::make_unique<CDotNetTabCtrl>(m_tabStyles);
    const HWND frame = CreateKitWindow(kClassName, exStyle, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                       rect, parent, 0);
    // The strip starts with an empty rectangle; the UpdateLayout below gives it its place.
    if (!frame || !m_strip->Create(frame, {0, 0, 0, 0}, kStripId)) {
        return nullptr;
    }
    m_strip->SetStripHeight(m_stripHeight);
    UpdateLayout();
    return frame;
}

void CTabbedChildWindow::SetTabResources(ITabResources* resources) {
    m_resources = resources;
    if (m_strip) {
        m_strip->SetTabResources(resources);
    }
}

// The font is not remembered, so a call before Create has no effect.
void CTabbedChildWindow::SetTabFont(HFONT font) {
    if (m_strip) {
        m_strip->SetFont(font);
    }
}

// The height is kept even without a strip, and Create hands it on; the shown view follows at the
// next UpdateLayout.
void CTabbedChildWindow::SetTabAreaHeight(int height) {
    m_stripHeight = height;
    if (m_strip) {
        m_strip->SetStripHeight(height);
    }
}

bool CTabbedChildWindow::AddTab(HWND view, const std::string& id, const std::wstring& title, int image) {
    if (!m_strip || !GetHwnd() || !view) {
        return false;
    }
    const int index = m_strip->InsertItem({view, id, title, image});
    if (index < 0) {
        return false;
    }
    // The first window goes through Show, so the parent gets kTabSelected before AddTab returns.
    // Later ones are hidden, since they would otherwise cover the active view.
    if (!m_active) {
        Show(index);
    } else {
        ShowWindow(view, SW_HIDE);
    }
    return true;
}

bool CTabbedChildWindow::AddTab(const std::string& key, const std::wstring& title, int image) {
    return m_strip && GetHwnd() && m_strip->InsertItem({nullptr, key, title, image}) >= 0;
}

bool CTabbedChildWindow::SetTabText(HWND view, const std::wstring& title) {
    return m_strip && m_strip->SetItemText(m_strip->FindItem(view), title);
}

bool CTabbedChildWindow::SetTabText(const std::string& key, const std::wstring& title) {
    return m_strip && m_strip->SetItemText(m_strip->FindItem(key), title);
}

// Moves the strip's selection only: Show is not called, so m_active and the visible window stay as
// they are.
bool CTabbedChildWindow::SelectTab(const std::string& key) {
    const int index = m_strip ? m_strip->FindItem(key) : -1;
    if (index < 0) {
        return false;
    }
    m_strip->SetCurSel(index);
    InvalidateRect(m_strip->GetHwnd(), nullptr, false);
    return true;
}

bool CTabbedChildWindow::RemoveTab(const std::string& key) {
    return m_strip && m_strip->DeleteItem(m_strip->FindItem(key));
}

bool CTabbedChildWindow::DisplayTab(HWND view) {
    const int index = m_strip ? m_strip->FindItem(view) : -1;
    if (index < 0) {
        return false;
    }
    // SetCurSel sends no notification, so Show has to be called here. It has no early way out:
    // displaying the view already shown sends kTabSelected again.
    m_strip->SetCurSel(index);
    Show(index);
    return true;
}

// Shows the item's window in place of the one shown before and tells the parent.
void CTabbedChildWindow::Show(int index) {
    const CTabViewTabItem* item = m_strip->GetItem(index);
    if (!item) {
        return;
    }
    const HWND view = item->GetTabView();
    // The old view may have been destroyed by its owner in the meantime, hence IsWindow. Showing
    // the same view again skips the hiding.
    if (m_active && m_active != view && IsWindow(m_active)) {
        ShowWindow(m_active, SW_HIDE);
    }
    // UpdateLayout places m_active, so the new view is stored first, and it gets its size before
    // it becomes visible.
    m_active = view;
    UpdateLayout();
    ShowWindow(view, SW_SHOW);
    InvalidateRect(m_strip->GetHwnd(), nullptr, false);
    // Sent last and synchronously: a parent that asks GetActiveView in its handler already gets
    // the new view.
    SendMessage(GetParent(GetHwnd()), kTabSelected, reinterpret_cast<WPARAM>(view), 0);
}

// An item with a window shows it; a keyed one is the parent's to show.
void CTabbedChildWindow::OnUserSelected(int index) {
    const CTabViewTabItem* item = m_strip->GetItem(index);
    if (!item) {
        return;
    }
    if (item->GetTabView()) {
        Show(index);
    } else {
        InvalidateRect(m_strip->GetHwnd(), nullptr, false);
        SendKeyed(kKeySelected, index);
    }
    // The item may be gone once the parent had its say.
    if (const CTabViewTabItem* still = m_strip->GetItem(index); still && m_resources) {
        m_resources->OnItemSelected(*still);
    }
}

void CTabbedChildWindow::SendKeyed(UINT message, int index) {
    const CTabViewTabItem* item = m_strip->GetItem(index);
    if (!item) {
        return;
    }
    // The parent may remove the item while it handles the message, so the key is copied and its
    // pointer stays valid until SendMessage returns.
    const std::string key = item->GetId();
    SendMessage(GetParent(GetHwnd()), message, reinterpret_cast<WPARAM>(key.c_str()), index);
}

// With the default height of 24 and a client area 200 high, a strip at the bottom leaves the view
// 0 to 176, and one at the top leaves it 24 to 200.
RECT CTabbedChildWindow::ViewRect() const {
    RECT client;
    GetClientRect(GetHwnd(), &client);
    if (m_tabStyles & CDotNetTabCtrl::kStyleBottom) {
        client.bottom -= m_stripHeight;
    } else {
        client.top += m_stripHeight;
    }
    return client;
}

void CTabbedChildWindow::UpdateLayout() {
    if (!GetHwnd() || !m_strip) {
        return;
    }
    RECT client;
    GetClientRect(GetHwnd(), &client);
    const RECT view = ViewRect();
    // A strip at the bottom begins where the view ends, 176 in a client area 200 high.
    const int stripTop = (m_tabStyles & CDotNetTabCtrl::kStyleBottom) ? view.bottom : client.top;
    SetWindowPos(m_strip->GetHwnd(), nullptr, client.left, stripTop, client.right - client.left, m_stripHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_active && IsWindow(m_active)) {
        SetWindowPos(m_active, nullptr, view.left, view.top, view.right - view.left, view.bottom - view.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CTabbedChildWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            UpdateLayout();
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // Notifications from the strip end here with 0, whatever their code, and are not
            // reflected. The control sends TCN_SELCHANGE after the change, so GetCurSel gives the
            // new index.
            if (header && m_strip && header->hwndFrom == m_strip->GetHwnd()) {
                if (header->code == TCN_SELCHANGE) {
                    OnUserSelected(m_strip->GetCurSel());
                }
                return 0;
            }
            break;
        }
        case kCloseSelected:
            // The strip sends only the index; the parent gets the same message number with the key
            // added. The item stays until the parent removes it.
            SendKeyed(kCloseSelected, static_cast<int>(lParam));
            return 0;
        default:
            break;
    }
    if (LRESULT result = 0; m_reflect && ReflectNotification(GetHwnd(), message, wParam, lParam, result)) {
        return result;
    }
    return DefaultProc(message, wParam, lParam);
}
