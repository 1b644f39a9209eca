/*
 * Plays the parent of an owner-data list view, answering what the list asks and recording what it
 * tells. Notifications go to Answer, and the measuring, drawing and context menu messages to a
 * second callback. The constructor installs both callbacks before it creates the list, then paints
 * once and clears the notices, asked rows and drawn rows, so that tests start from empty records.
 * Clicks and key presses run the message queue until it is idle, so their effects can be read on
 * return.
 */
#include "tests/platform/toolkit/ListViewHost.h"

#include <functional>

#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "tests/support/UiHarness.h"

namespace test {

using namespace plat;

namespace {

void CopyInto(const std::wstring& text, wchar_t* buffer, int capacity) {
    // Leaves room for the terminator: "Item 12" in a buffer of 5 becomes "Item". A null buffer or
    // one without room is left alone.
    if (buffer && capacity > 0) {
        buffer[text.copy(buffer, static_cast<std::size_t>(capacity - 1))] = L'\0';
    }
}

void RecordNotice(ListViewHost& host, const NMHDR& header) {
    // NMHDR is the first member of each larger structure, and the code tells which of them the
    // list sent, so a cast must match its codes. For LVN_KEYDOWN the item field holds the virtual
    // key, not a row; other codes leave it at -1.
    if (header.code == LVN_ITEMCHANGED || header.code == LVN_BEGINDRAG) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        host.notices.push_back({header.code, change.iItem, change.uOldState, change.uNewState});
    } else if (header.code == NM_CLICK || header.code == NM_DBLCLK || header.code == NM_RCLICK ||
               header.code == LVN_ITEMACTIVATE) {
        host.notices.push_back({header.code, reinterpret_cast<const NMITEMACTIVATE&>(header).iItem});
    } else if (header.code == LVN_KEYDOWN) {
        host.notices.push_back({header.code, reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey});
    } else {
        host.notices.push_back({header.code});
    }
}

LRESULT Answer(ListViewHost& host, const NMHDR& header) {
    if (header.code == LVN_GETDISPINFOW) {
        // The answer goes back in the structure itself, so its constness has to be cast away.
        auto& info = const_cast<NMLVDISPINFO&>(reinterpret_cast<const NMLVDISPINFO&>(header));
        // Repeated questions are kept, so a test can count them. These requests return early and
        // never reach the notices.
        host.asked.push_back(info.item.iItem);
        info.item.iImage = 0;
        if (host.ownText.empty()) {
            CopyInto(L"Item " + std::to_wstring(info.item.iItem), info.item.pszText, info.item.cchTextMax);
        } else {
            // Only the pointer is handed over, so ownText must stay unchanged while the list reads
            // it.
            info.item.pszText = host.ownText.data();
        }
        return 0;
    }
    if (header.code == LVN_GETINFOTIPW) {
        auto& ask = const_cast<NMLVGETINFOTIP&>(reinterpret_cast<const NMLVGETINFOTIP&>(header));
        // A tip of "Row " gives "Row 3" for item 3. Unlike a request for text, this one is
        // recorded as a notice as well.
        CopyInto(host.tip + std::to_wstring(ask.iItem), ask.pszText, ask.cchTextMax);
    }
    RecordNotice(host, header);
    return 0;
}

// Does `input` with the modifier keys held.
void Holding(const std::vector<UINT>& modifiers, const std::function<void()>& input) {
    for (UINT key : modifiers) {
        InjectKey(key, true);
    }
    input();
    // The keys are released even when the list is empty of further input, so that none is still
    // held for the next click or press.
    for (UINT key : modifiers) {
        InjectKey(key, false);
    }
    test::RunQueueUntilIdle();
}

}  // namespace

ListViewHost::ListViewHost(DWORD style, int count, LONG height) {
    m_host.answer = [this](const NMHDR& header) { return Answer(*this, header); };
    m_host.handle = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_MEASUREITEM) {
            // Read anew at each request, so a test can change rowHeight and have the list ask
            // again.
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = rowHeight;
            return 1;
        }
        if (message == WM_DRAWITEM) {
            // Copied, as the structure is only good during the message. The same goes for the
            // device context it names.
            drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 1;
        }
        if (message == WM_CONTEXTMENU) {
            contextMenus.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        }
        return std::nullopt;
    };
    m_list =
        m_host.Create(WC_LISTVIEW, LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | style, {10, 10, 210, 10 + height});
    LVCOLUMN column;
    column.mask = LVCF_WIDTH;
    column.cx = 200;
    Send(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
    Paint();
    notices.clear();
    asked.clear();
    drawn.clear();
}

LRESULT ListViewHost::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(m_list, message, wParam, lParam);
}

POINT ListViewHost::RowPoint(int row) {
    // The list reads the kind of rectangle wanted from the left field, which is why LVIR_BOUNDS is
    // put there.
    RECT rect{LVIR_BOUNDS};
    Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    return {50, (rect.top + rect.bottom) / 2};
}

void ListViewHost::Click(int row, std::vector<UINT> modifiers) {
    Holding(modifiers, [&] { m_host.Click(m_list, RowPoint(row)); });
}

void ListViewHost::Press(UINT vk, std::vector<UINT> modifiers) {
    Holding(modifiers, [&] { m_host.Press(vk); });
}

void ListViewHost::SetState(int row, UINT state, UINT mask) {
    LVITEM item;
    // Only the bits in the mask change: a state of 0 with the mask LVIS_SELECTED deselects the
    // row.
    item.state = state;
    item.stateMask = mask;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::vector<int> ListViewHost::Selected() {
    std::vector<int> rows;
    // The search starts after the row given, so -1 begins at the first row and each hit leads to
    // the next until -1 ends the loop.
    for (auto row = Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); row >= 0;
         row = Send(LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) {
        rows.push_back(static_cast<int>(row));
    }
    return rows;
}

int ListViewHost::Focused() {
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void ListViewHost::Paint() {
    // Pending messages run first, as they may invalidate more; UpdateWindow then paints what is
    // left at once.
    test::RunQueueUntilIdle();
    UpdateWindow(m_list);
}

}  // namespace test
