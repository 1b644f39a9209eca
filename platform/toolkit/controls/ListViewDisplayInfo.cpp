#include "platform/toolkit/controls/ListViewDisplayInfo.h"

#include <array>

#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/ListViewNotifications.h"

namespace plat::detail {
namespace {

// The longest text the parent may give a row, as Windows allows for item text.
constexpr std::size_t kMaxItemText = 260;

RowContent AskParent(HWND hwnd, const ListViewData& data, int index, UINT mask) {
    std::array<wchar_t, kMaxItemText + 1> buffer{};
    NMLVDISPINFO info;
    info.item.mask = mask & (LVIF_TEXT | LVIF_IMAGE);
    info.item.iItem = index;
    info.item.state = data.rows[static_cast<std::size_t>(index)].state;
    info.item.pszText = buffer.data();
    info.item.cchTextMax = static_cast<int>(kMaxItemText);
    NotifyParent(hwnd, info.hdr, LVN_GETDISPINFOW);
    RowContent content;
    content.image = info.item.iImage;
    // The parent may point the text at a buffer of its own instead of filling the list's; either is read no
    // further than the list's limit.
    if ((mask & LVIF_TEXT) && info.item.pszText) {
        const wchar_t* text = info.item.pszText;
        std::size_t length = 0;
        while (length < kMaxItemText && text[length] != L'\0') {
            ++length;
        }
        content.text.assign(text, length);
    }
    return content;
}

}  // namespace

RowContent ContentOf(HWND hwnd, const ListViewData& data, int index, UINT mask) {
    if (!data.Valid(index)) {
        return {};
    }
    if (StyleOf(hwnd) & LVS_OWNERDATA) {
        return AskParent(hwnd, data, index, mask);
    }
    const ListRow& row = data.rows[static_cast<std::size_t>(index)];
    return {row.text, row.image};
}

}  // namespace plat::detail
