/*
 * Runs the combo box: a selection field, either an edit control or painted by the box itself, with
 * a popup list below it. A message passes from Handle to HandleFieldMessage to HandleListMessage
 * until one of them answers it, and they share the window's ComboBoxData. Key choices go through
 * UserSelect, which notifies the parent, while program messages use Select, which does not. Drop
 * and Close are the two places that show and hide the list; ChooseFromList and CancelDropDown let
 * other code end a drop-down.
 */
#include <algorithm>
#include <utility>

#include "platform/gdi/Colour.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Shapes.h"
#include "platform/system/CharCase.h"
#include "platform/toolkit/controls/ComboBoxData.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/EditControl.h"
#include "platform/toolkit/controls/Subclass.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

// The selection field is as high as an item with a frame around it.
constexpr LONG kFieldFrame = 6;

// The low two bits are a number, not flags: CBS_DROPDOWNLIST is 3 and contains the bits of the
// other two types, so the whole value is compared.
bool IsList(HWND combo) {
    return (StyleOf(combo) & 0x3) == CBS_DROPDOWNLIST;
}

LONG FieldHeight(const ComboBoxData& data) {
    return data.ItemHeight() + kFieldFrame;
}

// In screen coordinates, directly below the box and as wide. An empty list still gets one row, a
// long one stops at kMaxDroppedItems. The 2 is for the list's border above and below: three items
// of height 18 give 3 * 18 + 2 = 56.
RECT DroppedRect(HWND combo, const ComboBoxData& data) {
    RECT box;
    GetWindowRect(combo, &box);
    const auto rows = static_cast<LONG>(std::clamp<std::size_t>(data.items.size(), 1, kMaxDroppedItems));
    return {box.left, box.bottom, box.right, box.bottom + rows * data.ItemHeight() + 2};
}

// Takes copies, because the upper-casing changes the strings in place and the stored items must
// keep their case.
bool Matches(std::wstring item, std::wstring wanted, bool exact) {
    CharUpperW(item);
    CharUpperW(wanted);
    return exact ? item == wanted : item.compare(0, wanted.size(), wanted) == 0;
}

// Searches after `start` (-1: from the first item), wrapping around, without regard to case.
LRESULT Find(const ComboBoxData& data, WPARAM start, const wchar_t* text, bool exact) {
    // The check for an empty list also keeps the modulo below from dividing by zero.
    if (!text || data.items.empty()) {
        return CB_ERR;
    }
    const std::size_t count = data.items.size();
    const std::size_t first = data.Valid(start) ? start + 1 : 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The start item itself is looked at last: with five items and start 3 the order is 4, 0,
        // 1, 2, 3.
        const std::size_t index = (first + i) % count;
        if (Matches(data.items[index].text, text, exact)) {
            return static_cast<LRESULT>(index);
        }
    }
    return CB_ERR;
}

void SetEditText(ComboBoxData& data, const std::wstring& text) {
    // The field's own change notice is not the user's: it is not passed on as CBN_EDITCHANGE.
    data.settingEdit = true;
    // The flag covers only notices that arrive before this call returns, so the text must be set
    // while it is up.
    SetWindowText(data.edit, text);
    data.settingEdit = false;
    // Selects the whole text, so that typing replaces it.
    SendMessage(data.edit, EM_SETSEL, 0, -1);
}

