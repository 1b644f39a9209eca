/*
 * Turns typed calls into messages for an EDIT control, casting arguments to WPARAM and LPARAM and
 * results back. The methods keep no state, so what they return is whatever the control holds at
 * that moment. Because the base is a template parameter, SendMessage has to be reached through
 * this->; a bare name would not be looked up in the base.
 */
#pragma once

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// An EDIT control.
template <class TBase = CWindow>
class CEditT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return WC_EDIT; }

    void GetSel(int& start, int& end) const {
        DWORD first = 0;
        DWORD last = 0;
        // The control writes both ends through DWORD pointers, hence the DWORD locals. The end
        // lies just past the last selected character: selecting characters 2 to 4 gives 2 and 5,
        // and equal ends mean a bare caret.
        this->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
        start = static_cast<int>(first);
        end = static_cast<int>(last);
    }
    // 0 and -1 select the whole text; a start of -1 drops the selection.
    void SetSel(int start, int end) const {
        this->SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    }
    // With nothing selected, the text is inserted at the caret.
    void ReplaceSel(const wchar_t* text, bool canUndo = false) const {
        this->SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
    }
    void SetLimitText(UINT limit) const { this->SendMessage(EM_SETLIMITTEXT, limit); }
    UINT GetLimitText() const { return static_cast<UINT>(this->SendMessage(EM_GETLIMITTEXT)); }
    bool GetModify() const { return this->SendMessage(EM_GETMODIFY) != 0; }
    void SetModify(bool modified = true) const { this->SendMessage(EM_SETMODIFY, modified); }
    bool SetReadOnly(bool readOnly = true) const { return this->SendMessage(EM_SETREADONLY, readOnly) != 0; }
    // A character of 0 shows the typed text again.
    void SetPasswordChar(wchar_t character) const { this->SendMessage(EM_SETPASSWORDCHAR, character); }
    int GetLineCount() const { return static_cast<int>(this->SendMessage(EM_GETLINECOUNT)); }
    bool SetCueBannerText(const wchar_t* text, bool whileFocused = false) const {
        return this->SendMessage(EM_SETCUEBANNER, whileFocused, reinterpret_cast<LPARAM>(text)) != 0;
    }
    bool ShowBalloonTip(const EDITBALLOONTIP* tip) const {
        return this->SendMessage(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(tip)) != 0;
    }
    bool HideBalloonTip() const { return this->SendMessage(EM_HIDEBALLOONTIP) != 0; }
};
using CEdit = CEditT<CWindow>;

}  // namespace plat
