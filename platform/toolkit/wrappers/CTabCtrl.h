/*
 * Wraps the TCM_ messages of a tab control, with tabs named by zero-based index. The text overload
 * of InsertItem fills a TCITEM and hands it to the struct overload, which sends it.
 */
#pragma once

#include "platform/toolkit/controls/Tab.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A tab control ("SysTabControl32").
template <class TBase = CWindow>
class CTabCtrlT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return WC_TABCONTROL; }

    int GetItemCount() const { return static_cast<int>(this->SendMessage(TCM_GETITEMCOUNT)); }
    int InsertItem(int index, const TCITEM* item) const {
        return static_cast<int>(this->SendMessage(TCM_INSERTITEMW, Index(index), reinterpret_cast<LPARAM>(item)));
    }
    // Inserts a tab of a text (and an image, when not -1).
    int InsertItem(int index, const wchar_t* text, int image = -1, LPARAM param = 0) const {
        TCITEM item;
        // The image bit is set only for an index of 0 or more, so the default -1 inserts a tab
        // without an image. The param bit is always set, so a tab given no param stores 0.
        item.mask = TCIF_TEXT | TCIF_PARAM | (image >= 0 ? TCIF_IMAGE : 0);
        item.pszText = const_cast<wchar_t*>(text);
        item.iImage = image;
        item.lParam = param;
        return InsertItem(index, &item);
    }
    bool GetItem(int index, TCITEM* item) const {
        return this->SendMessage(TCM_GETITEMW, Index(index), reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool SetItem(int index, const TCITEM* item) const {
        return this->SendMessage(TCM_SETITEMW, Index(index), reinterpret_cast<LPARAM>(item)) != 0;
    }
    bool DeleteItem(int index) const { return this->SendMessage(TCM_DELETEITEM, Index(index)) != 0; }
    bool DeleteAllItems() const { return this->SendMessage(TCM_DELETEALLITEMS) != 0; }
    int GetCurSel() const { return static_cast<int>(this->SendMessage(TCM_GETCURSEL)); }
    // Returns the index selected before, or -1 if there was none. The control does not send its
    // selection-change notifications for this call, so the caller must switch the page itself.
    int SetCurSel(int index) const { return static_cast<int>(this->SendMessage(TCM_SETCURSEL, Index(index))); }
    bool GetItemRect(int index, RECT* rect) const {
        return this->SendMessage(TCM_GETITEMRECT, Index(index), reinterpret_cast<LPARAM>(rect)) != 0;
    }
    int HitTest(TCHITTESTINFO* info) const {
        return static_cast<int>(this->SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
    }
    // With larger true, rect goes in as the display area and comes out as the window rectangle
    // that surrounds it; with false, the window rectangle is shrunk to the display area.
    void AdjustRect(bool larger, RECT* rect) const {
        this->SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect));
    }

private:
    // Keeps the sign while widening, so -1 is still -1 when the control reads it as an int.
    static WPARAM Index(int index) { return static_cast<WPARAM>(static_cast<std::intptr_t>(index)); }
};
using CTabCtrl = CTabCtrlT<CWindow>;

}  // namespace plat
