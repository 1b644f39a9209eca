#pragma once

// The info tips of a list with LVS_EX_INFOTIP: the list's own tooltip shows, for the row under the pointer, the
// text its parent gives through LVN_GETINFOTIPW. Used on the list's thread.

#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ListViewData.h"

namespace plat::detail {

// The extended style changed: makes the tooltip when info tips are on, destroys it when they are off.
void UpdateInfoTip(HWND hwnd, ListViewData& data);
// Mouse messages of the list go on to its tooltip; moving onto another row hides the tip and starts its wait
// anew, so that the next tip asks for that row's text.
void RelayToInfoTip(HWND hwnd, ListViewData& data, UINT message, WPARAM wParam, LPARAM lParam);
// WM_NOTIFY to the list: the tooltip's TTN_GETDISPINFOW is answered with the parent's tip; 0 for anything else.
LRESULT AnswerInfoTip(HWND hwnd, ListViewData& data, NMHDR& header);

}  // namespace plat::detail
