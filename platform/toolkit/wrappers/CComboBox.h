/*
 * Drives a combo box through CB_ messages, keeping no copy of its items: the control holds the
 * list, the selection and the item data. Indexes are zero-based and pass through Index on their
 * way into wParam. Failures come back as the control's negative codes, so callers should check a
 * result before using it as an index.
 */
#pragma once

#include <string>

#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A COMBOBOX control.
template <class TBase = CWindow>
class CComboBoxT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return WC_COMBOBOX; }

    int GetCount() const { return static_cast<int>(this->SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(this->SendMessage(CB_GETCURSEL)); }
    // An index of -1 clears the selection, and the control then answers CB_ERR although nothing
    // failed.
    int SetCurSel(int index) const { return static_cast<int>(this->SendMessage(CB_SETCURSEL, Index(index))); }
    int AddString(const wchar_t* text) const {
        return static_cast<int>(this->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // An index of -1 appends the text; unlike AddString, this does not sort it into place.
    int InsertString(int index, const wchar_t* text) const {
        return static_cast<int>(this->SendMessage(CB_INSERTSTRING, Index(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(int index) const { return static_cast<int>(this->SendMessage(CB_DELETESTRING, Index(index))); }
    void ResetContent() const { this->SendMessage(CB_RESETCONTENT); }
    // The text of an item; empty for an index out of range.
    std::wstring GetLBText(int index) const {
        const auto length = this->SendMessage(CB_GETLBTEXTLEN, Index(index));
        if (length < 0) {
            return {};
        }
        // The reported length leaves out the terminator that CB_GETLBTEXT writes. For "abc" it is
        // 3, so the buffer has 4 characters and is cut back to 3 afterwards.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        this->SendMessage(CB_GETLBTEXT, Index(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        return text;
    }
    // An item holding -1 looks the same as the CB_ERR given for a bad index.
    LPARAM GetItemData(int index) const { return this->SendMessage(CB_GETITEMDATA, Index(index)); }
    int SetItemData(int index, LPARAM data) const {
        return static_cast<int>(this->SendMessage(CB_SETITEMDATA, Index(index), data));
    }
    // The search starts after `start` and wraps round; -1 searches from the top.
    int FindStringExact(int start, const wchar_t* text) const {
        return static_cast<int>(this->SendMessage(CB_FINDSTRINGEXACT, Index(start), reinterpret_cast<LPARAM>(text)));
    }
    // Matches items that begin with the text, where FindStringExact needs the whole of it.
    int SelectString(int start, const wchar_t* text) const {
        return static_cast<int>(this->SendMessage(CB_SELECTSTRING, Index(start), reinterpret_cast<LPARAM>(text)));
    }
    void ShowDropDown(bool show = true) const { this->SendMessage(CB_SHOWDROPDOWN, show); }
    bool GetDroppedState() const { return this->SendMessage(CB_GETDROPPEDSTATE) != 0; }
    void LimitText(int limit) const { this->SendMessage(CB_LIMITTEXT, Index(limit)); }

private:
    // Widens with the sign kept, so -1 arrives as a WPARAM with all bits set, the form the control
    // reads as -1.
    static WPARAM Index(int index) { return static_cast<WPARAM>(static_cast<std::intptr_t>(index)); }
};
using CComboBox = CComboBoxT<CWindow>;

}  // namespace plat
