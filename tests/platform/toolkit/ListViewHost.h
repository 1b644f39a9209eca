#pragma once

#include <string>
#include <vector>

#include "platform/kernel/VirtualClock.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "tests/platform/toolkit/ControlHost.h"

namespace test {

// One notification of the list, with the item and the states it names.
struct ListNotice {
    plat::UINT code;
    int item = -1;
    plat::UINT oldState = 0;
    plat::UINT newState = 0;

    bool operator==(const ListNotice&) const = default;
};

// An owner-data list of `count` items ("Item <n>") in a control host, one column wide and `height` pixels high,
// whose parent records what the list tells and asks it: its notifications, the items it asked the text of, the
// rows it had drawn (LVS_OWNERDRAWFIXED, each `rowHeight` high). Time stands still on a virtual clock, so that two
// clicks on one row are always a double click and tooltips wait for the test.
class ListViewHost {
public:
    ListViewHost(plat::DWORD style, int count, plat::LONG height = 100);
    ListViewHost(const ListViewHost&) = delete;
    ListViewHost& operator=(const ListViewHost&) = delete;

    plat::HWND List() const { return m_list; }
    ControlHost& Host() { return m_host; }
    plat::VirtualClock& Clock() { return *m_clock; }
    plat::LRESULT Send(plat::UINT message, plat::WPARAM wParam = 0, plat::LPARAM lParam = 0);

    // The client point in the middle of a row's first column, and clicks there with the modifier keys held.
    plat::POINT RowPoint(int row);
    void Click(int row, std::vector<plat::UINT> modifiers = {});
    void Press(plat::UINT vk, std::vector<plat::UINT> modifiers = {});
    void SetState(int row, plat::UINT state, plat::UINT mask);
    std::vector<int> Selected();
    int Focused();
    // Paints what is invalid now.
    void Paint();

    std::vector<ListNotice> notices;
    std::vector<int> asked;
    std::vector<plat::DRAWITEMSTRUCT> drawn;
    plat::UINT rowHeight = 20;
    std::vector<plat::POINT> contextMenus;
    std::wstring tip;
    // When set, the text the parent points the list at instead of filling its buffer.
    std::wstring ownText;

private:
    plat::ScopedVirtualClock m_clock;
    ControlHost m_host;
    plat::HWND m_list = nullptr;
};

}  // namespace test
