/*
 * Drives a list view through its LVM_ messages, hiding the casts and the filling of LVITEM and
 * LVCOLUMN. The simpler overloads build such a struct on the stack and send its address, which
 * works because SendMessage returns only once the message has been handled. Rows and columns are
 * named by zero-based index, and Index carries those indexes into WPARAM. Selection is built from
 * the state calls: GetSelectedIndex searches by state, and SelectItem sets state and then scrolls.
 */
#pragma once

#include <string>

#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/icons/ImageList.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A report list view ("SysListView32").
template <class TBase = CWindow>
class CListViewCtrlT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return WC_LISTVIEW; }

    int GetItemCount() const { return static_cast<int>(this->SendMessage(LVM_GETITEMCOUNT)); }
    // The row count of an owner-data list.
    bool SetItemCountEx(int count, LPARAM flags = 0) const {
        return this->SendMessage(LVM_SETITEMCOUNT, Index(count), flags) != 0;
    }
    int InsertItem(const LVITEM* item) const {
        return static_cast<int>(this->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
    }
    // The mask names the image as well as the text, so a row inserted with the default gets image
    // 0, not no image. The const_cast is there because LVITEM has one text pointer for both
    // directions; an insert only reads through it.
    int InsertItem(int index, const wchar_t* text, int image = 0) const {
        LVITEM item;
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = index;
        item.pszText = const_cast<wchar_t*>(text);
        item.iImage = image;
        return InsertItem(&item);
    }
    bool GetItem(LVITEM* item) const { return this->SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)) != 0; }
    bool SetItem(const LVITEM* item) const {
        return this->SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)) != 0;
    }
    // Returns at most 1023 characters, as the 1024th slot is for the terminator; longer text comes
    // back cut. The buffer starts zeroed, so when the control writes nothing the result is an
    // empty string.
    std::wstring GetItemText(int index, int subItem = 0) const {
        wchar_t buffer[1024] = {};
        LVITEM item;
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = static_cast<int>(std::size(buffer));
        this->SendMessage(LVM_GETITEMTEXTW, Index(index), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    bool SetItemText(int index, int subItem, const wchar_t* text) const {
        LVITEM item;
        item.iSubItem = subItem;
        item.pszText = const_cast<wchar_t*>(text);
        return this->SendMessage(LVM_SETITEMTEXTW, Index(index), reinterpret_cast<LPARAM>(&item)) != 0;
    }
    bool DeleteItem(int index) const { return this->SendMessage(LVM_DELETEITEM, Index(index)) != 0; }
    bool DeleteAllItems() const { return this->SendMessage(LVM_DELETEALLITEMS) != 0; }

    UINT GetItemState(int index, UINT mask) const {
        return static_cast<UINT>(this->SendMessage(LVM_GETITEMSTATE, Index(index), mask));
    }
    // -1 as the index sets the state of every row.
    bool SetItemState(int index, UINT state, UINT mask) const {
        LVITEM item;
        item.state = state;
        // Only bits in the mask change: state 0 with mask LVIS_SELECTED deselects the row and
        // leaves its focus alone.
        item.stateMask = mask;
        return this->SendMessage(LVM_SETITEMSTATE, Index(index), reinterpret_cast<LPARAM>(&item)) != 0;
    }
    // The search begins after start, so -1 takes in row 0, and the result is -1 when no row
    // matches. Passing each result back as start walks through the matches.
    int GetNextItem(int start, LPARAM flags) const {
        return static_cast<int>(this->SendMessage(LVM_GETNEXTITEM, Index(start), flags));
    }
    // With several rows selected, this gives the first of them.
    int GetSelectedIndex() const { return GetNextItem(-1, LVNI_ALL | LVNI_SELECTED); }
    // Scrolling happens only if the state was set. Passing false for partialOk brings a row that
    // is half in view fully into view.
    bool SelectItem(int index) const {
        return SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED) &&
               EnsureVisible(index, false);
    }

    // rect carries data both ways: left takes the part code in, and the control then overwrites it
    // with the edges. It must not be null.
    bool GetItemRect(int index, RECT* rect, LONG part) const {
        rect->left = part;
        return this->SendMessage(LVM_GETITEMRECT, Index(index), reinterpret_cast<LPARAM>(rect)) != 0;
    }
    int HitTest(LVHITTESTINFO* info) const {
        return static_cast<int>(this->SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
    bool EnsureVisible(int index, bool partialOk) const {
        return this->SendMessage(LVM_ENSUREVISIBLE, Index(index), partialOk) != 0;
    }
    int GetTopIndex() const { return static_cast<int>(this->SendMessage(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(this->SendMessage(LVM_GETCOUNTPERPAGE)); }
    bool RedrawItems(int first, int last) const { return this->SendMessage(LVM_REDRAWITEMS, Index(first), last) != 0; }

    int InsertColumn(int index, const wchar_t* text, int width) const {
        LVCOLUMN column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = width;
        column.pszText = const_cast<wchar_t*>(text);
        return static_cast<int>(this->SendMessage(LVM_INSERTCOLUMNW, Index(index), reinterpret_cast<LPARAM>(&column)));
    }
    int GetColumnWidth(int column) const {
        return static_cast<int>(this->SendMessage(LVM_GETCOLUMNWIDTH, Index(column)));
    }
    bool SetColumnWidth(int column, int width) const {
        return this->SendMessage(LVM_SETCOLUMNWIDTH, Index(column), width) != 0;
    }
    HIMAGELIST SetImageList(HIMAGELIST images, WPARAM kind = LVSIL_SMALL) const {
        return reinterpret_cast<HIMAGELIST>(
            this->SendMessage(LVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(images)));
    }
    // A mask of 0 replaces the whole extended style; any other mask limits the change to its bits.
    // The result is the earlier style.
    DWORD SetExtendedListViewStyle(DWORD style, DWORD mask = 0) const {
        return static_cast<DWORD>(this->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedListViewStyle() const {
        return static_cast<DWORD>(this->SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
    }
    bool SetInsertMark(const LVINSERTMARK* mark) const {
        return this->SendMessage(LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(mark)) != 0;
    }

private:
    // Widens with the sign kept, so -1 arrives as a WPARAM of all ones and reads back as -1.
    // Searches from the start and changes to every row rely on that value.
    static WPARAM Index(int index) { return static_cast<WPARAM>(static_cast<std::intptr_t>(index)); }
};
using CListViewCtrl = CListViewCtrlT<CWindow>;

}  // namespace plat