// Makes `index` the selection (-1: none) and shows its text in the field.
void Select(HWND combo, ComboBoxData& data, int index) {
    // An index out of range counts as none, so `selection` is either -1 or a valid index, on which
    // the painting relies. No notice is sent from here; callers that act for the user send their
    // own.
    data.selection = data.Valid(static_cast<WPARAM>(index)) ? index : -1;
    const std::wstring text = data.selection >= 0 ? data.items[static_cast<std::size_t>(data.selection)].text : L"";
    if (data.edit) {
        SetEditText(data, text);
    } else {
        // Goes straight to the default handling, which stores the text. Sent to the box as
        // WM_SETTEXT it would come back through SetText to Select, without end.
        DefWindowProc(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    InvalidateRect(combo, nullptr, true);
    InvalidateRect(data.list, nullptr, true);
}

void Drop(HWND combo, ComboBoxData& data, bool byPress) {
    if (data.dropped) {
        return;
    }
    // Sent before the list is measured, so that a parent which fills the box in its handler gets a
    // list of the right height.
    NotifyCommand(combo, CBN_DROPDOWN);
    const RECT rect = DroppedRect(combo, data);
    // Shown without being activated: the focus stays with the box or its field, whose key handling
    // goes on working the list.
    SetWindowPos(data.list, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    data.dropped = true;
    data.pressHeld = byPress;
    InvalidateRect(combo, nullptr, true);
    // With the capture the list also gets the mouse presses made outside it.
    SetCapture(data.list);
}

void Close(HWND combo, ComboBoxData& data, bool accept) {
    if (!data.dropped) {
        return;
    }
    // Cleared before anything below can call back. Releasing the capture or a parent's handler may
    // lead here again, and that second call then returns at the top instead of sending the notices
    // twice.
    data.dropped = false;
    data.pressHeld = false;
    InvalidateRect(combo, nullptr, true);
    SetWindowPos(data.list, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // If another window has taken the capture meanwhile, it keeps it.
    if (GetCapture() == data.list) {
        ReleaseCapture();
    }
    // `accept` chooses only between the two notices; the selection is left as it stands.
    // CBN_CLOSEUP follows in both cases.
    NotifyCommand(combo, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyCommand(combo, CBN_CLOSEUP);
}

// A selection the user made: while the list is closed it is final at once.
void UserSelect(HWND combo, ComboBoxData& data, int index) {
    // Lets the callers step past either end: Page Up from item 2 goes to 0, and Down with nothing
    // selected goes from -1 to 0.
    index = std::clamp(index, 0, static_cast<int>(data.items.size()) - 1);
    // Pressing Up on the first item changes nothing and so sends nothing.
    if (data.items.empty() || index == data.selection) {
        return;
    }
    Select(combo, data, index);
    // While the list is open the choice can still change, and CBN_SELENDOK waits for Close.
    if (!data.dropped) {
        NotifyCommand(combo, CBN_SELENDOK);
    }
    NotifyCommand(combo, CBN_SELCHANGE);
}

void OnKeyDown(HWND combo, ComboBoxData& data, UINT vk, bool alt) {
    const int page = static_cast<int>(kMaxDroppedItems) - 1;
    // `alt` means that the key came as WM_SYSKEYDOWN. With Alt the vertical arrows open and close
    // the list instead of moving the selection, so this is tested before the switch.
    const bool toggle = vk == VK_F4 || (alt && (vk == VK_UP || vk == VK_DOWN));
    if (toggle) {
        data.dropped ? Close(combo, data, true) : Drop(combo, data, false);
        return;
    }
    switch (vk) {
        case VK_UP:
        case VK_LEFT:
            UserSelect(combo, data, data.selection - 1);
            break;
        case VK_DOWN:
        case VK_RIGHT:
            UserSelect(combo, data, data.selection + 1);
            break;
        case VK_PRIOR:
            UserSelect(combo, data, data.selection - page);
            break;
        case VK_NEXT:
            UserSelect(combo, data, data.selection + page);
            break;
        case VK_HOME:
            UserSelect(combo, data, 0);
            break;
        case VK_END:
            UserSelect(combo, data, static_cast<int>(data.items.size()) - 1);
            break;
        case VK_RETURN:
        case VK_ESCAPE:
            // Does nothing while the list is closed, since Close then returns at once.
            Close(combo, data, vk == VK_RETURN);
            break;
        default:
            break;
    }
}

// A letter typed in a drop-down list selects the next item that starts with it.
void OnChar(HWND combo, ComboBoxData& data, wchar_t character) {
    // Return, Escape, Tab and the like come as characters below the space and are no search. A box
    // with a field leaves typing to the field.
    if (character < L' ' || data.edit) {
        return;
    }
    const wchar_t text[] = {character, L'\0'};
    // The search begins after the current item, so repeating a letter walks through its items:
    // with Apple, Avocado, Banana and Apple selected, "a" selects Avocado, and "a" again goes
    // round to Apple.
    const LRESULT found = Find(data, static_cast<WPARAM>(data.selection), text, false);
    if (found != CB_ERR) {
        UserSelect(combo, data, static_cast<int>(found));
    }
}

// `msg` is the message a dialog asks about with WM_GETDLGCODE, and it may be null. Return and
// Escape are claimed only while the list is open; at other times the dialog uses them for its
// default and cancel buttons.
bool WantsDroppedKey(HWND combo, const MSG* msg) {
    const ComboBoxData* data = ComboDataOf(combo);
    return data && data->dropped && msg && msg->message == WM_KEYDOWN &&
           (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

// The field of a drop-down combo box passes the keys that work the list to its box.
LRESULT FieldProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND combo = GetParent(edit);
    const ComboBoxData* data = ComboDataOf(combo);
    // Left, Right, Home and End are not among them: they move the caret in the field. Return and
    // Escape belong to the list only while it is open.
    const bool listKey = wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT ||
                         wParam == VK_F4 || ((wParam == VK_RETURN || wParam == VK_ESCAPE) && data && data->dropped);
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && listKey) {
        return SendMessage(combo, message, wParam, lParam);
    }
    // Everything else goes to the edit control's own procedure first, and the dialog code is then
    // added to its answer, not put in its place.
    const LRESULT result = CallSubclassed(FieldProc, edit, message, wParam, lParam);
    if (message == WM_GETDLGCODE && WantsDroppedKey(combo, reinterpret_cast<const MSG*>(lParam))) {
        return result | DLGC_WANTMESSAGE;
    }
    return result;
}

// The scroll bars a combo box's style asks for are its drop-down list's, which scrolls by itself: the box keeps none
// of its own beside its field.
void DropOwnScrollBars(HWND combo) {
    const DWORD style = StyleOf(combo);
    if (style & (WS_VSCROLL | WS_HSCROLL)) {
        SetWindowLongPtr(combo, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_VSCROLL | WS_HSCROLL)));
        // A changed scroll bar style takes effect only once the frame is worked out again, which
        // SWP_FRAMECHANGED asks for.
        SetWindowPos(combo, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Create(HWND combo, ComboBoxData& data) {
    DropOwnScrollBars(combo);
    // Both classes must be registered before the windows below are created from them.
    RegisterEditClass();
    RegisterComboListClass();
    RECT client;
    GetClientRect(combo, &client);
    // A drop-down list gets no field. From here on a null `data.edit` is how the code tells that
    // the box shows its selection itself.
    if (!IsList(combo)) {
        const DWORD scroll = (StyleOf(combo) & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0;
        data.edit = CreateWindowEx(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE | scroll, 0, 0, 0, 0, combo,
                                   static_cast<UINT_PTR>(kComboEditId), nullptr);
        Subclass(data.edit, FieldProc, 0);
        // A box created disabled gets no WM_ENABLE for it, so the field takes over the state here.
        EnableWindow(data.edit, IsWindowEnabled(combo));
    }
    // A popup owned by the box and not a child, so the parent's edges do not cut it off. It is
    // created hidden and without size; Drop places and shows it each time. The box goes along as
    // the creation parameter too.
    data.list = CreateWindowEx(WS_EX_TOOLWINDOW, WC_COMBOLBOX, L"", WS_POPUP | WS_BORDER, 0, 0, 0, 0, combo, 0, combo);
}

// The box keeps the height of its selection field; the field leaves room for the drop-down button.
void Layout(HWND combo, const ComboBoxData& data) {
    RECT rect;
    GetWindowRect(combo, &rect);
    // Setting the height brings a WM_SIZE and with it another Layout. That one finds the height
    // right, which ends the recursion.
    if (rect.bottom - rect.top != FieldHeight(data)) {
        SetWindowPos(combo, nullptr, 0, 0, rect.right - rect.left, FieldHeight(data),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (data.edit) {
        RECT client;
        GetClientRect(combo, &client);
        // The client area is read after the height was corrected. A box narrower than the button
        // gives its field width 0, never a negative one.
        MoveWindow(data.edit, 0, 0, std::max<LONG>(0, client.right - GetSystemMetrics(SM_CXVSCROLL)), client.bottom,
                   true);
    }
}

// The field's notices become the box's own under their CBN names, so the parent hears only from
// the box. CBN_EDITUPDATE goes before CBN_EDITCHANGE.
void OnFieldCommand(HWND combo, ComboBoxData& data, WORD code) {
    switch (code) {
        case EN_CHANGE:
            if (!data.settingEdit) {
                NotifyCommand(combo, CBN_EDITUPDATE);
                NotifyCommand(combo, CBN_EDITCHANGE);
            }
            break;
        case EN_SETFOCUS:
            NotifyCommand(combo, CBN_SETFOCUS);
            break;
        case EN_KILLFOCUS:
            // Leaving the field cancels an open list, and its closing notices go out before
            // CBN_KILLFOCUS.
            Close(combo, data, false);
            NotifyCommand(combo, CBN_KILLFOCUS);
            break;
        default:
            break;
    }
}

void OnPress(HWND combo, ComboBoxData& data, POINT point) {
    // In a box with a field, WM_SETFOCUS passes the focus on to the field.
    SetFocus(combo);
    RECT client;
    GetClientRect(combo, &client);
    const bool onButton = point.x >= client.right - GetSystemMetrics(SM_CXVSCROLL);
    // A drop-down list opens from a press anywhere on it, a box with a field only from its button.
    if (IsList(combo) || onButton) {
        data.dropped ? Close(combo, data, true) : Drop(combo, data, true);
    }
}

// Where a sorted box puts a new item: after every item that does not come later, without regard to case.
std::size_t SortedPosition(const ComboBoxData& data, std::wstring text) {
    CharUpperW(text);
    const auto later = std::find_if(data.items.begin(), data.items.end(), [&](const ComboItem& item) {
        std::wstring other = item.text;
        CharUpperW(other);
        // Strictly less, so equal texts keep the order in which they were added: "PEAR" added to
        // "apple", "Pear" goes to index 2. The order is that of the upper-cased characters' codes,
        // not of a language's rules.
        return text < other;
    });
    return static_cast<std::size_t>(later - data.items.begin());
}

// `at` -1 appends, or in a sorted box puts the item in its place.
LRESULT Insert(HWND combo, ComboBoxData& data, WPARAM at, const wchar_t* text) {
    ComboItem item{text ? text : L"", 0};
    // Looks at the low 32 bits, so -1 is recognised whether or not the caller widened it to the
    // full width of WPARAM.
    const bool sorted = static_cast<int>(at) == -1 && (StyleOf(combo) & CBS_SORT);
    // In an unsorted box -1 is a huge unsigned number, which the minimum turns into the item
    // count, and so the item is appended. The text is used here before the next line moves the
    // item away.
    const std::size_t index = sorted ? SortedPosition(data, item.text) : std::min<std::size_t>(at, data.items.size());
    data.items.insert(data.items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    // Keeps the same item selected: with item 2 selected, an insertion at 1 moves the selection to
    // 3. No selection (-1) is below every index and stays.
    if (data.selection >= static_cast<int>(index)) {
        ++data.selection;
    }
    InvalidateRect(data.list, nullptr, true);
    return static_cast<LRESULT>(index);
}

LRESULT Delete(HWND combo, ComboBoxData& data, WPARAM index) {
    if (!data.Valid(index)) {
        return CB_ERR;
    }
    data.items.erase(data.items.begin() + static_cast<std::ptrdiff_t>(index));
    // Deleting the selected item leaves none selected and empties the shown text. If a later item
    // was selected, its index drops by one: selection 4 becomes 3 after item 1 is deleted.
    if (data.selection == static_cast<int>(index)) {
        Select(combo, data, -1);
    } else if (data.selection > static_cast<int>(index)) {
        --data.selection;
    }
    // Gives the number of items left.
    return static_cast<LRESULT>(data.items.size());
}

LRESULT ItemText(const ComboBoxData& data, WPARAM index, wchar_t* buffer) {
    // For a bad index the buffer is left untouched.
    if (!data.Valid(index)) {
        return CB_ERR;
    }
    const std::wstring& text = data.items[index].text;
    // The caller's buffer holds the text and its terminator, as CB_GETLBTEXTLEN told it.
    return CopyText(text, buffer, text.size() + 1);
}

LRESULT SetText(HWND combo, ComboBoxData& data, const wchar_t* text) {
    // With a field any text is allowed, and the selected item stays as it was.
    if (data.edit) {
        SetEditText(data, text ? text : L"");
        return 1;
    }
    // A drop-down list can only show one of its items, so the text must match one in full, apart
    // from case. If none matches, CB_ERR is -1 and Select clears the selection.
    const LRESULT found = Find(data, static_cast<WPARAM>(-1), text, true);
    Select(combo, data, static_cast<int>(found));
    return found == CB_ERR ? CB_ERR : 1;
}

LRESULT GetText(HWND combo, const ComboBoxData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    if (data.edit) {
        return SendMessage(data.edit, message, wParam, lParam);
    }
    // Without a field the default handling answers, with the text that Select stored there.
    return DefWindowProc(combo, message, wParam, lParam);
}

// A sunken field with the drop-down button at its right; a drop-down list shows its selection there, highlighted
// while it has the focus.
void Paint(HWND combo, const ComboBoxData& data, HDC dc) {
    RECT client;
    GetClientRect(combo, &client);
    const bool enabled = IsWindowEnabled(combo);
    FillRect(dc, &client, ControlBrush(combo, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC));
    RECT frame = client;
    // BF_ADJUST shrinks `frame` to the inside of the edge, so the button and the field drawn next
    // do not cover it.
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT button{frame.right - GetSystemMetrics(SM_CXVSCROLL), frame.top, frame.right, frame.bottom};
    DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (data.dropped ? DFCS_PUSHED : 0));
    // The edit control paints its own text, and without a selection there is no item to read.
    if (data.edit || data.selection < 0) {
        return;
    }
    RECT field{frame.left + 1, frame.top + 1, button.left - 1, frame.bottom - 1};
    const bool highlighted = GetFocus() == combo && !data.dropped;
    if (highlighted) {
        Fill(dc, field, COLOR_HIGHLIGHT);
    }
    PrepareText(dc, data.font, !enabled ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    DrawLine(dc, data.items[static_cast<std::size_t>(data.selection)].text,
             {field.left + 2, field.top, field.right, field.bottom}, DT_VCENTER);
}

LRESULT HandleListMessage(HWND combo, ComboBoxData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    switch (message) {
        case CB_ADDSTRING:
            // The -1 lets Insert choose the place: sorted with CBS_SORT, otherwise at the end.
            return Insert(combo, data, static_cast<WPARAM>(-1), text);
        case CB_INSERTSTRING:
            // A negative position becomes the item count here, because Insert would take -1 as the
            // request to sort.
            return Insert(combo, data, static_cast<int>(wParam) < 0 ? data.items.size() : wParam, text);  // no sorting
        case CB_DELETESTRING:
            return Delete(combo, data, wParam);
        case CB_RESETCONTENT:
            data.items.clear();
            // Must follow the clearing: it drops the old index, which no longer names an item, and
            // empties the shown text.
            Select(combo, data, -1);
            return 1;
        case CB_GETCOUNT:
            return static_cast<LRESULT>(data.items.size());
        case CB_GETCURSEL:
            return data.selection;
        case CB_SETCURSEL:
            Select(combo, data, static_cast<int>(wParam));
            // CB_ERR comes back both for a bad index and for -1, the proper way to clear the
            // selection.
            return data.selection >= 0 ? data.selection : CB_ERR;
        case CB_GETLBTEXT:
            return ItemText(data, wParam, reinterpret_cast<wchar_t*>(lParam));
        case CB_GETLBTEXTLEN:
            return data.Valid(wParam) ? static_cast<LRESULT>(data.items[wParam].text.size()) : CB_ERR;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return Find(data, wParam, text, message == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING: {
            // Finds by beginning, not by whole text. Without a match the selection stays.
            const LRESULT found = Find(data, wParam, text, false);
            if (found != CB_ERR) {
                Select(combo, data, static_cast<int>(found));
            }
            return found;
        }
        case CB_GETITEMDATA:
            // Item data of -1 cannot be told from the error value.
            return data.Valid(wParam) ? data.items[wParam].data : CB_ERR;
        case CB_SETITEMDATA:
            if (!data.Valid(wParam)) {
                return CB_ERR;
            }
            data.items[wParam].data = lParam;
            return 1;
        case CB_GETITEMHEIGHT:
            return data.ItemHeight();
        default:
            return DefWindowProc(combo, message, wParam, lParam);
    }
}

LRESULT HandleFieldMessage(HWND combo, ComboBoxData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            return SetText(combo, data, reinterpret_cast<const wchar_t*>(lParam));
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return GetText(combo, data, message, wParam, lParam);
        case CB_LIMITTEXT:
            // The messages that work on the field give CB_ERR in a drop-down list, which has none.
            return data.edit ? (SendMessage(data.edit, EM_LIMITTEXT, wParam, 0), 1) : CB_ERR;
        case CB_SETEDITSEL: {
            const auto packed = static_cast<std::uintptr_t>(lParam);
            // The two positions are packed as signed 16-bit halves, so the sign must be kept:
            // 0xFFFF in the high half becomes -1, and start 0 with end -1 selects the whole text.
            const auto start = static_cast<std::int16_t>(LOWORD(packed));
            const auto end = static_cast<std::int16_t>(HIWORD(packed));
            return data.edit ? (SendMessage(data.edit, EM_SETSEL, static_cast<WPARAM>(start), end), 1) : CB_ERR;
        }
        case CB_GETEDITSEL:
            return data.edit ? SendMessage(data.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
        case CB_SHOWDROPDOWN:
            // Hiding by message counts as accepting and sends CBN_SELENDOK.
            wParam ? Drop(combo, data, false) : Close(combo, data, true);
            return 1;
        case CB_GETDROPPEDSTATE:
            return data.dropped;
        case CB_GETDROPPEDCONTROLRECT:
            if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
                *rect = DroppedRect(combo, data);
            }
            return 1;
        default:
            return HandleListMessage(combo, data, message, wParam, lParam);
    }
}

LRESULT Handle(HWND combo, ComboBoxData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            Create(combo, data);
            // After Create, because it also places the field.
            Layout(combo, data);
            return 0;
        case WM_DESTROY:
            // The field is a child and goes with the box; the list is a popup and is destroyed
            // here.
            DestroyWindow(data.list);
            return 0;
        case WM_SETFONT:
            if (data.edit) {
                SendMessage(data.edit, WM_SETFONT, wParam, lParam);
            }
            // The box's height follows from the font's, so it is set anew.
            Layout(combo, data);
            return 0;
        case WM_SIZE:
            Layout(combo, data);
            return 0;
        case WM_ENABLE:
            // The field is the box's own text: it is greyed with the box.
            if (data.edit) {
                EnableWindow(data.edit, wParam != 0);
            }
            InvalidateRect(combo, nullptr, true);
            return 0;
        case WM_SETFOCUS:
            if (data.edit) {
                // CBN_SETFOCUS is then sent from OnFieldCommand, when the field reports that it
                // has the focus.
                SetFocus(data.edit);
            } else {
                NotifyCommand(combo, CBN_SETFOCUS);
            }
            return 0;
        case WM_KILLFOCUS:
            // A box with a field loses the focus as soon as it hands it to the field, which is no
            // reason to close or to notify. There the field's EN_KILLFOCUS does both.
            if (!data.edit) {
                Close(combo, data, false);
                NotifyCommand(combo, CBN_KILLFOCUS);
            }
            return 0;
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == data.edit) {
                OnFieldCommand(combo, data, HIWORD(wParam));
            }
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            OnKeyDown(combo, data, static_cast<UINT>(wParam), message == WM_SYSKEYDOWN);
            return 0;
        case WM_CHAR:
            OnChar(combo, data, static_cast<wchar_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
            OnPress(combo, data, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_GETDLGCODE:
            // Asks a dialog to leave the arrow keys to the box; otherwise they would move the
            // focus between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS |
                   (WantsDroppedKey(combo, reinterpret_cast<const MSG*>(lParam)) ? DLGC_WANTMESSAGE : 0);
        default:
            return HandleFieldMessage(combo, data, message, wParam, lParam);
    }
}

}  // namespace

LONG ComboBoxData::ItemHeight() const {
    // Row and field heights follow from this: a font 16 high gives rows of 18 and, with
    // kFieldFrame, a box 24 high.
    return MeasureFont(FontOf(font)).tmHeight + 2;
}

ComboBoxData* ComboDataOf(HWND combo) {
    std::wstring name;
    GetClassName(combo, &name);
    // The class is checked before the window's extra memory is read, since another class may keep
    // something else there. For such a window the result is null, and callers must test for it.
    return name == WC_COMBOBOX ? reinterpret_cast<ComboBoxData*>(GetWindowLongPtr(combo, 0)) : nullptr;
}

void ChooseFromList(HWND combo, int index) {
    ComboBoxData* data = ComboDataOf(combo);
    if (!data) {
        return;
    }
    // Compared before Select overwrites the old index. The new selection is in place before Close,
    // so a parent handling CBN_SELENDOK already reads it; CBN_SELCHANGE comes after CBN_CLOSEUP,
    // and only if the item is a different one.
    const bool changed = index != data->selection;
    Select(combo, *data, index);
    Close(combo, *data, true);
    if (changed) {
        NotifyCommand(combo, CBN_SELCHANGE);
    }
}

void CancelDropDown(HWND combo) {
    if (ComboBoxData* data = ComboDataOf(combo)) {
        Close(combo, *data, false);
    }
}

bool RegisterComboBoxClass() {
    return RegisterControlClass(WC_COMBOBOX, ControlProc<ComboBoxData, Handle, Paint>);
}

}  // namespace plat::detail
