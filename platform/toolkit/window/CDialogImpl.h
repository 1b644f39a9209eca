#pragma once

#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/window/CWindowImpl.h"

namespace plat {

// A dialog class T made from a template: the resource T::IDD (resources/DIALOG/<IDD>.json), or one given in
// memory. Its map answers the dialog's messages; what it leaves goes to the dialog manager.
template <class T, class TBase = CWindow>
class CDialogImpl : public CWindowImplBaseT<TBase> {
public:
    // Runs the dialog modally over `owner`; what EndDialog was given, 0 when the dialog ended otherwise, -1 when it
    // could not be made.
    INT_PTR DoModal(HWND owner = GetActiveWindow(), LPARAM init = 0) {
        return Creating([&] { return DialogBoxParam(T::IDD, owner, &CDialogImpl::DialogProc, init); });
    }
    INT_PTR DoModalIndirect(const DialogTemplate& dialog, HWND owner = GetActiveWindow(), LPARAM init = 0) {
        return Creating([&] { return DialogBoxIndirectParam(dialog, owner, &CDialogImpl::DialogProc, init); });
    }
    // Makes the dialog modeless; null when it could not be made.
    HWND Create(HWND owner, LPARAM init = 0) {
        return Creating([&] { return CreateDialogParam(T::IDD, owner, &CDialogImpl::DialogProc, init); });
    }
    HWND CreateIndirect(const DialogTemplate& dialog, HWND owner, LPARAM init = 0) {
        return Creating([&] { return CreateDialogIndirectParam(dialog, owner, &CDialogImpl::DialogProc, init); });
    }
    bool EndDialog(INT_PTR result) { return plat::EndDialog(this->m_hWnd, result); }

protected:
    // The dialog procedure: a handled message's answer goes back as the dialog manager expects it, the rest (and
    // the last message, whose default frees the dialog's state) to the dialog manager.
    static INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CDialogImpl*>(detail::WindowObjectOf(hwnd));
        if (!self) {
            self = static_cast<CDialogImpl*>(detail::TakeCreatingObject(detail::Creating::Dialog));
            if (!self) {
                return 0;
            }
            self->Bind(hwnd);
        }
        return self->Answer(hwnd, message, wParam, lParam);
    }

    // Runs the map on a message of the dialog bound to this object.
    INT_PTR Answer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        LRESULT result = 0;
        const bool handled = this->Dispatch(hwnd, message, wParam, lParam, result);
        if (message == WM_NCDESTROY) {
            this->Unbind(hwnd);
            this->OnFinalMessage(hwnd);
            return 0;
        }
        if (!handled) {
            return 0;
        }
        if (DialogAnswersDirectly(message)) {
            return result;
        }
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, result);
        return 1;
    }

private:
    template <class Make>
    auto Creating(Make make) {
        if (this->m_hWnd) {
            return decltype(make()){};
        }
        detail::SetCreatingObject(this, detail::Creating::Dialog);
        const auto made = make();
        detail::ForgetCreatingObject(this);  // unclaimed when the dialog could not be made
        return made;
    }
};

}  // namespace plat
