/*
 * Wraps the SB_ messages of a status bar, whose parts are numbered from 0. SetParts lays the parts
 * out, and the text and rectangle calls then address them by number.
 */
#pragma once

#include <string>

#include "platform/toolkit/controls/StatusBar.h"
#include "platform/toolkit/window/CWindow.h"

namespace plat {

// A status bar ("msctls_statusbar32").
template <class TBase = CWindow>
class CStatusBarCtrlT : public TBase {
public:
    using TBase::TBase;
    static const wchar_t* GetWndClassName() { return STATUSCLASSNAME; }

    // The right edges of the parts, -1 for one that reaches the bar's end.
    bool SetParts(int count, const int* rightEdges) const {
        return this->SendMessage(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges)) != 0;
    }
    // Copies at most count edges into the array and returns the number of parts.
    int GetParts(int count, int* rightEdges) const {
        return static_cast<int>(
            this->SendMessage(SB_GETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges)));
    }
    bool SetText(int part, const wchar_t* text, WPARAM type = 0) const {
        // The part number sits in the low byte and the drawing type in the bits above it: part 1
        // with type 0x0100 sends 0x0101.
        return this->SendMessage(SB_SETTEXTW, static_cast<WPARAM>(part) | type, reinterpret_cast<LPARAM>(text)) != 0;
    }
    std::wstring GetText(int part) const {
        // The low word of the answer is the length and the high word the drawing type, so the type
        // must be cut off.
        const auto length = LOWORD(static_cast<std::uintptr_t>(this->SendMessage(SB_GETTEXTLENGTHW, part)));
        // The extra character is room for the terminator the control writes; the resize below
        // drops it again.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        this->SendMessage(SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
        text.resize(length);
        return text;
    }
    bool GetRect(int part, RECT* rect) const {
        return this->SendMessage(SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(rect)) != 0;
    }
    void SetMinHeight(int height) const { this->SendMessage(SB_SETMINHEIGHT, static_cast<WPARAM>(height)); }
    void SetSimple(bool simple = true) const { this->SendMessage(SB_SIMPLE, simple); }
    bool IsSimple() const { return this->SendMessage(SB_ISSIMPLE) != 0; }
};
using CStatusBarCtrl = CStatusBarCtrlT<CWindow>;

}  // namespace plat
